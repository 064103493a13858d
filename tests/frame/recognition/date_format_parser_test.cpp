/*
 * Checks how date texts are recognised, translated and read, from single values up to whole sample
 * columns. A value is prepared and tried against an ordered list of patterns, which yields a
 * format name; the parser then reads the value by that name, translating local month and AM/PM
 * words on the way. The table kLayoutCases mirrors that list entry by entry, so its order counts,
 * and its values serve again when detection is compared with the regular expressions. Column
 * detection builds on the same layouts but weighs all the rows of a sample. Expected moments are
 * written as plain text and compared through Stamp.
 */
#include "frame/base/UException.h"
#include "frame/recognition/UDateFormatParser.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// The test framework finds this by looking in the namespace of QString, which is the global one,
// so it has to stay outside the unnamed namespace below. Without it a failed comparison would not
// show the text in readable form.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The literals hold umlauts and Arabic digits, so they have to be decoded as UTF-8; a Latin-1
// conversion would turn Mär into other characters.
QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The text goes down to milliseconds but carries no time zone, so comparisons made through it look
// at the clock time only.
QString Stamp(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// The order is format, value, result. ParseCase further down starts with the value, so rows cannot
// be copied from one table to the other unchanged.
struct LayoutCase {
    const char *format;
    const char *value;
    const char *parsed;  // yyyy-MM-dd HH:mm:ss.zzz
};

// One value per layout of the table, in table order, that the detector gives that layout for.
const LayoutCase kLayoutCases[] = {
    {"dd/mon/yyyy:hh24:mi:ss TZR", "31/jan/2020:10:20:30 +0200", "2020-01-31 10:20:30.000"},
    {"mon dd yyyy hh:miAM", "jan 31 2020 10:20PM", "2020-01-31 22:20:00.000"},
    {"mm/dd/yyyy", "01/02/2020", "2020-01-02 00:00:00.000"},
    {"yyyy.mm.dd", "2020.01.31", "2020-01-31 00:00:00.000"},
    {"dd/mm/yyyy", "13/02/2020", "2020-02-13 00:00:00.000"},
    {"dd.mm.yyyy", "31.01.2020", "2020-01-31 00:00:00.000"},
    {"dd-mm-yyyy", "31-01-2020", "2020-01-31 00:00:00.000"},
    {"dd mon yyyy", "31 jan 2020", "2020-01-31 00:00:00.000"},
    {"mon dd, yyyy", "jan 5, 2020", "2020-01-05 00:00:00.000"},
    {"hh24:mi:ss", "10:20:30", "1900-01-01 10:20:30.000"},
    {"mon dd yyyy hh:mi:ss:fffAM", "Jan 31 2020 10:20:30:123AM", "2020-01-31 10:20:30.123"},
    {"mm-dd-yyyy", "01-31-2020", "2020-01-31 00:00:00.000"},
    {"yyyy/mm/dd", "2020/01/31", "2020-01-31 00:00:00.000"},
    {"yyyymmdd", "20200131", "2020-01-31 00:00:00.000"},
    {"yyyymmddhh24miss", "20200131102030", "2020-01-31 10:20:30.000"},
    {"dd mon yyyy hh24:mi:ss:fff", "31 jan 2020 10:20:30:123", "2020-01-31 10:20:30.123"},
    {"hh24:mi:ss:fff", "10:20:30:123", "1900-01-01 10:20:30.123"},
    {"hh24:mi:ss AM", "10:20:30 PM", "1900-01-01 22:20:30.000"},
    {"yyyy-mm-dd hh24:mi:ss", "2020-01-31 10:20:30", "2020-01-31 10:20:30.000"},
    {"yyyy-mm-dd hh24:mi", "2020-01-31 10:20", "2020-01-31 10:20:00.000"},
    {"yyyymmdd hh24:mi:ss", "20200131 10:20:30", "2020-01-31 10:20:30.000"},
    {"yyyy-mm-dd hh24:mi:ss.f", "2020-01-31 10:20:30.5", "2020-01-31 10:20:30.500"},
    {"yyyy-mm-dd hh24:mi:ss.ff", "2020-01-31 10:20:30.25", "2020-01-31 10:20:30.250"},
    {"yyyy-mm-dd hh24:mi:ss.fff", "2020-01-31 10:20:30.123", "2020-01-31 10:20:30.123"},
    {"yyyy-mm-ddThh24:mi:ss.fff", "2020-01-31T10:20:30.123", "2020-01-31 10:20:30.123"},
    {"yyyy.mm.dd hh24:mi:ss.fff", "2020/01/31 10:20:30.123", "2020-01-31 10:20:30.123"},
    {"yyyy mm dd hh24:mi:ss", "2020 01 31 10:20:30", "2020-01-31 10:20:30.000"},
    {"mm/dd/yy", "01/31/20", "2020-01-31 00:00:00.000"},
    {"yy.mm.dd", "20.01.31", "2020-01-31 00:00:00.000"},
    {"dd/mm/yy", "31/01/20", "2020-01-31 00:00:00.000"},
    {"dd.mm.yy", "05.01.99", "1999-01-05 00:00:00.000"},
    {"dd-mm-yy", "31-01-20", "2020-01-31 00:00:00.000"},
    {"dd mon yy", "31 jan 20", "2020-01-31 00:00:00.000"},
    {"mon dd, yy", "jan 31, 20", "2020-01-31 00:00:00.000"},
    {"mm-dd-yy", "01-31-20", "2020-01-31 00:00:00.000"},
    {"yy/mm/dd", "20/01/5", "2020-01-05 00:00:00.000"},
    {"yymmdd", "200131", "2020-01-31 00:00:00.000"},
    {"yyyymm", "202001", "2020-01-01 00:00:00.000"},
    {"yyyy-mm", "2020-01", "2020-01-01 00:00:00.000"},
    {"mm/dd/yy hh:mi:ss AM", "03/04/20 10:20:30 PM", "2020-03-04 22:20:30.000"},
    {"yyyy-mm-dd", "2020-01-31", "2020-01-31 00:00:00.000"},
    {"dd/mm/yyyy hh24:mi:ss", "31/01/2020 10:20:30", "2020-01-31 10:20:30.000"},
    {"mm.dd.yyyy hh24.mi.ss", "01.31.2020 10.20.30", "2020-01-31 10:20:30.000"},
    {"yyyy/mm/dd hh24:mi", "2020/01/31 10:20", "2020-01-31 10:20:00.000"},
    {"dd/mm/yyyy hh24:mi", "31/01/2020 10:20", "2020-01-31 10:20:00.000"},
    {"dd-mon-yy", "31-jan-20", "2020-01-31 00:00:00.000"},
    {"yyyy/mm/dd AM hh:mi:ss", "2020/01/31 PM 10:20:30", "2020-01-31 22:20:30.000"},
    {"yyyy-mm-dd AM hh:mi:ss", "2020-01-31 AM 12:20:30", "2020-01-31 00:20:30.000"},
    {"yyyy-mm-dd-hh24.mi.ss.ffffff", "2020-01-31-10.20.30.123456", "2020-01-31 10:20:30.123"},
    {"yyyy-mm-dd hh24:mi:ss.ffffff", "2020-01-31 10:20:30.123456", "2020-01-31 10:20:30.123"},
    {"yyyy-mm-dd hh24:mi:ss.fffffff", "2020-01-31 10:20:30.9999999", "2020-01-31 10:20:30.999"},
    {"yyyy-mm-dd hh24:mi:ss.fffffffff", "2020-01-31 10:20:30.123456789", "2020-01-31 10:20:30.123"},
    {"yyyy-mm-dd hh24:mi:ss.fffffff TZR", "2020-01-31 10:20:30.1234567 +02:00", "2020-01-31 10:20:30.123"},
    {"yyyy-mm-dd hh24:mi:ss.ffffffTZR", "2020-01-31 10:20:30.123456+02:00", "2020-01-31 10:20:30.123"},
    {"dy, dd mon yyyy", "Fri, 31 jan 2020", "2020-01-31 00:00:00.000"},
    {"dy, dd mon yyyy hh24:mi:ss TZR", "Fri, 31 jan 2020 10:20:30 +0200", "2020-01-31 10:20:30.000"},
    {"dy mon dd yyyy hh24:mi:ss GMTTZR", "Fri jan 31 2020 10:20:30 GMT+0200", "2020-01-31 10:20:30.000"},
    {"dy mon dd hh24:mi:ss TZR yyyy", "Fri jan 31 10:20:30 +0200 2020", "2020-01-31 10:20:30.000"},
    {"ISODate", "ISODate(\"2020-01-31T10:20:30.123+02:00\")", "2020-01-31 10:20:30.123"},
    {"yyyy-mm-dd hh24:mi:ssTZR", "2020-01-31 10:20:30+02:00", "2020-01-31 10:20:30.000"},
    {"yyyy-mm-dd hh24:mi:ssZ", "2020-01-31 10:20:30Z", "2020-01-31 10:20:30.000"},
    {"yyyy-mm-ddThh24:mi:ssZ", "2020-01-31T10:20:30Z", "2020-01-31 10:20:30.000"},
    {"yyyy-mm-ddThh24:mi:ss.fffZ", "2020-01-31T10:20:30.123Z", "2020-01-31 10:20:30.123"},
    {"yyyy-mm-ddThh24:mi:ss.ffffffZ", "2020-01-31T10:20:30.123456Z", "2020-01-31 10:20:30.123"},
    {"yyyy-mm-ddThh24:mi:ss.ffffff", "2020-01-31T10:20:30.123456", "2020-01-31 10:20:30.123"},
    {"yyyy-mm-ddThh24:mi:ss", "2020-01-31t10:20:30", "2020-01-31 10:20:30.000"},
    {"yyyy-mm-ddThh24:mi:ssTZR", "2020-01-31T10:20:30+02:00", "2020-01-31 10:20:30.000"},
    {"yyyy-mm-ddThh24:mi:ss.fffTZR", "2020-01-31T10:20:30.123+02:00", "2020-01-31 10:20:30.123"},
    {"dd.mm.yyyy.", "31.01.2020.", "2020-01-31 00:00:00.000"},
    {"dd.mm.yyyy. hh24:mi:ss", "31.01.2020. 10:20:30", "2020-01-31 10:20:30.000"},
    {"dd.mm.yyyy hh24:mi:ss", "31.01.2020 10:20:30", "2020-01-31 10:20:30.000"},
    {"yyyy/mm/dd hh24:mi:ss", "2020/01/31 10:20:30", "2020-01-31 10:20:30.000"},
    {"mm/dd/yy hh24:mi:ss", "01/31/20 10:20:30", "2020-01-31 10:20:30.000"},
    // The pattern reads two digits, a month and a day; the name (and so the SQL path) says
    // day-month-year, and the parse follows the name.
    {"dd-mm-yy hh24:mi", "12-05-20 10:30", "2020-05-12 10:30:00.000"},
    {"mm/dd/yyyy hh:mi:ss AM", "01/31/2020 10:20:30 PM", "2020-01-31 22:20:30.000"},
    {"dd/mm/yyyy hh:mi:ss AM", "31/01/2020 10:20:30 AM", "2020-01-31 10:20:30.000"},
    {"mm/dd/yy hh:mi AM", "01/31/20 10:20 PM", "2020-01-31 22:20:00.000"},
    {"dd/mm/yyyy hh24.mi", "31/01/2020 10.20", "2020-01-31 10:20:00.000"},
    {"yyyy_mm_dd_hh24:mi:ss", "2020_01_31_10:20:30", "2020-01-31 10:20:30.000"},
    {"yyyy_mm_dd hh24:mi:ss", "2020_01_31 10:20:30", "2020-01-31 10:20:30.000"},
    {"yyyy_mm_dd hh24_mi_ss", "2020_01_31 10_20_30", "2020-01-31 10:20:30.000"},
    {"yyyy:mm:dd", "2020:01:31", "2020-01-31 00:00:00.000"},
    {"yyyy:mm:dd hh24:mi:ss", "2020:01:31 10:20:30", "2020-01-31 10:20:30.000"},
    {"yyyy:mm:dd hh24:mi:ssTZR", "2020:01:31 10:20:30+02:00", "2020-01-31 10:20:30.000"},
    {"yyyy-mm-dd hh24:mi:ss UTC", "2020-01-31 10:20:30 UTC", "2020-01-31 10:20:30.000"},
    {"Excel Time", "0.5", "1899-12-30 12:00:00.000"},
    {"Excel Date", "43831", "2020-01-01 00:00:00.000"},
    {"Excel DateTime", "43831.25", "2020-01-01 06:00:00.000"},
};

// The parameter chooses the locale: true is German, false is US English. The expected results are
// the same for both, so English month words and AM/PM must also be read under German settings.
class DateLayoutTable : public ::testing::TestWithParam<bool> {
protected:
    TFormatSettings Settings() const { return GetParam() ? TFormatSettings::GermanDE() : TFormatSettings::EnglishUS(); }
};

TEST_P(DateLayoutTable, EveryLayoutIsDetectedAndParsed)
{
    TDateFormatParser parser(Settings());
    // The sizes must agree before the loop, because at() may not be called with a position past
    // the end. A layout added to the detector therefore needs a row in kLayoutCases at the same
    // place.
    ASSERT_EQ(parser.Detector().Patterns().size(), std::size(kLayoutCases));
    for (size_t i = 0; i < std::size(kLayoutCases); ++i) {
        const LayoutCase &c = kLayoutCases[i];
        // Names are compared position by position, as a shift in the order changes which layout an
        // ambiguous value gets. The entry number in the message counts from 1.
        EXPECT_EQ(parser.Detector().Patterns().at(qsizetype(i)).FormatName, Text(c.format)) << "entry " << i + 1;
        // The sample must reach its own entry without being caught by an earlier one. That is why
        // dd/mm/yyyy is tried with 13/02/2020: 01/02/2020 would already be taken by mm/dd/yyyy.
        EXPECT_EQ(parser.DetectFormat(Text(c.value)), Text(c.format)) << c.value;
        try {
            // The expected texts hold several rules. An offset is read but not applied: 10:20:30
            // +0200 stays 10:20:30. Fractions are cut, not rounded: .9999999 gives .999. A time
            // without a date falls on 1900-01-01, except for Excel Time, where 0.5 is noon on
            // 1899-12-30.
            EXPECT_EQ(Stamp(parser.ParseDateTime(Text(c.value), Text(c.format))), Text(c.parsed)) << c.value;
        } catch (const Exception &error) {
            ADD_FAILURE() << c.format << " '" << c.value << "': " << error.what();
        }
    }
}

// The last argument names the two runs enUS and deDE instead of by number; such names must be
// unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EnglishAndGerman, DateLayoutTable, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? std::string("deDE") : std::string("enUS"); });

TEST(DateFormatDetector, PatternTextsAreTheTableTexts)
{
    TDateFormatParser parser(TFormatSettings::EnglishUS());
    // The texts are compared, not run, so even a rewrite that matches the same values fails here.
    // In the pattern for yyyy.mm.dd hh24:mi:ss.fff the dots between the date parts are unescaped
    // and stand for any character, which is why the layout table can use 2020/01/31 10:20:30.123
    // for it.
    const std::pair<const char *, const char *> patterns[] = {
        {"mm/dd/yyyy", "^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\\d{4})$"},
        {"dd/mon/yyyy:hh24:mi:ss TZR",
         "^([1|2][0-9]|3[0-1]|0?[0-9])/([^\\d\\s\\-\\\\]*)/(\\d{4}):(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):"
         "(0?[0-9]|[1-5][0-9])\\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$"},
        {"yyyy.mm.dd hh24:mi:ss.fff",
         "^(\\d{4}).(1[0-2]|0?[0-9]).([1|2][0-9]|3[0-1]|0?[0-9])\\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):"
         "(0?[0-9]|[1-5][0-9])\\.(\\d{3})$"},
        {"yyyymmdd", "^(19|20)(\\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$"},
        {"dy, dd mon yyyy", "^\\w{3},\\s+([1|2][0-9]|3[0-1]|0?[0-9])\\s+([^\\d\\s\\-\\\\]*)\\s+(\\d{4})$"},
        {"ISODate", "^ISODATE"},
        {"Excel Time", "^0\\.(\\d*)$"},
        {"Excel DateTime", "^(\\d{1,5})\\.(\\d*)$"},
    };
    // A format missing from the map gives an empty text, which differs from every pattern listed
    // and so fails the comparison.
    for (const auto &[format, pattern] : patterns)
        EXPECT_EQ(parser.FormatPatterns().value(Text(format)), Text(pattern)) << format;
}

TEST(DateFormatDetector, DetectionOrderAndPreparation)
{
    TDateFormatDetector detector;
    // Blanks around a value and one pair of single or double quotes are removed before matching.
    // The first fitting layout wins: 01/02/2020 fits month first and day first alike, while in
    // 13/02/2020 the 13 can only be a day.
    const std::pair<const char *, const char *> cases[] = {
        {"  '2020-01-31'  ", "yyyy-mm-dd"},
        {"\"2020-01-31\"", "yyyy-mm-dd"},
        {"01/02/2020", "mm/dd/yyyy"},   // month first wins
        {"13/02/2020", "dd/mm/yyyy"},
        {"19991231", "yyyymmdd"},
        {"2020-01-31T10:20:30.123+02:00", "yyyy-mm-ddThh24:mi:ss.fffTZR"},
        {"next tuesday", "Cannot Detect"},
        {"", "Cannot Detect"},
        {"٢٠٢٠-٠١-٣١", "Cannot Detect"},  // digit classes are ASCII only
    };
    for (const auto &[value, format] : cases)
        EXPECT_EQ(detector.Detect(Text(value)), Text(format)) << value;
}

// Detection matches without the Expressions' machine code; it must answer what the entries'
// Expressions answer, value for value, for dates of every layout and for texts that are none.
TEST(DateFormatDetector, DetectionAgreesWithTheExpressionsAndAcrossThreads)
{
    // The list starts with a value for every layout and goes on with near misses and texts that
    // are no dates, since an agreement on good dates alone would say nothing about false matches.
    QStringList values;
    for (const LayoutCase &c : kLayoutCases)
        values << Text(c.value);
    for (const char *value : {"2020-01-31", "Fri, 31 Jan 2020", "31 Januar 2020", "31-JAN-20 10.20.30.123456 PM",
                              "2020-01-31T10:20:30Z", "ISODate(\"2020-01-31\")", "12:30", "1e5", "2020-13-45",
                              "٢٠٢٠-٠١-٣١", "ÄÖÜ 2020", "next tuesday", "", " ", "0.", "99999.99999"})
        values << Text(value);
    // Half of a surrogate pair is not valid UTF-16 and cannot be obtained by decoding UTF-8, so it
    // is put together from a QChar.
    values << QString(QChar(0xD800)) + QStringLiteral("2020-01-31");  // a lone surrogate
    // This is the plain form of the rule Detect must follow: prepare the value once, go through
    // the patterns in table order, return the first match, and answer CannotDetect when there is
    // none.
    const auto expected = [](const TDateFormatDetector &detector, const QString &value) {
        const QString prepared = TDateFormatDetector::PrepareForMatch(value);
        for (const TDateFormatPattern &entry : detector.Patterns())
            if (entry.Expression.match(prepared).hasMatch())
                return entry.FormatName;
        return TDateFormatDetector::CannotDetect();
    };
    // The expected answers come from a detector of their own, so that running its Expressions
    // cannot prepare anything in the one under test.
    TDateFormatDetector reference;
    TDateFormatDetector detector;
    for (const QString &value : values)
        EXPECT_EQ(detector.Detect(value), expected(reference, value)) << value.toStdString();

    // A fresh detector compiles its patterns as threads first reach them.
    TDateFormatDetector shared;
    // All four lists exist before the first thread starts and the vector does not grow afterwards,
    // so the references stay valid. Each thread writes to its own list, which is why no lock is
    // needed around the answers.
    std::vector<QStringList> answers(4);
    std::vector<std::thread> threads;
    for (QStringList &answer : answers)
        threads.emplace_back([&shared, &values, &answer] {
            for (const QString &value : values)
                answer << shared.Detect(value);
        });
    // The answers may be read only after every thread has finished. A thread object destroyed
    // without being joined would also end the whole program.
    for (std::thread &thread : threads)
        thread.join();
    for (const QStringList &answer : answers) {
        QStringList wanted;
        for (const QString &value : values)
            wanted << expected(reference, value);
        // Comparing the full lists checks the order as well: every thread must give the same
        // answers as the reference, value by value.
        EXPECT_EQ(answer, wanted);
    }
}

struct ParseCase {
    const char *value;
    const char *format;
    const char *parsed;
};

TEST(DateFormatParser, ParsesHoursYearsMonthsAndQuotesSoundly)
{
    // Hour 12 with AM is 0 and with PM stays 12. Two-digit years up to 69 belong to 2000 and from
    // 70 on to 1900, so 69 gives 2069 and 70 gives 1970. Month words may be longer than three
    // letters and in any letter case, and the setting auto detect has the layout found first.
    const ParseCase cases[] = {
        {"12:05:00 AM", "hh24:mi:ss AM", "1900-01-01 00:05:00.000"},
        {"12:05:00 PM", "hh24:mi:ss AM", "1900-01-01 12:05:00.000"},
        {"01/31/20 12:00 AM", "mm/dd/yy hh:mi AM", "2020-01-31 00:00:00.000"},
        {"01/31/69", "mm/dd/yy", "2069-01-31 00:00:00.000"},
        {"01/31/70", "mm/dd/yy", "1970-01-31 00:00:00.000"},
        {"01/31/00", "mm/dd/yy", "2000-01-31 00:00:00.000"},
        {"19991231", "yyyymmdd", "1999-12-31 00:00:00.000"},
        {"february 5, 2020", "mon dd, yyyy", "2020-02-05 00:00:00.000"},
        {"Sept 5, 2020", "mon dd, yyyy", "2020-09-05 00:00:00.000"},
        {"MAY 5, 2020", "mon dd, yyyy", "2020-05-05 00:00:00.000"},
        {" '2020-01-31' ", "yyyy-mm-dd", "2020-01-31 00:00:00.000"},
        {"2020-01-31 10:20:30", "auto detect", "2020-01-31 10:20:30.000"},
    };
    TDateFormatParser parser(TFormatSettings::EnglishUS());
    for (const ParseCase &c : cases) {
        try {
            EXPECT_EQ(Stamp(parser.ParseDateTime(Text(c.value), Text(c.format))), Text(c.parsed)) << c.value;
        } catch (const Exception &error) {
            ADD_FAILURE() << c.value << ": " << error.what();
        }
    }
}

TEST(DateFormatParser, ValueThatIsNoDateOfItsFormatFailsNamingValueAndFormat)
{
    // A value can fit its pattern and still be refused: 31/02/2020 has the right shape but no such
    // day exists. The hour group in the pattern texts checked above admits 24, yet 24:00:00 is not
    // accepted as a time. An unknown format name is an error of the same type.
    const std::pair<const char *, const char *> cases[] = {
        {"2020-01-31", "mm/dd/yyyy"},          // does not match the pattern
        {"31/02/2020", "dd/mm/yyyy"},          // no 31 February
        {"2020-01-31 24:00:00", "yyyy-mm-dd hh24:mi:ss"},
        {"foo 5, 2020", "mon dd, yyyy"},       // not a month
        {"abc", "Excel Date"},
        {"next week", "auto detect"},
        {"2020-01-31", "no such format"},
    };
    TDateFormatParser parser(TFormatSettings::EnglishUS());
    for (const auto &[value, format] : cases) {
        try {
            // Should a moment come back, it is printed with the value and the format, so that the
            // log shows what the text was taken for.
            const QDateTime moment = parser.ParseDateTime(Text(value), Text(format));
            // ADD_FAILURE lets the loop go on to the next case; an error of a type other than
            // EConvertError is not caught here and fails the test.
            ADD_FAILURE() << value << " as " << format << " gave " << Stamp(moment).toStdString();
        } catch (const EConvertError &error) {
            EXPECT_TRUE(error.Message().contains(Text(value)) || error.Message().contains(Text(format)))
                << error.what();
            EXPECT_TRUE(error.Message().contains(Text(format))) << error.what();
        }
    }
}

// Detection accepts any word in the place of the month, so 05 Mär 2020 gets dd mon yyyy. It is the
// parser's locale that then turns Mär into March and Dez into December.
TEST(DateFormatParser, LocalMonthWordsAreRead)
{
    TDateFormatParser parser(TFormatSettings::GermanDE());
    EXPECT_EQ(parser.DetectFormat(Text("05 Mär 2020")), Text("dd mon yyyy"));
    EXPECT_EQ(Stamp(parser.ParseDateTime(Text("05 Mär 2020"), Text("dd mon yyyy"))), Text("2020-03-05 00:00:00.000"));
    EXPECT_EQ(Stamp(parser.ParseDateTime(Text("Dez 24, 2020"), Text("mon dd, yyyy"))), Text("2020-12-24 00:00:00.000"));
}

// The setting is either the name of a layout or the text detect per record, which has the layout
// worked out for each value.
struct PrepareCase {
    bool german;
    const char *value;
    const char *setting;
    const char *prepared;
};

TEST(DateFormatParser, PreparesSpreadsheetSerialsOnEveryLocale)
{
    // The serials are written with a dot under both locales, although German numbers use a comma.
    // The whole part is the day and the rest a share of 24 hours: .25 is 06:00:00, and .26 is
    // 22464 seconds, or 06:14:24. The result is rounded to the second, so 43831.999999999 moves on
    // to midnight of the next day. A value below 1 gives a time with no date, and a text that is
    // no serial passes through unchanged.
    const PrepareCase cases[] = {
        {false, "43831", "detect per record", "2020-01-01"},
        {false, "0.5", "detect per record", "12:00:00"},
        {false, "43831.25", "detect per record", "2020-01-01 06:00:00"},
        {true, "43831", "detect per record", "2020-01-01"},
        {true, "0.5", "Detect Per Record", "12:00:00"},
        {true, "43831.25", "detect per record", "2020-01-01 06:00:00"},
        {false, "43831.999999999", "Excel DateTime", "2020-01-02 00:00:00"},
        {false, "2020-01-31", "detect per record", "2020-01-31"},
        {false, "", "detect per record", ""},
        {false, "2020-01-31", "yyyy-mm-dd", "2020-01-31"},
        // 1900 counted as a leap year: serials below 60 are a day later than a plain day count.
        {false, "1", "Excel Date", "1900-01-01"},
        {false, "45", "Excel Date", "1900-02-14"},
        {false, "59", "Excel Date", "1900-02-28"},
        {false, "61", "Excel Date", "1900-03-01"},
        {true, "2.26", "Excel DateTime", "1900-01-02 06:14:24"},
        {false, "58.999999999", "Excel DateTime", "1900-02-28 00:00:00"},
        {false, "0.25", "Excel DateTime", "06:00:00"},
    };
    for (const PrepareCase &c : cases) {
        // The locale is fixed when a parser is constructed, so each case needs its own.
        TDateFormatParser parser(c.german ? TFormatSettings::GermanDE() : TFormatSettings::EnglishUS());
        EXPECT_EQ(parser.PrepareValue(Text(c.value), Text(c.setting)), Text(c.prepared)) << c.value;
    }
    TDateFormatParser parser(TFormatSettings::EnglishUS());
    // Naming Excel Date as the setting demands a number, so n/a is an error here, while detect per
    // record lets texts that are no serial through.
    EXPECT_THROW(parser.PrepareValue(QStringLiteral("n/a"), QStringLiteral("Excel Date")), EConvertError);
    // 29 February 1900 exists only in the spreadsheet's count: its row fails instead of moving a day.
    for (const char *leapDay : {"60", "60.5"}) {
        // Serial 59 is 28 February and 61 is 1 March, which leaves 60 without a real date. A time
        // of day does not change that, so 60.5 fails as well, and both ways into the conversion
        // have to refuse it.
        EXPECT_THROW(parser.PrepareValue(Text(leapDay), QStringLiteral("Excel DateTime")), EConvertError) << leapDay;
        EXPECT_THROW(parser.ParseDateTime(Text(leapDay), QStringLiteral("Excel DateTime")), EConvertError) << leapDay;
    }
    // ParseDateTime must count the early serials as PrepareValue does: 45 is 31 January days plus
    // 14, so 14 February by either way.
    EXPECT_EQ(Stamp(parser.ParseDateTime(Text("45"), QStringLiteral("Excel Date"))), Text("1900-02-14 00:00:00.000"));
}

// The edges of a sample column: no rows, a column beyond the first row, empty values and "N/A".
TEST(DateFormatParser, ColumnFormatsOfEmptyAndMissingColumns)
{
    TDateFormatParser parser(TFormatSettings::EnglishUS());
    const QString defaultFormat = QStringLiteral("yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(parser.GetDefaultFormat(), defaultFormat);
    // N/A counts as no value in any letter case, just as an empty text does, so this column holds
    // nothing to detect and the default is used.
    const TSampleRows noDates = {{"1", ""}, {"2", "N/A"}, {"3", "n/a"}, {"4", ""}};
    EXPECT_EQ(parser.DetectColumnDBFormat(noDates, 1), defaultFormat);
    const TSampleRows unrecognised = {{"x", "soon"}};
    EXPECT_EQ(parser.DetectColumnDBFormat(unrecognised, 1), defaultFormat);
    // Each layout fits one of the two values, so the tie goes to the one earlier in the table,
    // which is mm/dd/yyyy. The empty third value does not count.
    const TSampleRows mixed = {{"a", "2020-01-01"}, {"b", "01/02/2020"}, {"c", ""}};
    EXPECT_EQ(parser.DetectColumnDBFormat(mixed, 1), QStringLiteral("mm/dd/yyyy"));
    // Columns count from 0 and the rows have two, so column 5 does not exist; it is answered with
    // the default and not with an error.
    EXPECT_EQ(parser.DetectColumnDBFormat(mixed, 5), defaultFormat);
    EXPECT_EQ(parser.DetectColumnDBFormat({}, 0), defaultFormat);

    EXPECT_EQ(parser.DetectColumnFormat(mixed, 1), QStringLiteral("mm/dd/yyyy"));
    // DetectColumnFormat reports failure where DetectColumnDBFormat gives the default, and it does
    // so in two spellings: Cannot Detect for this column with its N/A entries, capitals where
    // there are no rows, no such column or only empty values. Code that tests for failure has to
    // accept both.
    EXPECT_EQ(parser.DetectColumnFormat(noDates, 1), QStringLiteral("Cannot Detect"));
    EXPECT_EQ(parser.DetectColumnFormat({{"a", ""}}, 1), QStringLiteral("CANNOT DETECT"));
    EXPECT_EQ(parser.DetectColumnFormat({}, 0), QStringLiteral("CANNOT DETECT"));
    EXPECT_EQ(parser.DetectColumnFormat(mixed, 2), QStringLiteral("CANNOT DETECT"));
}

struct ColumnLayoutCase {
    const char *what;
    QStringList values;
    const char *format;
    // True only if no value was left over; values that are empty or N/A are not counted against
    // it.
    bool fitsEvery;
    // False tells that the sample fits another reading just as well. In the cases below that
    // happens only where every value fits, never where some are left over.
    bool decided;
    // Holds the first values that do not fit, two at most and in sample order. It is empty both
    // when everything fits and when nothing does, so FitsEvery is needed to tell the two apart.
    QStringList misfits;
};

// The values are placed in column 1 behind a filler, so callers must ask for column 1; code that
// looked at column 0 by mistake would find only the word id.
TSampleRows ColumnOf(const QStringList &values)
{
    TSampleRows rows;
    for (const QString &value : values)
        rows.append({QStringLiteral("id"), value});
    return rows;
}

// Auto Detect reads the whole sample: the layout is the first that every value fits, a two-digit
// year is read last before it is read first, and what the sample leaves open is told.
TEST(DateFormatParser, ColumnLayoutFitsTheWholeSample)
{
    // In the first case 31 cannot be a month, so mm/dd/yyyy drops out and the ambiguous dates
    // follow dd/mm/yyyy. Without such a value the table order picks mm/dd/yyyy and Decided is
    // false. The text 31.12.24 also fits yy.mm.dd, which stands earlier in the table, but dd.mm.yy
    // is preferred; only 99.12.31, where 99 can be no day, brings the year to the front.
    const ColumnLayoutCase cases[] = {
        {"day first proven while the last value is ambiguous",
         {"31/12/2024", "01/02/2024", "15/07/2023", "28/02/2025", "03/04/2020"}, "dd/mm/yyyy", true, true, {}},
        {"month first proven by one value", {"01/02/2024", "12/31/2024", "03/04/2020"}, "mm/dd/yyyy", true, true, {}},
        {"every value ambiguous", {"01/02/2024", "03/04/2020"}, "mm/dd/yyyy", true, false, {}},
        {"dotted two-digit years read day first", {"31.12.24", "05.03.24"}, "dd.mm.yy", true, false, {}},
        {"a two-digit year first where nothing else fits", {"99.12.31", "98.01.15"}, "yy.mm.dd", true, true, {}},
        {"one value of another layout", {"31/12/2024", "15/07/2023", "2024-03-04"}, "dd/mm/yyyy", false, true, {"2024-03-04"}},
        {"at most two values that do not fit", {"31/12/2024", "30/11/2024", "29/10/2024", "x", "y", "z"}, "dd/mm/yyyy", false, true,
         {"x", "y"}},
        {"a tie read with the year last", {"31.12.24", "soon"}, "dd.mm.yy", false, true, {"soon"}},
        {"a tie goes by table order", {"2024-03-04", "31/12/2024"}, "dd/mm/yyyy", false, true, {"2024-03-04"}},
        {"layouts of one reading do not leave it open", {"2024-01-05 10:00:00", "2024-02-06 11:30:00"},
         "yyyy-mm-dd hh24:mi:ss", true, true, {}},
        {"N/A is no value", {"N/A", "31/12/2024", "n/a"}, "dd/mm/yyyy", true, true, {}},
        {"no value fits any layout", {"soon", "later"}, "Cannot Detect", false, true, {}},
    };
    TDateFormatParser parser(TFormatSettings::EnglishUS());
    for (const ColumnLayoutCase &c : cases) {
        const TColumnLayout layout = parser.DetectColumnLayout(ColumnOf(c.values), 1);
        EXPECT_EQ(layout.Format, QString::fromLatin1(c.format)) << c.what;
        EXPECT_EQ(layout.FitsEvery, c.fitsEvery) << c.what;
        EXPECT_EQ(layout.Decided, c.decided) << c.what;
        EXPECT_EQ(layout.Misfits, c.misfits) << c.what;
        // No complete fit together with no misfits means that no layout fitted at all, and only
        // then is the default format expected. A layout that fits just some of the values is still
        // used for the database.
        const QString dbFormat = layout.FitsEvery || !layout.Misfits.isEmpty() ? layout.Format : parser.GetDefaultFormat();
        EXPECT_EQ(parser.DetectColumnDBFormat(ColumnOf(c.values), 1), dbFormat) << c.what;
    }
}

// The layouts taken read the sample's dates as written: no day and month swapped, no two-digit year
// taken for a day.
TEST(DateFormatParser, ColumnLayoutReadsTheSampleAsWritten)
{
    // Each date belongs to the value at the same position, so the two lists must be equally long.
    const struct {
        QStringList values;
        QStringList dates;  // yyyy-MM-dd of each value
    } cases[] = {
        {{"31/12/2024", "01/02/2024", "03/04/2020"}, {"2024-12-31", "2024-02-01", "2020-04-03"}},
        {{"31.12.24", "05.03.24"}, {"2024-12-31", "2024-03-05"}},
    };
    TDateFormatParser parser(TFormatSettings::EnglishUS());
    for (const auto &c : cases) {
        // One format is detected for the column and then applied to each value. That is how a swap
        // would show: with mm/dd/yyyy, 01/02/2024 would become 2 January, and with yy.mm.dd,
        // 05.03.24 would become 24 March 2005.
        const QString format = parser.DetectColumnFormat(ColumnOf(c.values), 1);
        for (qsizetype i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(parser.ParseDateTime(c.values[i], format).date().toString(Qt::ISODate), c.dates[i]) << c.values[i].toStdString();
    }
}

TEST(DateFormatParser, ChoiceListStartsWithAutoDetect)
{
    TDateFormatParser parser(TFormatSettings::EnglishUS());
    const QStringList names = parser.FormatNames();
    // The list is the Auto Detect entry plus the 88 layouts of the table, so a new layout changes
    // this number too. The size is asserted first because the lines below read fixed positions.
    ASSERT_EQ(names.size(), 89);
    EXPECT_EQ(names.first(), QStringLiteral("Auto Detect"));
    EXPECT_EQ(names.at(1), QStringLiteral("dd/mon/yyyy:hh24:mi:ss TZR"));
    EXPECT_EQ(names.last(), QStringLiteral("Excel DateTime"));
    // ISODate is a name and not a mask of date parts, so it is replaced by a written-out format
    // for the database. The name is found in any letter case.
    EXPECT_EQ(parser.ToDBFormatWithIsoDate(QStringLiteral("isodate")), QStringLiteral("yyyy-mm-ddThh24:mi:ss.fffTZR"));
}

TEST(DateLocaleTranslator, TranslatesLocalWordsOnly)
{
    TDateLocaleTranslator german(TFormatSettings::GermanDE());
    EXPECT_FALSE(german.HasLocalAmPm(QStringLiteral("10:20:30")));  // German has no AM/PM words
    EXPECT_EQ(german.TranslateAmPm(QStringLiteral("10:20")), QStringLiteral("10:20"));
    EXPECT_TRUE(german.HasLocalMonthName(Text("05 Mär 2020")));
    // The result is the English three-letter word in small letters, and the digits around it stay
    // as they are. Several month words in one text are all replaced, as Mai Okt shows.
    EXPECT_EQ(german.TranslateMonthName(Text("05 Mär 2020")), QStringLiteral("05 mar 2020"));
    EXPECT_EQ(german.TranslateMonthName(Text("Mai Okt")), QStringLiteral("may oct"));
    EXPECT_FALSE(german.HasLocalMonthName(Text("05 mär 2020")));  // letter case counts

    // US settings with their own words for the two halves of the day test the replacement apart
    // from any real locale: nachm. must turn into PM while the time before it is kept.
    TFormatSettings custom = TFormatSettings::EnglishUS();
    custom.TimeAMString = QStringLiteral("vorm.");
    custom.TimePMString = QStringLiteral("nachm.");
    TDateLocaleTranslator translator(custom);
    EXPECT_TRUE(translator.HasLocalAmPm(QStringLiteral("10:20 nachm.")));
    EXPECT_EQ(translator.TranslateAmPm(QStringLiteral("10:20 nachm.")), QStringLiteral("10:20 PM"));

    // Unlike the translation above, the lookup ignores letter case, for Ä as well, and knows
    // English and German words side by side. Longer forms such as february and sept are accepted,
    // but ja is too short. The answer 0 means that the word is no month, so callers must check for
    // it before building a date.
    const std::pair<const char *, int> months[] = {
        {"jan", 1}, {"Jan", 1}, {"february", 2}, {"Mär", 3}, {"MÄR", 3}, {"Okt", 10}, {"sept", 9}, {"may", 5},
        {"ja", 0},  {"foo", 0}, {"", 0}};
    for (const auto &[word, month] : months)
        EXPECT_EQ(german.MonthNameToNumber(Text(word)), month) << word;
}

}  // namespace
