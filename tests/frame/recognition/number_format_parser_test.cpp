/*
 * Checks with tables of inputs how TNumberFormatParser classifies number text and rewrites it as a
 * plain number. For a single value, DetectFormat gives a class, and NormalizeNumber takes that
 * class back with the value and a target, "SQL" or "DB". For a field, ChooseReading settles on a
 * decimal separator from sample values, and a longer NormalizeNumber overload takes such a reading
 * as an extra argument. A value that cannot be read must raise EConvertError with the value in its
 * message. The tests share no state: where a parser object is needed, it is built anew inside the
 * loop.
 */
#include "frame/base/UException.h"
#include "frame/recognition/UNumberFormatParser.h"

#include <gtest/gtest.h>

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stand in QString's own
// namespace, the global one, and not in the unnamed namespace below. Without it a failed
// comparison would not show the strings as readable quoted text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Keeps the table rows short; SettingsOf turns a value into the real settings. Both helpers below
// treat whatever is not US as German, so a third locale needs a change in each of them.
enum class Locale { US, DE };

TFormatSettings SettingsOf(Locale locale)
{
    return locale == Locale::US ? TFormatSettings::EnglishUS() : TFormatSettings::GermanDE();
}

const char *LocaleName(Locale locale)
{
    return locale == Locale::US ? "en-US" : "de-DE";
}

// One value with the class it must get when nothing but the locale is known about its field.
struct DetectCase {
    Locale locale;
    const char *value;
    TNumberFormat expected;
};

TEST(NumberFormatParser, DetectsTheNotationOfOneValue)
{
    // The locale matters only where the text is ambiguous: "1,234" is a grouped number for US but
    // a decimal comma for DE, while "0,123" is nfNethedland in both, since a lone zero cannot lead
    // a thousands group. Letter case counts too: "FF" is hexadecimal and "ff" is not, and
    // "numberlong(42)" is not taken for the NumberLong form. "US$1,000" is nfDollar for US only;
    // under DE the comma decides.
    const DetectCase cases[] = {
        {Locale::US, "1.234,56", nfNethedland},
        {Locale::US, "12-", nfNethedland},
        {Locale::US, "0,123", nfNethedland},
        {Locale::DE, "0,123", nfNethedland},
        {Locale::DE, "1,234", nfNethedland},
        {Locale::US, "1,234", nfNormal},
        {Locale::US, "7,654,321", nfNormal},
        {Locale::US, "1,5", nfNethedland},
        {Locale::US, "  Yes ", nfBoolean},
        {Locale::US, "否", nfBoolean},
        {Locale::DE, "false", nfBoolean},
        {Locale::US, "FF", nfHex},
        {Locale::US, "ff", nfNormal},
        {Locale::US, "123", nfNormal},
        {Locale::US, "1E5", nfNormal},   // scientific notation, not hexadecimal
        {Locale::US, "1E16", nfNormal},
        {Locale::US, "1E", nfHex},
        {Locale::US, "", nfNormal},
        {Locale::US, "US$1,000", nfDollar},
        {Locale::US, " $12", nfDollar},
        {Locale::DE, "US$1,000", nfNethedland},
        {Locale::US, "NumberInt(7)", nfNumberInt},
        {Locale::US, "NumberLong(42)", nfNumberLong},
        {Locale::US, "numberlong(42)", nfNormal},
        {Locale::US, "'3.5'", nfNormal},
    };
    for (const DetectCase &c : cases) {
        TNumberFormatParser parser(SettingsOf(c.locale));
        // The table holds UTF-8 bytes, so fromUtf8 is needed for rows such as "否" to arrive as one
        // character.
        EXPECT_EQ(parser.DetectFormat(QString::fromUtf8(c.value)), c.expected)
            << LocaleName(c.locale) << " '" << c.value << "'";
    }
}

