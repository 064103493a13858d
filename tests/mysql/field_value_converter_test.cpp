#include "frame/UTableStruct.h"
#include "frame/base/UException.h"
#include "frame/recognition/UDateFormatParser.h"
#include "mysql/UFieldValueConverter.h"
#include "mysql/UMysqlClasses.h"
#include "mysql/UMysqlDateFormatParser.h"
#include "mysql/USqlCreator.h"

#include <QStringEncoder>
#include <optional>
#include <string>
#include <gtest/gtest.h>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QByteArray Utf8(const QString &text)
{
    QStringEncoder encoder(QStringEncoder::Utf8);
    return encoder.encode(text);
}

// A destination "shop"."orders": a key, a text, a decimal, a date-time and a flag column.
class FieldValueConverterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterMysqlDialectClasses();
        Structure.SetDBType(QStringLiteral("Mysql"));
        Structure.SchemaName = QStringLiteral("shop");
        Structure.TableName = QStringLiteral("orders");
        Structure.FieldNames = {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("amount"),
                                QStringLiteral("Order Date"), QStringLiteral("paid")};
        Structure.FieldTypes = {{QStringLiteral("id"), TFieldType::ftInteger},
                                {QStringLiteral("name"), TFieldType::ftString},
                                {QStringLiteral("amount"), TFieldType::ftFloat},
                                {QStringLiteral("Order Date"), TFieldType::ftDateTime},
                                {QStringLiteral("paid"), TFieldType::ftBoolean}};
        Structure.KeyField = QStringLiteral("id");
        Creator.SetTableStruct(&Structure);
        Creator.SetFormatSettings(TFormatSettings::EnglishUS());
    }

    void PrepareWithDateSetting(const QString &setting)
    {
        Structure.DateFormats = {QStringLiteral("Order Date=") + setting};
        Creator.Prepare();
        Converter.Prepare(&Creator, int(Structure.FieldNames.size()));
    }

    TTableStruct Structure;
    TSqlCreator Creator;
    TFieldValueConverter Converter;
};

// A date is bound as the text the date parser prepares for the statement's str_to_date, or as
// NULL for the texts that stand for no date - also where the format takes texts as they are and
// the converter skips preparing them.
TEST_F(FieldValueConverterTest, DatesAreBoundAsTheParserPreparesThem)
{
    const char *settings[] = {"%Y-%m-%d", "%Y-%m-%d %H:%i:%s", "%d/%m/%Y", "detect per record", "%d %M %Y",
                              "%Y-%m-%d %p %h:%i:%s"};
    const char *values[] = {"2020-01-31", " 2020-01-31 10:20:30 ", "31/01/2020", "2020-01-31\r\n10:20:30",
                            "", "  ", "-", "--", "NULL", "(Null)", " n/A ", "N/a", "1899-12-31", "1900-01-01 00:00:00",
                            "0000-00-00 00:00:00.0", "00-00-0000", "0/0/0 0:0:0.0", "31 Jan 2020", "Fri, 31 Jan 2020",
                            "2020-01-31 AM 10:20:30", "43831.5", "2020-01-31T10:20:30.123+02:00", "\u039dULL",
                            "n\u00e4", "2020-01-31 10:20:30.1234567"};
    for (const char *setting : settings) {
        PrepareWithDateSetting(Text(setting));
        for (const char *value : values) {
            QString date = Text(value);
            date.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            const bool isNull = TSqlCreator::IsNullDate(date.toLower().trimmed());
            TBoundValue bound;
            Converter.Convert(3, Text(value), bound);
            if (isNull) {
                EXPECT_EQ(bound.Kind, TBoundValue::bvNull) << setting << " / " << value;
                continue;
            }
            const QString prepared = Creator.PrepareDateValue(QStringLiteral("Order Date"), date);
            EXPECT_EQ(bound.Kind, TBoundValue::bvText) << setting << " / " << value;
            EXPECT_EQ(bound.Bytes(), Utf8(prepared)) << setting << " / " << value;
        }
    }
}

