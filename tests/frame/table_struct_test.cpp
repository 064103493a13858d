// The table structure: sample-column tests, field types chosen from a sample, date formats
// detected through the installed parser, and the range errors.
#include "frame/UTableStruct.h"
#include "frame/base/UException.h"
#include "frame/base/UFormatSettings.h"

#include <gtest/gtest.h>

namespace {

// A parser that knows three layouts by the shape of the column's last value, like the real one
// recognises many; it records the kind it was made for.
class TShapeDateParser : public IDateFormatParser {
public:
    explicit TShapeDateParser(QString kind) : Kind(std::move(kind)) {}
    QString DetectColumnFormat(const TSampleRows &sample, int column) override
    {
        // Stays empty when the sample has no rows, the rows are too short or the column's cells
        // are all empty; no shape below matches an empty text, so the answer is then "Cannot
        // Detect".
        QString last;
        for (const QStringList &row : sample)
            if (column < row.size() && !row[column].isEmpty())
                last = row[column];
        // The length is tested first, so reading character 4 is always in range. "2024-01-31" has
        // 10 characters with a dash at index 4; "13/04/2026" also has 10 but a digit there, so it
        // falls through.
        if (last.size() == 10 && last[4] == QLatin1Char('-'))
            return QStringLiteral("yyyy-mm-dd");
        // A date, a space and a time with milliseconds: 10 + 1 + 12 = 23 characters, as in
        // "2024-01-31 10:00:00.125".
        if (last.size() == 23 && last[4] == QLatin1Char('-'))
            return QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz");
        if (last.startsWith(QLatin1String("serial")))
            return QStringLiteral("Excel Serial Number");
        // "202401" matches here and is also a plain integer, which lets the tests check which of
        // the two readings wins.
        if (last.size() == 6 && last.startsWith(QLatin1String("20")))
            return QStringLiteral("yyyymm");
        return QStringLiteral("Cannot Detect");
    }
    // The kind is appended so that a test can tell from the text alone both that the database form
    // was asked for and which parser gave it.
    QString DetectColumnDBFormat(const TSampleRows &sample, int column) override
    {
        return ToDBFormat(DetectColumnFormat(sample, column)) + QStringLiteral(" for ") + Kind;
    }
    QString ToDBFormat(const QString &formatName) override
    {
        // QString::replace changes the string in place, so the constant argument is copied first.
        QString format = formatName;
        // Milliseconds and minutes change their marks: "yyyy-mm-dd hh:nn:ss.zzz" becomes
        // "yyyy-mm-dd hh:mi:ss.ff". The "mm" of the month stays as it is.
        return format.replace(QStringLiteral("zzz"), QStringLiteral("ff")).replace(QStringLiteral("nn"), QStringLiteral("mi"));
    }
    // Public so that ChangingTheKindMakesItsParser can read which kind the factory was called
    // with.
    QString Kind;
};

std::unique_ptr<IDateFormatParser> MakeShapeParser(const QString &kind)
{
    return std::make_unique<TShapeDateParser>(kind);
}

// The parser factory and the default format settings are shared by the whole process, so both are
// set again before each test of this fixture.
class TableStruct : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before a test body creates its table, because a new table already holds a
        // parser from this factory.
        SetDateFormatParserFactory(MakeShapeParser);
        SetDefaultFormatSettings(TFormatSettings::EnglishUS());
    }
    // Only the factory is taken back. The format settings stay as the test left them, and a German
    // setting lasts until the next SetUp.
    void TearDown() override { SetDateFormatParserFactory(nullptr); }
};

// Turns the values into rows of one cell each, so the tested column is always 0.
TSampleRows Column(const QStringList &values)
{
    TSampleRows sample;
    for (const QString &value : values)
        sample.append({value});
    return sample;
}

}  // namespace

