/*
 * Checks, without a server, how the MySQL date parser turns table formats such as yyyy-mm-dd into
 * str_to_date specifiers, and how it shapes values to suit them. ToDBFormat translates a layout,
 * ToDBParseFormat reduces it to what str_to_date can read, and PrepareValue rewrites the value to
 * match, so these results have to stay in step. The later tests reach the same parser through
 * TDateFormatMatcher, whose Parser pointer must be set before it can offer or propose formats.
 */
#include "frame/UDateFormatMatcher.h"
#include "mysql/UMysqlDateFormatParser.h"

#include <gtest/gtest.h>

// GoogleTest finds this by the namespace of QString, so it stays outside the unnamed namespace.
// The quotes make leading and trailing blanks visible in a failure.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Decodes as UTF-8 because the German case holds an umlaut.
QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Only known tokens are replaced: separators, the zone token TZR and names such as Excel Date come
// through as they are. The hour token decides the clock, with hh24 giving %H and a plain hh giving
// %h.
TEST(MysqlDateFormatParser, TableFormatsBecomeStrToDateSpecifiers)
{
    const std::pair<const char *, const char *> cases[] = {
        {"yyyy-mm-dd hh24:mi:ss", "%Y-%m-%d %H:%i:%s"},
        {"yyyy-mm-dd hh24:mi:ss.fffffff", "%Y-%m-%d %H:%i:%s.%f"},
        {"dd/mm/yyyy hh:mi:ss AM", "%d/%m/%Y %h:%i:%s %p"},
        {"dd/mon/yyyy:hh24:mi:ss TZR", "%d/%M/%Y:%H:%i:%s TZR"},
        {"dy, dd mon yyyy", "%w, %d %M %Y"},
        {"yyyymmdd", "%Y%m%d"},
        {"yymmdd", "%y%m%d"},
        {"mon dd yyyy hh:mi:ss:fffAM", "%M %d %Y %h:%i:%s:%f%p"},
        {"%Y-%m-%d", "%Y-%m-%d"},  // already in specifier form
        {"hh24:mi:ss.f", "%H:%i:%s.%f"},
        {"ss.fff fff", "%s.%f %f"},  // each run of fractions is one specifier
        {"%s.%f", "%s.%f"},
        {"Excel Date", "Excel Date"},
    };
    TMysqlDateFormatParser parser(TFormatSettings::EnglishUS());
    for (const auto &[format, expected] : cases)
        EXPECT_EQ(parser.ToDBFormat(Text(format)), Text(expected)) << format;
}

// Unlike ToDBFormat, this drops the weekday and the TZR token, moves the AM/PM mark behind the
// time, trims outer blanks and spells out the named formats. For example "dy, dd mon yyyy
// hh24:mi:ss TZR" ends as "%d %M %Y %H:%i:%s".
TEST(MysqlDateFormatParser, ParseFormatsAreWhatStrToDateReads)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Excel Date", "%Y-%m-%d"},
        {"Excel DateTime", "%Y-%m-%d %H:%i:%s"},
        {"Excel Time", "%H:%i:%s"},
        {"ISODate", "%Y-%m-%dT%H:%i:%s.%f"},
        {"yyyy-mm-dd AM hh:mi:ss", "%Y-%m-%d %h:%i:%s %p"},
        {"dy, dd mon yyyy hh24:mi:ss TZR", "%d %M %Y %H:%i:%s"},
        {"dy mon dd yyyy hh24:mi:ss GMTTZR", "%M %d %Y %H:%i:%s GMT"},
        {"dy mon dd hh24:mi:ss TZR yyyy", "%M %d %H:%i:%s %Y"},
        {"yyyy-mm-ddThh24:mi:ss.fffTZR", "%Y-%m-%dT%H:%i:%s.%f"},
        {" %Y-%m-%d ", "%Y-%m-%d"},
        {"hh24:mi:ss AM", "%h:%i:%s %p"},  // the AM/PM word needs the 12-hour field
    };
    TMysqlDateFormatParser parser(TFormatSettings::EnglishUS());
    for (const auto &[format, expected] : cases)
        EXPECT_EQ(parser.ToDBParseFormat(Text(format)), Text(expected)) << format;
}

struct PrepareCase {
    // Picks the German settings, whose month names are needed to read "Mär"; otherwise the US
    // English ones apply.
    bool german;
    const char *value;
    const char *setting;  // a destination format, or "detect per record"
    const char *prepared;
};