TEST(NumberFormatParser, BooleanWordsInAnyLetterCaseAndNothingElse)
{
    // The words are matched by lowering ASCII texts in place; the full lower-casing of the text
    // must agree on every one of these.
    const QStringList words = {QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("y"), QStringLiteral("n"),
                               QStringLiteral("yes"),  QStringLiteral("no"),    QStringLiteral("是"), QStringLiteral("否")};
    struct Case {
        const char *value;
        bool boolean;
    };
    const Case cases[] = {
        {"true", true},    {"TRUE", true},     {"tRuE", true},   {" False\t", true}, {"Y", true},
        {"n", true},       {"YES", true},      {"No", true},     {"是", true},       {" 否 ", true},
        {"tru", false},    {"yess", false},    {"truefalse", false}, {"n0", false},  {"", false},
        {"  ", false},     {"ja", false},      {"NO!", false},   {"yeſ", false},     {"Ｙｅｓ", false},
        {"TRUE ", true},   {"\u00ddes", false}, {"是否", false}, {"trüe", false},   {"falsE", true},
    };
    for (const Case &c : cases) {
        const QString value = QString::fromUtf8(c.value);
        // The reference answer is worked out without the parser. It is checked against the table
        // first and the parser is then checked against it, so a failure shows whether the
        // expectation or the parser is off.
        const bool general = words.contains(value.trimmed().toLower());
        EXPECT_EQ(general, c.boolean) << "'" << c.value << "'";
        for (Locale locale : {Locale::US, Locale::DE}) {
            const TNumberFormat format = TNumberFormatParser(SettingsOf(locale)).DetectFormat(value);
            // Only boolean or not is compared, because the class of the other rows may differ by
            // locale. The words themselves must be recognized under both.
            EXPECT_EQ(format == nfBoolean, general) << LocaleName(locale) << " '" << c.value << "'";
        }
    }
}

// Expected texts of one value for both targets. They differ only in the decimal separator, and so
// only in German rows that have a fraction.
struct NormalizeCase {
    Locale locale;
    const char *value;
    const char *sqlText;  // point rules
    const char *dbText;   // locale rules
};

// Each value is classified on its own, as the first value of a field would be.
TEST(NumberFormatParser, NormalizesValuesForSqlAndForTheLocale)
{
    // The expected texts show that digits are kept as written: "$1,000.50" gives "1000.50" with
    // its last zero, and "1E5" is not expanded. Sixteen hexadecimal digits are read as unsigned,
    // so FFFFFFFFFFFFFFFF is 18446744073709551615 and not -1. Parentheses mean a negative amount
    // whether the dollar sign stands inside or outside them, and a trailing minus moves to the
    // front.
    const NormalizeCase cases[] = {
        {Locale::US, "1.234,56", "1234.56", "1234.56"},
        {Locale::DE, "1.234,56", "1234.56", "1234,56"},
        {Locale::US, "1,234.56", "1234.56", "1234.56"},  // the later separator is the decimal one
        {Locale::DE, "1,234.56", "1234.56", "1234,56"},
        {Locale::US, "12-", "-12", "-12"},
        {Locale::US, "0,123", "0.123", "0.123"},
        {Locale::DE, "1,234", "1.234", "1,234"},
        {Locale::US, "1,234", "1234", "1234"},
        {Locale::DE, "1.234", "1234", "1234"},  // thousands grouping of the locale
        {Locale::DE, "1.234.567", "1234567", "1234567"},
        {Locale::US, "1.234", "1.234", "1.234"},
        {Locale::US, "7,654,321", "7654321", "7654321"},
        {Locale::US, " Yes ", "1", "1"},
        {Locale::US, "否", "0", "0"},
        {Locale::US, "FF", "255", "255"},
        {Locale::US, "7FFFFFFFFFFFFFFF", "9223372036854775807", "9223372036854775807"},
        {Locale::US, "FFFFFFFFFFFFFFFF", "18446744073709551615", "18446744073709551615"},
        {Locale::US, "1E5", "1E5", "1E5"},
        {Locale::DE, "2.5E-3", "2.5E-3", "2,5E-3"},
        {Locale::US, "US$1,000", "1000", "1000"},
        {Locale::US, "$1,000", "1000", "1000"},
        {Locale::US, "$1,000.50", "1000.50", "1000.50"},
        {Locale::US, "NumberLong(42)", "42", "42"},
        {Locale::US, "NumberInt(-7)", "-7", "-7"},
        {Locale::US, "'3.5'", "3.5", "3.5"},
        {Locale::DE, "'3.5'", "3.5", "3,5"},
        {Locale::US, "\"12\"", "12", "12"},
        {Locale::US, "(12.5)", "-12.5", "-12.5"},
        {Locale::US, "($12.5)", "-12.5", "-12.5"},
        {Locale::US, "$(1,200.50)", "-1200.50", "-1200.50"},
        {Locale::US, "-$5", "-5", "-5"},
        {Locale::US, "$-5", "-5", "-5"},
        {Locale::DE, "12,5", "12.5", "12,5"},
        {Locale::DE, "-0,5", "-0.5", "-0,5"},
    };
    for (const NormalizeCase &c : cases) {
        TNumberFormatParser parser(SettingsOf(c.locale));
        const QString value = QString::fromUtf8(c.value);
        // The class is detected once and used for both targets. No reading is passed, so an
        // ambiguous value follows the locale: "1,234" becomes 1234 for US and 1.234 for DE.
        const TNumberFormat format = parser.DetectFormat(value);
        EXPECT_EQ(parser.NormalizeNumber(value, format, QStringLiteral("SQL")), QString::fromUtf8(c.sqlText))
            << LocaleName(c.locale) << " '" << c.value << "'";
        EXPECT_EQ(parser.NormalizeNumber(value, format, QStringLiteral("DB")), QString::fromUtf8(c.dbText))
            << LocaleName(c.locale) << " '" << c.value << "'";
    }
}