TEST_F(TableStruct, SampleColumnTests)
{
    struct Case {
        QStringList Values;
        bool Number;
        bool Integer;
        bool Float;
    };
    // Empty cells and N/A in either case are passed over, but a column of nothing else fails all
    // three tests. One bad text such as "abc" fails the whole column. 4294967296 is 2 to the power
    // 32, too large for a 32-bit integer yet still a number, while both 32-bit limits pass. "$12"
    // passes and "$FF" does not.
    const Case cases[] = {
        {{"12", "N/A", ""}, true, true, true},
        {{"n/a", "", "7"}, true, true, true},
        {{"N/A", ""}, false, false, false},
        {{"4294967296"}, true, false, true},
        {{"-2147483648", "2147483647"}, true, true, true},
        {{"1.5", "2"}, true, false, true},
        {{"1e5"}, true, false, true},
        {{"$12"}, true, true, true},
        {{"$FF"}, false, false, false},
        {{"0x1F"}, false, false, false},
        {{"12", "abc", "13"}, false, false, false},
        {{"1,000"}, false, false, false},
        {{" 5"}, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Values.join(QLatin1Char('|')).toStdString());
        const TSampleRows sample = Column(c.Values);
        EXPECT_EQ(SampleColumnIsNumber(sample, 0), c.Number);
        EXPECT_EQ(SampleColumnIsInteger(sample, 0), c.Integer);
        EXPECT_EQ(SampleColumnIsFloat(sample, 0), c.Float);
    }
}

TEST_F(TableStruct, SampleTestsAnswerFalseOutsideTheSample)
{
    // One row of two cells, so the valid columns are 0 and 1, and column 2 is the first one past
    // the end.
    const TSampleRows sample{{QStringLiteral("1"), QStringLiteral("2")}};
    EXPECT_FALSE(SampleColumnIsNumber(sample, 2));
    EXPECT_FALSE(SampleColumnIsInteger(sample, -1));
    EXPECT_FALSE(SampleColumnIsFloat(TSampleRows(), 0));
    EXPECT_FALSE(SampleColumnHasLongText(sample, 5));
}

TEST_F(TableStruct, FloatTestFollowsTheProcessDecimalSeparator)
{
    // Replaces the English settings of SetUp for this test; the comma then becomes the decimal
    // separator and "1.5" is no longer a float.
    SetDefaultFormatSettings(TFormatSettings::GermanDE());
    EXPECT_TRUE(SampleColumnIsFloat(Column({QStringLiteral("1,5")}), 0));
    EXPECT_FALSE(SampleColumnIsFloat(Column({QStringLiteral("1.5")}), 0));
    // The general number test always reads a point.
    EXPECT_TRUE(SampleColumnIsNumber(Column({QStringLiteral("1.5")}), 0));
}

TEST_F(TableStruct, FieldTypesFromTheSample)
{
    TTableStruct table;
    // Names and sample columns pair up by position, so this list must keep the order and the
    // number of the cells in each row below.
    table.SetFieldNames({"count", "price", "note", "long", "day", "stamp", "serial", "month", "empty", "memo255"});
    // The 256 and 255 character texts sit on either side of the limit between memo and string.
    // "long" has a short second value, so one long text is enough to make a memo.
    const TSampleRows sample{
        {"1", "1.5", "x", QString(256, QLatin1Char('a')), "2024-01-31", "2024-01-31 10:00:00.125", "serial 45000",
         "202401", "", QString(255, QLatin1Char('b'))},
        {"2", "3", "y", "short", "2024-02-01", "2024-01-31 10:00:00.250", "serial 45001", "202402", "", "c"},
    };
    table.ReadSourceSampleForFieldTypes(sample);
    // "month" is an integer although the parser knows its layout, so the number test wins over the
    // date. "serial" stays text although the parser names a format for it, and a column without
    // values is text too.
    EXPECT_EQ(table.GetFieldTypeTexts(),
              (QStringList{"count=ftInteger", "price=ftFloat", "note=ftString", "long=ftMemo", "day=ftDateTime",
                           "stamp=ftTimeStamp", "serial=ftString", "month=ftInteger", "empty=ftString",
                           "memo255=ftString"}));
    EXPECT_TRUE(table.IsDateField(QStringLiteral("day")));
    EXPECT_TRUE(table.IsDateField(QStringLiteral("stamp")));
    EXPECT_FALSE(table.IsDateField(QStringLiteral("count")));
}

TEST_F(TableStruct, WithoutRowsEveryFieldIsText)
{
    TTableStruct table;
    table.SetFieldNames({"a", "b"});
    table.ReadSourceSampleForFieldTypes(TSampleRows());
    EXPECT_EQ(table.GetFieldTypeTexts(), (QStringList{"a=ftString", "b=ftString"}));
}