TEST_F(FieldValueConverterTest, TextsThatStandForNoNumberAreNullInAnyLetterCase)
{
    PrepareWithDateSetting(QStringLiteral("%Y-%m-%d"));
    struct Case {
        const char *value;
        TBoundValue::TKind kind;
        const char *text;  // the bound text, or the integer's digits
    };
    const Case cases[] = {
        {"", TBoundValue::bvNull, ""},           {" - ", TBoundValue::bvNull, ""},
        {"--", TBoundValue::bvNull, ""},         {"N/A", TBoundValue::bvNull, ""},
        {" nA ", TBoundValue::bvNull, ""},       {"NaN", TBoundValue::bvNull, ""},
        {"NULL", TBoundValue::bvNull, ""},       {"(NULL)", TBoundValue::bvNull, ""},
        {"12", TBoundValue::bvInteger, "12"},    {"-7", TBoundValue::bvInteger, "-7"},
        {"12.50", TBoundValue::bvText, "12.50"}, {" 1,234.5 ", TBoundValue::bvText, "1234.5"},
    };
    for (const Case &c : cases) {
        TBoundValue bound;
        Converter.Convert(2, Text(c.value), bound);
        EXPECT_EQ(bound.Kind, c.kind) << c.value;
        if (c.kind == TBoundValue::bvInteger) {
            EXPECT_EQ(QByteArray::number(bound.Integer), QByteArray(c.text)) << c.value;
        } else if (c.kind == TBoundValue::bvText) {
            EXPECT_EQ(bound.Bytes(), QByteArray(c.text)) << c.value;
        }
    }
    // Letters that only look like the words are no number.
    for (const char *value : {"\u039d/A", "n\u00e4n", "\uff2e\uff21"}) {
        TBoundValue bound;
        EXPECT_THROW(Converter.Convert(2, Text(value), bound), Exception) << value;
    }
}