// One later value of a field whose class and decimal separator are already settled, so neither is
// derived from the value itself.
struct FieldClassCase {
    Locale locale;
    TNumberFormat fieldClass;  // fixed by the field's first value
    TDecimalReading reading;   // taken from the field's sample
    const char *value;
    const char *sqlText;  // nullptr: refused
};

// A later value is read under the field's class when it fits it, and on its own when its
// notation contradicts the class; a number is read with the field's decimal separator, and one that
// does not fit it is refused rather than read the other way.
TEST(NumberFormatParser, AValueIsReadWithTheFieldsClassAndDecimalSeparator)
{
    // The reading outranks the locale: "2,000" is 2000 under drPoint even for DE, and 2.000 under
    // drComma even for US. A value is refused when its separators cannot be meant that way. Under
    // drPoint a comma can only group thousands, so "2,5" fails for having one digit after it and
    // "0,250" for its leading zero. The class yields more easily: "12.5" in an nfHex field is
    // still read as 12.5.
    const FieldClassCase cases[] = {
        {Locale::US, nfHex, drPoint, "12.5", "12.5"},
        {Locale::US, nfHex, drComma, "FF", "255"},
        {Locale::US, nfBoolean, drPoint, "12", "12"},
        {Locale::US, nfNormal, drComma, "yes", "1"},
        {Locale::US, nfNormal, drPoint, "2,000", "2000"},
        {Locale::US, nfNormal, drComma, "2,000", "2.000"},
        {Locale::DE, nfNormal, drPoint, "2,000", "2000"},     // the field's reading, not the locale's
        {Locale::US, nfNormal, drComma, "1.234", "1234"},
        {Locale::DE, nfNormal, drPoint, "1.234", "1.234"},
        {Locale::US, nfNormal, drPoint, "1,250.00", "1250.00"},
        {Locale::US, nfNormal, drComma, "1.234,5", "1234.5"},
        {Locale::US, nfNormal, drPoint, "(1,234)", "-1234"},
        {Locale::US, nfNormal, drComma, "(1,234)", "-1.234"},
        {Locale::US, nfNormal, drPoint, "1,234-", "-1234"},
        {Locale::US, nfNormal, drPoint, "-1,234", "-1234"},
        {Locale::US, nfNormal, drComma, "0,250", "0.250"},
        {Locale::US, nfNormal, drPoint, "$1,000", "1000"},
        {Locale::DE, nfNormal, drComma, "US$1.000,50", "1000.50"},
        {Locale::US, nfNormal, drPoint, "3", "3"},
        {Locale::US, nfNormal, drPoint, "2,5", nullptr},
        {Locale::US, nfNormal, drPoint, "0,250", nullptr},
        {Locale::US, nfNormal, drPoint, "1.234.567", nullptr},
        {Locale::DE, nfNormal, drPoint, "1.234,5", nullptr},
        {Locale::DE, nfNormal, drComma, "1,234.5", nullptr},
        {Locale::US, nfNormal, drComma, "12.5", nullptr},
        {Locale::US, nfNormal, drComma, "7,654,321", nullptr},
        {Locale::US, nfNormal, drComma, "(12.5)", nullptr},
        {Locale::US, nfNethedland, drPoint, "1,234", "1234"},  // a first value's class decides no separator
        {Locale::US, nfDollar, drComma, "1,000", "1.000"},
        {Locale::US, nfNumberInt, drPoint, "5", "5"},
        {Locale::US, nfUndefined, drPoint, "7,654,321", "7654321"},
    };
    for (const FieldClassCase &c : cases) {
        TNumberFormatParser parser(SettingsOf(c.locale));
        const QString value = QString::fromUtf8(c.value);
        // LocaleName returns a plain char pointer, so the blank is made a std::string to let the
        // chain of + operators concatenate.
        const std::string where = LocaleName(c.locale) + std::string(" ") + NumberFormatName(c.fieldClass).toStdString() +
                                  " reading '" + QString(DecimalSeparatorOf(c.reading)).toStdString() + "' '" + c.value + "'";
        if (c.sqlText) {
            EXPECT_EQ(parser.NormalizeNumber(value, c.fieldClass, c.reading, QStringLiteral("SQL")), QString::fromUtf8(c.sqlText))
                << where;
            continue;
        }
        // Only EConvertError counts as a refusal; another exception type would leave the loop and
        // fail the test. ADD_FAILURE does not stop the test, so the remaining rows still run.
        try {
            const QString text = parser.NormalizeNumber(value, c.fieldClass, c.reading, QStringLiteral("SQL"));
            ADD_FAILURE() << where << " was read as " << text.toStdString();
        } catch (const EConvertError &error) {
            // The message must quote the value exactly as it was passed in, such as '2,5', and not
            // a partly rewritten form.
            EXPECT_TRUE(error.Message().contains(QLatin1Char('\'') + value + QLatin1Char('\''))) << where << ": " << error.what();
        }
    }
}