TEST_F(TableStruct, RangeErrorsNameFieldIndexAndColumnCount)
{
    TTableStruct table;
    // Three fields against rows of two cells: field "c" has index 2, while the last column is 2 -
    // 1 = 1.
    table.SetFieldNames({"a", "b", "c"});
    table.DateFormats = {QStringLiteral("c=Auto Detect")};
    const TSampleRows sample{{"1", "2"}};
    const struct {
        const char *Prefix;
        std::function<void()> Read;
    } cases[] = {
        {"TTableStruct.ReadSourceSample", [&] { table.ReadSourceSample(sample); }},
        {"TTableStruct.ReadSourceSampleForToFile", [&] { table.ReadSourceSampleForToFile(sample); }},
        {"TTableStruct.ReadSourceSampleForFieldTypes", [&] { table.ReadSourceSampleForFieldTypes(sample); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Prefix);
        // The three reads share one table, and the read for files replaces DateFormats, so the
        // setting is put back before each case.
        table.DateFormats = {QStringLiteral("c=Auto Detect")};
        try {
            c.Read();
            // Reached only when nothing was thrown. FAIL returns from the test, so the remaining
            // cases are not run.
            FAIL() << "no range error";
        } catch (const Exception &error) {
            EXPECT_EQ(error.Message(), QString::fromLatin1(c.Prefix) +
                                           QStringLiteral(", FieldName: c FieldIndex: 2 >  Source Column Count: 2 - 1"));
        }
    }
}

TEST_F(TableStruct, AutoDetectFormatsAreDetectedForTheDestinationKind)
{
    TTableStruct table;
    table.SetDBType(QStringLiteral("MySQL"));
    table.SetFieldNames({"id", "day", "fixed"});
    // Covers the setting in two spellings, a fixed layout that must be kept, and an entry whose
    // name is not a field, which must pass through unchanged.
    table.DateFormats = {QStringLiteral("day=AUTO DETECT"), QStringLiteral("fixed=yyyy"), QStringLiteral("gone=auto detect")};
    EXPECT_TRUE(table.HasAutoDetectDateFormat());
    table.ReadSourceSample({{"1", "2024-01-31", "2024"}});
    EXPECT_EQ(table.DateFormatsOfSample(),
              (QStringList{"day=yyyy-mm-dd for MySQL", "fixed=yyyy", "gone=auto detect"}));
    EXPECT_FALSE(TTableStruct().HasAutoDetectDateFormat());
}

// The setting stays "Auto Detect" for the whole run: each sample, as each workbook of a set
// brings its own, chooses the layout of its rows.
TEST_F(TableStruct, EachSampleChoosesItsOwnLayoutWhileTheSettingStaysAutoDetect)
{
    TTableStruct table;
    table.SetDBType(QStringLiteral("MySQL"));
    table.SetFieldNames({"id", "day"});
    table.DateFormats = {QStringLiteral("day=Auto Detect")};
    const struct {
        const char *day;
        const char *layout;
    } samples[] = {{"2024-01-31", "day=yyyy-mm-dd for MySQL"},
                   {"2024-01-31 08:30:00.000", "day=yyyy-mm-dd hh:mi:ss.ff for MySQL"}};
    // Both samples go through the same table, so a layout remembered from the first would show up
    // as a wrong answer for the second.
    for (const auto &sample : samples) {
        SCOPED_TRACE(sample.day);
        table.ReadSourceSample({{"1", sample.day}});
        EXPECT_EQ(table.DateFormatsOfSample(), QStringList{QString::fromLatin1(sample.layout)});
        EXPECT_EQ(table.DateFormats, QStringList{QStringLiteral("day=Auto Detect")});
        EXPECT_TRUE(table.HasAutoDetectDateFormat());
    }
    // Read after two successful detections, so the expected text also shows that the layout of the
    // previous sample is dropped.
    table.ReadSourceSample({});
    EXPECT_EQ(table.DateFormatsOfSample(), QStringList{QStringLiteral("day=Auto Detect")}) << "an empty sample detects nothing";
}

// Date cells go into a date field by value: a column of them alone leaves Auto Detect as it is
// rather than taking a layout read from no text; a text among them still decides.
TEST_F(TableStruct, AutoDetectKeepsNoLayoutForAColumnOfDateCells)
{
    TTableStruct table;
    table.SetDBType(QStringLiteral("MySQL"));
    table.SetFieldNames({"id", "day", "when"});
    table.DateFormats = {QStringLiteral("day=auto detect"), QStringLiteral("when=auto detect")};
    // The kinds of each row's cells: "d" a date cell, "-" none of its own.
    const auto kindsOf = [](const char *marks) {
        // One byte for each column, in column order: "-dd" marks "id" as having no kind and "day"
        // and "when" as date cells.
        QByteArray kinds(marks);
        for (char &kind : kinds)
            kind = char(kind == 'd' ? TCellValue::ckDateTime : TCellValue::ckNone);
        return kinds;
    };
    // In "when" the first row is a date cell and the second a text, so only "2024-01-31" may
    // choose the layout. In "day" both rows are date cells and nothing is left to read.
    const TSampleRows sample = {{"1", "13/04/2026", "31/12/2026"}, {"2", "03/04/2026", "2024-01-31"}};
    const TSampleCellKinds kinds = {kindsOf("-dd"), kindsOf("-d-")};
    table.ReadSourceSample(sample, kinds);
    EXPECT_EQ(table.DateFormatsOfSample(),
              (QStringList{"day=auto detect", "when=yyyy-mm-dd for MySQL"}));
}

// Each number field reads its text numbers with the decimal separator all of its sample's text values
// fit; values of number cells take no part, and a field whose values disagree is named once.
TEST_F(TableStruct, NumberFieldsTakeTheDecimalSeparatorOfTheirWholeSample)
{
    struct Case {
        TFormatSettings locale;
        const char *localeName;
        TDecimalReading amount;
        const char *misfit;
    };
    // The amounts "1,234.5" and "2,5" cannot share one separator, so the locale decides: the point
    // in en-US, which leaves "2,5" as the misfit, and the comma in de-DE, which leaves "1,234.5".
    const Case cases[] = {{TFormatSettings::EnglishUS(), "en-US", drPoint, "\"2,5\""},
                          {TFormatSettings::GermanDE(), "de-DE", drComma, "\"1,234.5\""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.localeName);
        SetDefaultFormatSettings(c.locale);
        TTableStruct table;
        table.SetDBType(QStringLiteral("MySQL"));
        table.SetFieldNames({"id", "amount", "price", "flag", "name", "cells", "total"});
        table.FieldTypes = {{"id", TFieldType::ftInteger}, {"amount", TFieldType::ftFMTBcd}, {"price", TFieldType::ftFloat},
                            {"flag", TFieldType::ftBoolean}, {"name", TFieldType::ftString}, {"cells", TFieldType::ftFloat},
                            {"total", TFieldType::ftFloat}};
        // Makes "n,a" a null of "total", so it must not count as a text that fits no separator.
        table.NullValues = {QStringLiteral("total=n,a")};
        // "0,250" can't be a grouped thousand, so "price" takes the comma, and "1,234" fits that
        // as well. "1,250.00" gives "total" the point, and "2,000" then reads as two thousand.
        // These two hold in both locales.
        const TSampleRows sample = {{"1", "1,234.5", "0,250", "1,5", "2,5", "1,5", "1,250.00"},
                                    {"2", "2,5", "1,234", "0", "1.234,5", "2,5", "n,a"},
                                    {"3", "", "", "", "", "", "2,000"}};
        QByteArray cellKinds(7, char(TCellValue::ckNone));
        // Column 5 is "cells": its texts contain commas, but as number cells they must give the
        // field no reading.
        cellKinds[5] = char(TCellValue::ckNumber);
        table.ReadSourceSample(sample, {cellKinds, cellKinds, cellKinds});
        // "id" has whole numbers only, which fit either separator, so it takes the one of the
        // locale. "flag" and "name" are not number fields and "cells" has no text values, so all
        // three are absent.
        const QHash<QString, TDecimalReading> expected = {
            {"id", c.amount}, {"amount", c.amount}, {"price", drComma}, {"total", drPoint}};
        EXPECT_EQ(table.DecimalReadings, expected);
        // An ASSERT, because first() below needs a list that is not empty.
        ASSERT_EQ(table.SampleFindings.Warnings.size(), 1) << table.SampleFindings.Warnings.join(u'\n').toStdString();
        const QString warning = table.SampleFindings.Warnings.first();
        EXPECT_TRUE(warning.contains(QLatin1String("field amount")) && warning.contains(QLatin1String(c.misfit)) &&
                    warning.contains(QLatin1Char('"') + DecimalSeparatorOf(c.amount) + QLatin1Char('"')))
            << warning.toStdString();
        EXPECT_TRUE(table.DateFormats.isEmpty());
    }
}

TEST_F(TableStruct, FileDestinationsTakeDateFormatsAndNumberFields)
{
    TTableStruct table;
    table.SetFieldNames({"id", "day", "serial", "name", "month"});
    // A leftover entry that the read must remove, which shows that the list is replaced and not
    // added to.
    table.DateFormats = {QStringLiteral("old=x")};
    table.ReadSourceSampleForToFile({{"1", "2024-01-31", "serial 1", "x", "202401"}});
    // The layout has no " for " ending, so it is the parser's plain format and not its database
    // form. "serial" gets no entry even though the parser names a format for it.
    EXPECT_EQ(table.DateFormats, QStringList{QStringLiteral("day=yyyy-mm-dd")});
    // "month" counts as a number here as well, although the parser would call it "yyyymm".
    EXPECT_EQ(table.NumberFields, (QStringList{"id", "month"}));
}

TEST_F(TableStruct, ClearKeepsKindAndParserAndResetsTheLoadType)
{
    TTableStruct table;
    table.SetDBType(QStringLiteral("MySQL"));
    // Kept to compare addresses after Clear: the same pointer means that the parser was not made
    // anew.
    IDateFormatParser *parser = table.GetDateFormatParser();
    table.SchemaName = QStringLiteral("s");
    table.TableName = QStringLiteral("t");
    table.KeyField = QStringLiteral("id");
    // Differs from the "Replace" expected after Clear, so the reset can be seen.
    table.LoadType = QStringLiteral("Append");
    table.FieldNames = {QStringLiteral("id")};
    table.FieldTypes.insert(QStringLiteral("id"), TFieldType::ftInteger);
    table.NullValues = {QStringLiteral("id=NULL")};
    table.Clear();
    EXPECT_EQ(table.LoadType, QStringLiteral("Replace"));
    EXPECT_TRUE(table.TableName.isEmpty() && table.SchemaName.isEmpty() && table.KeyField.isEmpty());
    EXPECT_TRUE(table.FieldNames.isEmpty() && table.FieldTypes.isEmpty() && table.NullValues.isEmpty());
    EXPECT_EQ(table.GetDBType(), QStringLiteral("MySQL"));
    EXPECT_EQ(table.GetDateFormatParser(), parser);
}

TEST_F(TableStruct, ChangingTheKindMakesItsParser)
{
    TTableStruct table;
    ASSERT_NE(table.GetDateFormatParser(), nullptr);
    // The cast is valid only because the fixture's factory makes no other parser class. The
    // pointer is fetched again after each change of kind, since the change makes a new parser.
    EXPECT_EQ(static_cast<TShapeDateParser *>(table.GetDateFormatParser())->Kind, QString());
    table.SetDBType(QStringLiteral("MySQL"));
    EXPECT_EQ(static_cast<TShapeDateParser *>(table.GetDateFormatParser())->Kind, QStringLiteral("MySQL"));
    table.SetDBType(QString());
    EXPECT_EQ(static_cast<TShapeDateParser *>(table.GetDateFormatParser())->Kind, QString());
}

TEST(TableStructWithoutParser, NoDateIsDetectedButOtherTypesAre)
{
    // Set here because this test runs without the fixture and must not depend on what an earlier
    // test installed.
    SetDateFormatParserFactory(nullptr);
    TTableStruct table;
    table.SetFieldNames({"day", "n"});
    table.ReadSourceSampleForFieldTypes({{"2024-01-31", "3"}});
    EXPECT_EQ(table.GetFieldTypeTexts(), (QStringList{"day=ftString", "n=ftInteger"}));
}

TEST(NameValueList, NamesCompareWithoutCaseAndTheFirstMatchWins)
{
    QStringList list{QStringLiteral("Day=a"), QStringLiteral("day=b")};
    EXPECT_EQ(ValueOfName(list, QStringLiteral("DAY")), QStringLiteral("a"));
    // The whole first match is rewritten, including the spelling of its name: "Day=a" becomes
    // "dAy=c", and the second entry "day=b" is left alone.
    SetValueOfName(list, QStringLiteral("dAy"), QStringLiteral("c"));
    EXPECT_EQ(list, (QStringList{"dAy=c", "day=b"}));
    // No entry has this name, so one is added. The stored "new=d=e" is split at its first equals
    // sign, which gives back "d=e".
    SetValueOfName(list, QStringLiteral("new"), QStringLiteral("d=e"));
    EXPECT_EQ(ValueOfName(list, QStringLiteral("new")), QStringLiteral("d=e"));
    EXPECT_EQ(IndexOfName(list, QStringLiteral("none")), -1);
}