// What a number field binds when its text goes the general way: the text normalised for SQL,
// then a whole number, an unsigned one, or the exact decimal text; a boolean field takes whole
// numbers only.
TBoundValue GeneralNumberValue(TSqlCreator &creator, int index, bool booleanField, const QString &text)
{
    TBoundValue value;
    const QString trimmed = text.trimmed();
    for (const char *word : {"", "-", "--", "n/a", "na", "nan", "null", "(null)"})
        if (trimmed.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return value;
    const QString number = creator.ParseNumber(index, trimmed, QStringLiteral("SQL"));
    bool ok = false;
    const qint64 whole = number.toLongLong(&ok);
    if (ok) {
        value.SetInteger(whole);
        return value;
    }
    if (booleanField)
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
    const quint64 unsignedWhole = number.toULongLong(&ok);
    if (ok && !number.startsWith(QLatin1Char('-')))
        value.SetUnsigned(unsignedWhole);
    else
        value.SetText(number);
    return value;
}

// The short ways for the common texts of a sheet (plain whole numbers, plain decimals, the
// boolean words) bind what the general parsing binds, whatever notation the field's first value
// gave the field, and fail where it fails.
TEST_F(FieldValueConverterTest, NumbersBindWhatTheGeneralParsingGives)
{
    const char *firstValues[] = {"1", "TRUE", "no", "1,5", "5-", "0x1F", "$5", "12.50", "NumberInt(3)"};
    const char *values[] = {"0", "7", "-7", "007", "-0", "123456789012345678", "-123456789012345678",
                            "1234567890123456789", "18446744073709551615", "99999999999999999999", "12.50", "-0.5",
                            "1.234", "1,234", "1,5", "5-", "TRUE", "FALSE", "true", "False", "yes", "NO", "y", "N",
                            " TRUE", "TRUE ", "'TRUE'", "\"yes\"", "T", "truth", "Y-", "0x1F", "$5", "US$1,000.25",
                            "(12)", "1e3", "NumberInt(3)", "NumberLong(-4)", "\u662f", "\u5426", "TRU\u00c9", "",
                            " - ", "N/A", "abc"};
    const std::pair<int, bool> fields[] = {{0, false}, {2, false}, {4, true}};  // id, amount, paid
    for (const char *first : firstValues) {
        for (const auto &[index, booleanField] : fields) {
            PrepareWithDateSetting(QStringLiteral("%Y-%m-%d"));
            TBoundValue bound;
            try {
                Converter.Convert(index, Text(first), bound);  // classifies the field
            } catch (const Exception &) {
            }
            for (const char *value : values) {
                const QString text = Text(value);
                std::optional<TBoundValue> expected;
                try {
                    expected = GeneralNumberValue(Creator, index, booleanField, text);
                } catch (const Exception &) {
                }
                const std::string where = std::string(first) + " / field " + std::to_string(index) + " / " + value;
                if (!expected) {
                    EXPECT_THROW(Converter.Convert(index, text, bound), Exception) << where;
                    continue;
                }
                ASSERT_NO_THROW(Converter.Convert(index, text, bound)) << where;
                EXPECT_EQ(bound.Kind, expected->Kind) << where;
                if (bound.Kind == TBoundValue::bvText)
                    EXPECT_EQ(bound.Bytes(), expected->Bytes()) << where;
                else if (bound.Kind != TBoundValue::bvNull)
                    EXPECT_EQ(bound.Integer, expected->Integer) << where;
            }
        }
    }
}

// A number cell binds its value's text, rounded to a DECIMAL column's places, and its display text
// is what a failing row keeps: read back from the bound value when it is that value's text (zeros
// behind the point aside), copied otherwise.
TEST_F(FieldValueConverterTest, ANumberCellBindsItsValueAndKeepsItsDisplayText)
{
    struct Case {
        const char *type;
        double value;
        const char *display;
        const char *bound;  // nullptr: bound as the integer of the value
        bool copied;
    };
    const Case cases[] = {
        {"decimal(12,2)", 12.5, "12.50", "12.50", false},
        {"decimal(12,1)", 12.5, "12.50", "12.5", true},  // a zero the column would drop is not sent
        {"decimal(12,2)", 1234.5678, "1234.57", "1234.57", false},
        {"decimal(12,4)", 1234.5678, "1,234.57", "1234.5678", true},
        {"decimal(12,2)", 1234.5678, "1234.5678", "1234.57", true},
        {"double", 0.125, "12.50%", "0.125", true},
        {"double", 0.1 + 0.2, "0.30000000000000004441", "0.30000000000000004", true},
        {"double", -2.5, "-2.5", "-2.5", false},
        {"double", 2.5, "2.5-", "2.5", true},
        {"int(11)", 12, "12", nullptr, false},
        {"int(11)", 12, "12.00", nullptr, true},
        {"int(11)", 1234567, "1,234,567", nullptr, true},
        {"int(11)", 12, "012", nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.value << " shown " << c.display);
        Structure.AllFieldDBTypes = {QStringLiteral("amount=") + QLatin1String(c.type)};
        PrepareWithDateSetting(QStringLiteral("%Y-%m-%d"));
        TCellValue cell;
        cell.Kind = TCellValue::ckNumber;
        cell.Value = c.value;
        TBoundValue bound;
        const QString display = Text(c.display);
        const TFieldValueConverter::TSourceText kept = Converter.ConvertCell(2, display, cell, bound);
        if (c.bound) {
            ASSERT_EQ(bound.Kind, TBoundValue::bvText);
            EXPECT_EQ(bound.Bytes().toByteArray().toStdString(), c.bound);
        } else {
            ASSERT_EQ(bound.Kind, TBoundValue::bvInteger);
            EXPECT_EQ(bound.Integer, qint64(c.value));
        }
        EXPECT_EQ(kept == TFieldValueConverter::stCopyNeeded, c.copied);
        if (!c.copied)
            EXPECT_EQ(TFieldValueConverter::SourceTextOf(bound, kept), display);
    }
}

TEST(BoundValue, TextIsItsUtf8)
{
    const QString texts[] = {QString(),
                             Text("plain ascii"),
                             Text("M\u00e4rz"),
                             Text("a\U0001F600b"),
                             QString(200, QLatin1Char('x')) + Text("\u20ac"),
                             QStringLiteral("lone ") + QChar(0xD800) + QStringLiteral(" surrogate"),
                             QChar(0xDC00) + QStringLiteral("x"),
                             // ASCII runs of eight and their edges, then a character past ASCII at
                             // each place of a run of eight.
                             Text("1234567"), Text("12345678"), Text("123456789"), Text("1234567812345678"),
                             Text("\u00e91234567"), Text("1234567\u00e9"), Text("12345678\u00e9"),
                             Text("123456781234567\u0080"), Text("1234\u01004567"), Text("12\u00ff45678"),
                             Text(""),
                             // Texts kept inside the value and in its buffer, and their edges: ASCII
                             // of 45, 46 and 47 bytes; UTF-8 that fills the value exactly or needs one
                             // byte more, though its characters would fit; a short text after a long
                             // one and the other way round.
                             QString(45, QLatin1Char('a')), QString(46, QLatin1Char('b')),
                             QString(47, QLatin1Char('c')), QString(46, QLatin1Char('d')),
                             QString(43, QLatin1Char('e')) + Text("\u20ac"), QString(44, QLatin1Char('f')) + Text("\u20ac"),
                             QString(15, QChar(0x20AC)), QString(16, QChar(0x20AC)), Text("x\u00e9"),
                             QString(23, QChar(0x00E9)), QString(24, QChar(0x00E9)), Text("short")};
    TBoundValue bound;
    for (const QString &text : texts) {
        const bool ascii = bound.SetText(text);  // the buffer is reused from text to text
        EXPECT_EQ(bound.Kind, TBoundValue::bvText);
        EXPECT_EQ(bound.Bytes(), Utf8(text)) << text.toStdString();
        EXPECT_EQ(ascii, Utf8(text).size() == text.size()) << text.toStdString();
        EXPECT_EQ(bound.PacketBytes(), Utf8(text).size() + 9) << text.toStdString();
        // A value moved to another slot (a row that starts the next batch) keeps its bytes.
        TBoundValue moved = std::move(bound);
        EXPECT_EQ(moved.Bytes(), Utf8(text)) << text.toStdString();
        bound = std::move(moved);
        EXPECT_EQ(bound.Bytes(), Utf8(text)) << text.toStdString();
    }
    // Bytes of a binary column, then a short text in the same value.
    bound.SetBytes(QByteArray("\0\x01\xff", 3));
    EXPECT_EQ(bound.Kind, TBoundValue::bvBytes);
    EXPECT_EQ(bound.Bytes(), QByteArray("\0\x01\xff", 3));
    bound.SetText(Text("after"));
    EXPECT_EQ(bound.Bytes(), QByteArray("after"));
}

// Where the parser says a format takes every text as it is, it does, for every format it offers.
TEST(MysqlDateFormatParserUnchanged, FormatsThatKeepTextsKeepThem)
{
    const char *values[] = {"2020-01-31", "2020-01-31 10:20:30", "31/01/2020", "01/31/2020 10:20:30 PM",
                            "31 Jan 2020", "Fri, 31 Jan 2020 10:20:30 +0200", "2020-01-31T10:20:30.123+02:00",
                            "43831.5", "2020-01-31 10:20:30.1234567", "10:20:30", "20200131", "31.01.2020"};
    TMysqlDateFormatParser parser(TFormatSettings::EnglishUS());
    QStringList settings = parser.FormatNames();
    settings << QStringLiteral("detect per record") << QStringLiteral("Excel Date") << QStringLiteral("ISODate");
    int unchanged = 0;
    for (const QString &setting : settings) {
        if (!parser.PreparesUnchanged(setting))
            continue;
        ++unchanged;
        for (const char *value : values) {
            QString prepared;
            try {
                prepared = parser.PrepareValue(Text(value), setting);
            } catch (const Exception &) {
                ADD_FAILURE() << "a format that keeps texts raised on " << value << " / " << setting.toStdString();
                continue;
            }
            EXPECT_EQ(prepared, Text(value)) << setting.toStdString();
        }
    }
    EXPECT_GT(unchanged, 0);
    // The plain layouts are the ones that skip the work; month names, AM/PM, zones, weekdays,
    // serial numbers and detection per value do not.
    const std::pair<const char *, bool> cases[] = {
        {"%Y-%m-%d", true},          {"%Y-%m-%d %H:%i:%s", true}, {"%d/%m/%Y", true},
        {"detect per record", false}, {"Detect Per Record", false}, {"%d %M %Y", false},
        {"%d/%m/%Y %h:%i:%s %p", false}, {"Excel Date", false},    {"ISODate", false},
    };
    for (const auto &[setting, expected] : cases)
        EXPECT_EQ(parser.PreparesUnchanged(Text(setting)), expected) << setting;
}

}  // namespace