// Which decimal separators one value allows, from its separators alone.
TEST(NumberFormatParser, EachValueFitsTheReadingsItsSeparatorsAllow)
{
    // Three digits after a single comma leave both readings open, as in "2,000", unless what
    // precedes it cannot be a thousands group, as in "0,250" or "1234,567". A separator that
    // occurs twice cannot be the decimal one, so "1,2,3" yields drPoint although its grouping is
    // wrong; ReadingsOf does not validate, and NormalizeNumber refuses that value. Text without a
    // usable number, such as "abc,def", restricts nothing and yields drEither.
    const std::pair<const char *, unsigned> cases[] = {
        {"1,250.00", drPoint},  {"1.234,5", drComma},    {"2,000", drEither},   {"2.000", drEither},
        {"1,234", drEither},    {"999,999", drEither},   {"0,250", drComma},    {"0.250", drPoint},
        {"2,5", drComma},       {"1,25", drComma},       {"1,2345", drComma},   {"1234,567", drComma},
        {",250", drComma},      {"12.5", drPoint},       {"7,654,321", drPoint}, {"1.234.567", drComma},
        {"1,2,3", drPoint},     {"12", drEither},        {"", drEither},        {"(1,234)", drEither},
        {"-1,234", drEither},   {"1,234-", drEither},    {" ( $1,200.50 ) ", drPoint}, {"US$1.000,50", drComma},
        {"-$2,5", drComma},     {"'2,5'", drComma},      {"\"1,250.00\"", drPoint}, {"1.5E-7", drPoint},
        {"2,5e3", drComma},     {"1E5", drEither},       {"yes", drEither},     {"FF", drEither},
        {"NumberInt(7)", drEither}, {"abc,def", drEither}, {"12,34.5", drPoint},
    };
    // ReadingsOf is called without a parser object, so no locale can influence the result.
    for (const auto &[value, readings] : cases)
        EXPECT_EQ(TNumberFormatParser::ReadingsOf(QString::fromUtf8(value)), readings) << "'" << value << "'";
}