TEST(MysqlDateFormatParser, ValuesArePreparedForStrToDate)
{
    const PrepareCase cases[] = {
        {false, "2020-01-31 10:20:30.1234567", "detect per record", "2020-01-31 10:20:30.123456"},
        {false, "2020-01-31 10:20:30.1000000 +02:00", "detect per record", "2020-01-31 10:20:30.100000"},
        {false, "2020-01-31 10:20:30.1234567 +02:00", "detect per record", "2020-01-31 10:20:30.123456"},
        {false, "2020/01/31 PM 10:20:30", "detect per record", "2020/01/31 10:20:30 PM"},
        {false, "2020-01-31 AM 10:20:30", "%Y-%m-%d %p %h:%i:%s", "2020-01-31 10:20:30 AM"},
        {false, "Fri, 31 Jan 2020", "detect per record", "31 jan 2020"},
        {false, "Fri, 31 Jan 2020 10:20:30 +0200", "detect per record", "31 jan 2020 10:20:30"},
        {false, "Fri Jan 31 10:20:30 +0200 2020", "detect per record", "jan 31 10:20:30 2020"},
        {false, "Fri Jan 31 2020 10:20:30 GMT+0200", "detect per record", "jan 31 2020 10:20:30"},
        {false, "2020-01-31T10:20:30.123+02:00", "detect per record", "2020-01-31T10:20:30.123"},
        {false, "ISODate(\"2020-01-31T10:20:30.123+02:00\")", "detect per record", "2020-01-31T10:20:30.123"},
        {false, "2020-01-31 10:20:30 UTC", "detect per record", "2020-01-31 10:20:30 UTC"},
        {true, "05 Mär 2020", "%d %M %Y", "05 mar 2020"},
        {true, "43831.5", "detect per record", "2020-01-01 12:00:00"},
        {false, "2020-01-31", "%Y-%m-%d", "2020-01-31"},
    };
    for (const PrepareCase &c : cases) {
        // The settings go in through the constructor, so each case builds its own parser.
        TMysqlDateFormatParser parser(c.german ? TFormatSettings::GermanDE() : TFormatSettings::EnglishUS());
        EXPECT_EQ(parser.PrepareValue(Text(c.value), Text(c.setting)), Text(c.prepared)) << c.value;
    }
}

TEST(MysqlDateFormatParser, DestinationFormatsNameTheTableFormats)
{
    TMysqlDateFormatParser parser(TFormatSettings::EnglishUS());
    EXPECT_EQ(parser.GetDefaultFormat(), QStringLiteral("%Y-%m-%d %H:%i:%s"));
    EXPECT_EQ(parser.FormatNames().first(), QStringLiteral("Auto Detect"));
    EXPECT_TRUE(parser.FormatNames().contains(QStringLiteral("%d/%m/%Y %h:%i:%s %p")));
    EXPECT_EQ(parser.DBFormatName(QStringLiteral("%Y-%m-%d")), QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(parser.DetectDBFormat(QStringLiteral("31.01.2020")), QStringLiteral("%d.%m.%Y"));
    // A text that fits no layout yields the default format, not an empty one.
    EXPECT_EQ(parser.DetectDBFormat(QStringLiteral("soon")), QStringLiteral("%Y-%m-%d %H:%i:%s"));
    // A destination format of the table parses through its table format.
    EXPECT_EQ(parser.ParseDateTime(QStringLiteral("2020-01-31"), QStringLiteral("%Y-%m-%d")),
              QDateTime(QDate(2020, 1, 31), QTime(0, 0), Qt::UTC));
    // The given format settles the order, so 12-05-20 is 12 May 2020, and the seconds it lacks
    // become zero.
    EXPECT_EQ(parser.ParseDateTime(QStringLiteral("12-05-20 10:30"), QStringLiteral("%d-%m-%y %H:%i")),
              QDateTime(QDate(2020, 5, 12), QTime(10, 30), Qt::UTC));
}

}  // namespace

namespace {

// The field map asks for the choice list through the matcher, which knows the parser only by its
// interface: the list must be the parser's own, not an empty default.
TEST(MysqlDateFormatParser, TheFieldMapIsOfferedTheParsersFormats)
{
    TMysqlDateFormatParser parser;
    TDateFormatMatcher matcher;
    // The matcher is handed the address of a local object, so the parser is declared first and
    // outlives it.
    matcher.Parser = &parser;
    const QStringList offered = matcher.GetFormatNames();
    EXPECT_EQ(offered, parser.FormatNames());
    // Stops here on a short list, since first() must not be called on an empty one and two empty
    // lists would have passed the comparison above.
    ASSERT_GT(offered.size(), 10);
    EXPECT_EQ(offered.first(), QStringLiteral("Auto Detect"));
    EXPECT_TRUE(offered.contains(QStringLiteral("%d/%m/%Y"))) << offered.join(u'|').toStdString();
    EXPECT_TRUE(TDateFormatMatcher().GetFormatNames().isEmpty()) << "no parser, no formats";
}

}  // namespace

namespace {

// The field map's proposal reads the whole sample as a run does: a day-first value decides for the
// ambiguous ones after it, and a two-digit year is read last.
TEST(MysqlDateFormatParser, TheFieldMapProposesTheLayoutTheWholeSampleFits)
{
    TMysqlDateFormatParser parser;
    TDateFormatMatcher matcher;
    matcher.Parser = &parser;
    // In the first sample 31/12/2024 rules out month-first, so 01/02/2024 is taken as 1 February.
    // In the second the deciding value, 12/31/2024, comes after the ambiguous one and still
    // settles the layout.
    const std::pair<TSampleRows, const char *> cases[] = {
        {{{"1", "31/12/2024"}, {"2", "01/02/2024"}, {"3", "03/04/2020"}}, "%d/%m/%Y"},
        {{{"1", "01/02/2024"}, {"2", "12/31/2024"}}, "%m/%d/%Y"},
        {{{"1", "31.12.24"}, {"2", "05.03.24"}}, "%d.%m.%y"},
    };
    // Column 1 is the second value of each row, the date; column 0 only numbers the rows.
    for (const auto &[sample, expected] : cases)
        EXPECT_EQ(matcher.DetectFormat(1, sample), QString::fromLatin1(expected)) << expected;
}

}  // namespace