// A field's sample with the reading it must get and the values that do not fit that reading.
struct ChoiceCase {
    Locale locale;
    QStringList values;
    TDecimalReading reading;
    QStringList misfits;  // empty: every value fits
};

// A field takes the reading every sample value fits; where both fit, and on a tie of two readings
// neither of which fits every value, the locale decides.
TEST(NumberFormatParser, AFieldTakesTheReadingAllItsValuesFit)
{
    // When no reading fits every value, the one with fewer misfits wins. For "1,234.5", "2.5",
    // "7,5", "2,000" the point fails only on "7,5" but the comma fails on the first two, so even
    // DE takes the point. "1,234.5" with "2,5" gives one misfit either way, and there the locale
    // decides. An empty sample also falls back to the locale.
    const ChoiceCase cases[] = {
        {Locale::US, {"1,250.00", "2,000", "3,500"}, drPoint, {}},
        {Locale::DE, {"1,250.00", "2,000", "3,500"}, drPoint, {}},
        {Locale::DE, {"2,000", "1,250.00"}, drPoint, {}},
        {Locale::US, {"0,250", "1,234"}, drComma, {}},
        {Locale::US, {"(1,234)", "1,234", "-1,234", "1,234-"}, drPoint, {}},
        {Locale::DE, {"(1,234)", "1,234", "-1,234", "1,234-"}, drComma, {}},
        {Locale::US, {"1.234,5", "2.000"}, drComma, {}},
        {Locale::US, {"1,234"}, drPoint, {}},
        {Locale::DE, {"1,234"}, drComma, {}},
        {Locale::US, {"1,234.5", "2,5"}, drPoint, {"2,5"}},
        {Locale::DE, {"1,234.5", "2,5"}, drComma, {"1,234.5"}},
        {Locale::DE, {"1,234.5", "2.5", "7,5", "2,000"}, drPoint, {"7,5"}},
        {Locale::US, {"0,5", "0,25", "1.5", "7,654,321", "1,234.5"}, drPoint, {"0,5", "0,25"}},
        {Locale::US, {"yes", "12", "FF"}, drPoint, {}},
        {Locale::DE, {}, drComma, {}},
    };
    for (const ChoiceCase &c : cases) {
        const TReadingChoice choice = TNumberFormatParser(SettingsOf(c.locale)).ChooseReading(c.values);
        const std::string where = LocaleName(c.locale) + std::string(" ") + c.values.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(choice.Reading, c.reading) << where;
        // FitsEvery must agree with the misfit list, so callers may rely on either. The list is
        // compared in order, which has to be that of the sample.
        EXPECT_EQ(choice.FitsEvery, c.misfits.isEmpty()) << where;
        EXPECT_EQ(choice.Misfits, c.misfits) << where;
    }
}

// One value, classified on its own, with its SQL text if the grouping is sound.
struct GroupingCase {
    Locale locale;
    const char *value;
    const char *sqlText;  // nullptr: refused
};

// Thousands separators are read only as groups of three after one to three digits, also where
// both separators occur; misplaced ones refuse the value instead of vanishing from it.
TEST(NumberFormatParser, GroupingIsReadOnlyInGroupsOfThree)
{
    // The refused rows break the rule in different places: "12,34,567" has a middle group of two
    // digits, "1,234,5" a short last group, and "1234,567.5" a first group of four. In
    // "1,234.567,89" the later separator, the comma, would be the decimal one, yet it also occurs
    // before the point. Dropping separators blindly would turn "1,2,3" into 123.
    const GroupingCase cases[] = {
        {Locale::US, "1,234,567.5", "1234567.5"},
        {Locale::US, "-1,234,567.5", "-1234567.5"},
        {Locale::US, "-7,654,321", "-7654321"},
        {Locale::US, "1,234,567", "1234567"},
        {Locale::DE, "1.234.567,5", "1234567.5"},
        {Locale::US, "1.234.567,5", "1234567.5"},
        {Locale::US, "$1,234.50", "1234.50"},
        {Locale::US, "1,2,3", nullptr},
        {Locale::US, "12,34,567", nullptr},
        {Locale::US, "1,234,5", nullptr},
        {Locale::US, "1,2,3.5", nullptr},
        {Locale::US, "1234,567.5", nullptr},
        {Locale::US, "1,23.5", nullptr},
        {Locale::DE, "1.2.3,5", nullptr},
        {Locale::US, "1,234.567,89", nullptr},
        {Locale::DE, "1,2,3", nullptr},
    };
    for (const GroupingCase &c : cases) {
        TNumberFormatParser parser(SettingsOf(c.locale));
        const QString value = QString::fromUtf8(c.value);
        // Detection stays outside the try block: it must give even a badly grouped value a class
        // without throwing, and the refusal has to come from NormalizeNumber.
        const TNumberFormat format = parser.DetectFormat(value);
        if (c.sqlText) {
            EXPECT_EQ(parser.NormalizeNumber(value, format, QStringLiteral("SQL")), QString::fromUtf8(c.sqlText))
                << LocaleName(c.locale) << " '" << c.value << "'";
            continue;
        }
        try {
            const QString text = parser.NormalizeNumber(value, format, QStringLiteral("SQL"));
            ADD_FAILURE() << LocaleName(c.locale) << " '" << c.value << "' was read as " << text.toStdString();
        } catch (const EConvertError &error) {
            EXPECT_TRUE(error.Message().contains(value)) << error.what();
        }
    }
}

TEST(NumberFormatParser, TextThatIsNoNumberFailsNamingTheValue)
{
    // Each text fails for its own reason. "1.2.3" can be neither a decimal nor a grouped number,
    // "--5" has two signs, and "12 (approx)" has parentheses that do not enclose the whole text as
    // they do in "(12.5)". The run of F has 17 digits, one more than fits in 64 bits, so it must
    // be refused and not wrapped or cut off.
    const char *values[] = {"abc", "12 (approx)", "1.2.3", "FFFFFFFFFFFFFFFFF", "--5", "NumberLong(x)", "", "-"};
    for (const char *value : values) {
        TNumberFormatParser parser(TFormatSettings::EnglishUS());
        const QString text = QString::fromUtf8(value);
        try {
            // The returned text is dropped because reaching the next line is already the failure.
            parser.NormalizeNumber(text, parser.DetectFormat(text), QStringLiteral("SQL"));
            ADD_FAILURE() << "'" << value << "' was accepted";
        } catch (const EConvertError &error) {
            EXPECT_TRUE(error.Message().contains(text)) << error.what();
        }
    }
}

TEST(NumberFormatParser, ClassNamesAreTheOnesTheLogShows)
{
    // Lists the eight classes by name, so renaming one in NumberFormatName fails here. A new class
    // needs its own row, since the loop checks only what is listed.
    const std::pair<TNumberFormat, const char *> names[] = {
        {nfUndefined, "nfUndefined"}, {nfNethedland, "nfNethedland"}, {nfBoolean, "nfBoolean"},
        {nfHex, "nfHex"},             {nfDollar, "nfDollar"},         {nfNumberInt, "nfNumberInt"},
        {nfNumberLong, "nfNumberLong"}, {nfNormal, "nfNormal"}};
    for (const auto &[format, name] : names)
        EXPECT_EQ(NumberFormatName(format), QString::fromLatin1(name));
    // Pins the numeric values at both ends of the enumeration. Putting a new enumerator between
    // them without explicit numbering would move nfNormal away from 7 and fail here.
    EXPECT_EQ(int(nfUndefined), 0);
    EXPECT_EQ(int(nfNormal), 7);
}

}  // namespace
