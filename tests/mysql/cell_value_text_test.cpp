// The texts a number, date or time column takes from a cell's value: the shortest text of the double
// in plain digits where the column keeps a fixed number of places, the day of the day count under
// the 1900 count's leap year and the 1904 date system, times of day and elapsed times to the second
// or to the column's fractional digits; a day count that names no day, or a number that is no year
// a YEAR column holds, is refused with a message.
#include "mysql/UCellValueText.h"

#include "frame/base/UException.h"
#include "mysql/UDataTypeUtil.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <iomanip>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr TCellValue::TKind kNumber = TCellValue::ckNumber;
constexpr TCellValue::TKind kDate = TCellValue::ckDateTime;

struct CellTextCase {
    TCellValue cell;
    TCellTarget::TKind target;
    const char *text;  // nullptr: the field goes by the display text
};

TCellValue Cell(TCellValue::TKind kind, double value, bool elapsed = false, bool date1904 = false)
{
    TCellValue cell;
    cell.Kind = kind;
    cell.Value = value;
    cell.Elapsed = elapsed;
    cell.Date1904 = date1904;
    return cell;
}

const CellTextCase kCellTextCases[] = {
    {Cell(kNumber, 1234.5678), TCellTarget::ctNumber, "1234.5678"},          // "#,##0.00" shows 1,234.57
    {Cell(kNumber, 1234567.891), TCellTarget::ctNumber, "1234567.891"},      // "0" shows 1234568
    {Cell(kNumber, 0.125), TCellTarget::ctNumber, "0.125"},                  // "0%" shows 13%
    {Cell(kNumber, 0.1 + 0.2), TCellTarget::ctNumber, "0.30000000000000004"},
    {Cell(kNumber, 1.5e-7), TCellTarget::ctNumber, "1.5e-07"},
    {Cell(kDate, 46125), TCellTarget::ctNumber, "46125"},                    // a date's day count
    {Cell(kNumber, 2024), TCellTarget::ctYear, "2024"},
    {Cell(kDate, 46125.75), TCellTarget::ctYear, "2026"},
    {Cell(kNumber, 46125), TCellTarget::ctDate, nullptr},                    // no date format: its text
    {Cell(kNumber, 0.5), TCellTarget::ctNone, nullptr},
    {Cell(kDate, 46125), TCellTarget::ctDate, "2026-04-13"},
    {Cell(kDate, 46125.75), TCellTarget::ctDate, "2026-04-13"},
    {Cell(kDate, 46125.75), TCellTarget::ctDateTime, "2026-04-13 18:00:00"},
    {Cell(kDate, 46125 + 0.5 / 86400), TCellTarget::ctDateTime, "2026-04-13 00:00:01"},  // rounded to the second
    {Cell(kDate, 46125 - 0.4 / 86400), TCellTarget::ctDateTime, "2026-04-13 00:00:00"},
    {Cell(kDate, 1), TCellTarget::ctDate, "1900-01-01"},                     // the 1900 count's first day
    {Cell(kDate, 59), TCellTarget::ctDate, "1900-02-28"},
    {Cell(kDate, 61), TCellTarget::ctDate, "1900-03-01"},
    {Cell(kDate, 0, false, true), TCellTarget::ctDate, "1904-01-01"},        // the 1904 system
    {Cell(kDate, 44663, false, true), TCellTarget::ctDate, "2026-04-13"},
    {Cell(kDate, 2958465), TCellTarget::ctDate, "9999-12-31"},
    {Cell(kDate, 0.6041666666666666), TCellTarget::ctTime, "14:30:00"},
    {Cell(kDate, 46125.6041666666666), TCellTarget::ctTime, "14:30:00"},     // the time of a date-time
    {Cell(kDate, 1.5, true), TCellTarget::ctTime, "36:00:00"},               // "[h]:mm" counts hours
    {Cell(kDate, 26.75, true), TCellTarget::ctTime, "642:00:00"},
    {Cell(kDate, -0.25, true), TCellTarget::ctTime, "-06:00:00"},
    {Cell(kDate, -1.75, true), TCellTarget::ctTime, "-42:00:00"},            // elapsed: the whole time
    {Cell(kDate, -0.25), TCellTarget::ctTime, "-06:00:00"},                  // "h:mm": minus the time of day
    {Cell(kDate, -1.75), TCellTarget::ctTime, "-18:00:00"},
    {Cell(kDate, -1), TCellTarget::ctTime, "00:00:00"},
    {Cell(kNumber, 1901), TCellTarget::ctYear, "1901"},                      // the years a YEAR column holds
    {Cell(kNumber, 2155), TCellTarget::ctYear, "2155"},
    {Cell(kDate, 1, false, true), TCellTarget::ctYear, "1904"},
};

TEST(CellValueTextTest, TheValueGivesTheTextTheColumnReads)
{
    for (const CellTextCase &c : kCellTextCases) {
        SCOPED_TRACE(testing::Message() << c.cell.Value << " into kind " << int(c.target));
        TCellTarget target;
        target.Kind = c.target;
        TCellValueText text;
        const bool byValue = WriteCellValueText(c.cell, target, text);
        EXPECT_EQ(byValue, c.text != nullptr);
        if (c.text) {
            EXPECT_EQ(text.View().toString().toStdString(), c.text);
        }
    }
}

// A column with fractional seconds keeps the cell's fraction: the time is rounded to the
// microsecond, then to the column's digits, halves away from zero; without digits, to the second.
TEST(CellValueTextTest, FractionalSecondsAreKeptToTheColumnsDigits)
{
    struct Case {
        double value;
        bool elapsed;
        TCellTarget::TKind target;
        int digits;
        const char *text;
    };
    const double day = 46125;  // 13 April 2026
    const double at153030250 = day + (15 * 3600 + 45 * 60 + 30.25) / 86400;
    const Case cases[] = {
        {at153030250, false, TCellTarget::ctDateTime, 3, "2026-04-13 15:45:30.250"},
        {at153030250, false, TCellTarget::ctDateTime, 6, "2026-04-13 15:45:30.250000"},
        {at153030250, false, TCellTarget::ctDateTime, 2, "2026-04-13 15:45:30.25"},
        {at153030250, false, TCellTarget::ctDateTime, 1, "2026-04-13 15:45:30.3"},  // a half goes up
        {at153030250, false, TCellTarget::ctDateTime, 0, "2026-04-13 15:45:30"},
        {day + 30.2495 / 86400, false, TCellTarget::ctDateTime, 3, "2026-04-13 00:00:30.250"},  // by the microsecond
        {day + 30.2494 / 86400, false, TCellTarget::ctDateTime, 3, "2026-04-13 00:00:30.249"},
        {day + 30.0000004 / 86400, false, TCellTarget::ctDateTime, 6, "2026-04-13 00:00:30.000000"},
        {day + 86399.9996 / 86400, false, TCellTarget::ctDateTime, 3, "2026-04-14 00:00:00.000"},  // into the next day
        {day + 86399.9994 / 86400, false, TCellTarget::ctDateTime, 3, "2026-04-13 23:59:59.999"},
        {day + 86399.6 / 86400, false, TCellTarget::ctDateTime, 0, "2026-04-14 00:00:00"},
        {at153030250, false, TCellTarget::ctDate, 3, "2026-04-13"},
        {at153030250, false, TCellTarget::ctTime, 3, "15:45:30.250"},
        {(2 * 60 + 5.5) / 86400, false, TCellTarget::ctTime, 3, "00:02:05.500"},  // "mm:ss.0"
        {1.5 + 0.125 / 86400, true, TCellTarget::ctTime, 3, "36:00:00.125"},
        {-(0.5 + 0.125 / 86400), false, TCellTarget::ctTime, 3, "-12:00:00.125"},
        {-(1.5 + 0.125 / 86400), true, TCellTarget::ctTime, 6, "-36:00:00.125000"},
        {0.75 + 0.0005 / 86400, false, TCellTarget::ctTime, 3, "18:00:00.001"},
        {0.75 - 0.0005 / 86400, false, TCellTarget::ctTime, 3, "18:00:00.000"},  // half a millisecond goes up
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << c.value << " to " << c.digits << " digits");
        TCellTarget target;
        target.Kind = c.target;
        target.FractionDigits = c.digits;
        TCellValueText text;
        ASSERT_TRUE(WriteCellValueText(Cell(kDate, c.value, c.elapsed), target, text));
        EXPECT_EQ(text.View().toString().toStdString(), c.text);
    }
    EXPECT_EQ(ColumnFractionDigits(QStringLiteral("datetime(3)")), 3);
    EXPECT_EQ(ColumnFractionDigits(QStringLiteral("TIMESTAMP( 6 )")), 6);
    EXPECT_EQ(ColumnFractionDigits(QStringLiteral("time(3)")), 3);
    EXPECT_EQ(ColumnFractionDigits(QStringLiteral("datetime")), 0);
    EXPECT_EQ(ColumnFractionDigits(QStringLiteral("time")), 0);
    EXPECT_EQ(ColumnFractionDigits(QStringLiteral("decimal(12,2)")), 0);
}

// Amounts of a few decimals take a quicker way to their text; it must be the general algorithm's text
// for every value, near the bounds of that way and where a value is not what its decimals say.
TEST(CellValueTextTest, TheShortestTextIsTheGeneralAlgorithmsForEveryValue)
{
    std::vector<double> values = {0.001, 0.0011, 0.000999, 0.01, 0.1, 0.5, 1.05, 12.5, 2.675, 1234.5678, 0.1 + 0.2,
                                  999999999.999999, 999999999.9999999, 1e9 - 0.5, 1e9, 123456789.123456, 0.123456,
                                  0.1234567, 5e-324, 1.7976931348623157e308, 100.0, 1e-3 - 1e-19};
    std::mt19937_64 random(20261214);
    for (int i = 0; i < 200000; ++i) {
        const int decimals = int(random() % 8);
        const double scale = std::pow(10.0, decimals);
        values.push_back(double(int64_t(random() % 2000000000000) - 1000000000000) / scale);
        values.push_back(std::ldexp(double(random() >> 11), int(random() % 80) - 70));
    }
    for (const double value : values) {
        for (const double signedValue : {value, -value}) {
            char expected[32];
            const std::to_chars_result result = std::to_chars(expected, expected + sizeof expected, signedValue);
            TCellValueText text;
            WriteShortestNumber(signedValue, text);
            ASSERT_EQ(text.View().toString().toStdString(), std::string(expected, result.ptr)) << signedValue;
        }
    }
}

// A DECIMAL or integer column gets its value rounded as it rounds the text itself, half away from
// zero on the decimal digits, so that loading it leaves the server nothing to note.
TEST(CellValueTextTest, ANumberColumnGetsTheValueRoundedToItsDecimals)
{
    struct Case {
        const char *type;
        double value;
        const char *text;
    };
    const Case cases[] = {
        {"decimal(12,2)", 1234.5678, "1234.57"},
        {"decimal(12,2)", 2.675, "2.68"},  // the double is below 2.675; its shortest text is not
        {"decimal(12,2)", 9.995, "10.00"},
        {"decimal(12,2)", -99.999, "-100.00"},
        {"decimal(12,2)", -0.125, "-0.13"},
        {"decimal(12,2)", -0.001, "0.00"},
        {"decimal(12,2)", 0.5, "0.5"},
        {"NUMERIC(18, 6)", 0.000123456, "0.000123"},
        {"decimal(10,2) unsigned", 0.125, "0.13"},
        {"decimal(10)", 12.5, "13"},
        {"decimal", -12.5, "-13"},
        {"dec(5,1)", 0.04, "0.0"},
        {"fixed(5,1)", 0.05, "0.1"},
        {"int(11)", 2.5, "3"},
        {"bigint unsigned", 1234567.891, "1234568"},
        {"tinyint", -0.4, "0"},
        {"double", 1234.5678, "1234.5678"},
        {"float", 0.125, "0.125"},
        // Plain digits, never an exponent, which the server would round with a note.
        {"decimal(12,2)", 1.5e-7, "0.00"},
        {"decimal(12,2)", -1.5e-7, "0.00"},
        {"decimal(12,3)", 5e-4, "0.001"},
        {"decimal(12,3)", -5e-4, "-0.001"},
        {"decimal(12,2)", 0.0049999999, "0.00"},
        {"decimal(18,6)", 1.23456789e-5, "0.000012"},
        {"decimal(30,10)", 1.5e-7, "0.00000015"},
        {"decimal(30,2)", 1e22 + 0.5, "10000000000000000000000"},
        {"decimal(30,2)", 1234567890123456.8, "1234567890123456.8"},
        {"decimal(30,2)", -2.5e20, "-250000000000000000000"},
        {"decimal(65,2)", 1e300, "1e+300"},  // past any DECIMAL: the server refuses it either way
        {"decimal(12,2)", 0.30000000000000004, "0.30"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.value);
        TCellTarget target;
        target.Kind = TCellTarget::ctNumber;
        target.Decimals = ColumnDecimals(QLatin1String(c.type));
        TCellValueText text;
        ASSERT_TRUE(WriteCellValueText(Cell(kNumber, c.value), target, text));
        EXPECT_EQ(text.View().toString().toStdString(), c.text);
    }
    EXPECT_EQ(ColumnDecimals(QStringLiteral("varchar(20)")), -1);
    EXPECT_EQ(ColumnDecimals(QStringLiteral("decimalx(10,2)")), -1);
    EXPECT_EQ(ColumnDecimals(QStringLiteral("integer")), 0);
}

TEST(CellValueTextTest, AMarkedFieldGetsTheValueBehindTheMark)
{
    TCellTarget target;
    target.Kind = TCellTarget::ctDate;
    target.Marked = true;
    TCellValueText text;
    ASSERT_TRUE(WriteCellValueText(Cell(kDate, 46125), target, text));
    EXPECT_EQ(text.View().toString(), QLatin1Char(kValueMark) + QStringLiteral("2026-04-13"));
}

TEST(CellValueTextTest, ADayCountThatNamesNoDayIsRefusedWithItsReason)
{
    const std::tuple<TCellValue, TCellTarget::TKind, const char *> cases[] = {
        {Cell(kDate, 60), TCellTarget::ctDate, "The date cell 60 is 29 February 1900, a day that spreadsheets count but no calendar has"},
        {Cell(kDate, 60.25), TCellTarget::ctDateTime, "The date cell 60.25 is 29 February 1900, a day that spreadsheets count but no calendar has"},
        {Cell(kDate, 0.5), TCellTarget::ctDate, "The date cell 0.5 holds a time without a date, which a DATE column can not take"},
        {Cell(kDate, 0), TCellTarget::ctDateTime, "The date cell 0 holds a time without a date, which a DATETIME column can not take"},
        {Cell(kDate, -3), TCellTarget::ctDate, "The date cell -3 names no day from the year 1 to 9999"},
        {Cell(kDate, 2958466), TCellTarget::ctDate, "The date cell 2958466 names no day from the year 1 to 9999"},
        // The 1904 system starts on 1 January 1904: a negative count is no day of 1903, as in the 1900 system.
        {Cell(kDate, -1, false, true), TCellTarget::ctDate, "The date cell -1 names no day from the year 1 to 9999"},
        {Cell(kDate, -0.5, false, true), TCellTarget::ctDateTime, "The date cell -0.5 names no day from the year 1 to 9999"},
        {Cell(kDate, -1, false, true), TCellTarget::ctYear, "The date cell -1 names no day from the year 1 to 9999"},
        // A YEAR column would round a fraction and read small numbers as two-digit years.
        {Cell(kNumber, 2024.6), TCellTarget::ctYear, "The number cell 2024.6 is not a year from 1901 to 2155, which a YEAR column takes"},
        {Cell(kNumber, 26), TCellTarget::ctYear, "The number cell 26 is not a year from 1901 to 2155, which a YEAR column takes"},
        {Cell(kNumber, 0.5), TCellTarget::ctYear, "The number cell 0.5 is not a year from 1901 to 2155, which a YEAR column takes"},
        {Cell(kNumber, 0), TCellTarget::ctYear, "The number cell 0 is not a year from 1901 to 2155, which a YEAR column takes"},
        {Cell(kNumber, 1900), TCellTarget::ctYear, "The number cell 1900 is not a year from 1901 to 2155, which a YEAR column takes"},
        {Cell(kNumber, 2156), TCellTarget::ctYear, "The number cell 2156 is not a year from 1901 to 2155, which a YEAR column takes"},
        {Cell(kNumber, -2024), TCellTarget::ctYear, "The number cell -2024 is not a year from 1901 to 2155, which a YEAR column takes"},
    };
    for (const auto &[cell, kind, message] : cases) {
        TCellTarget target;
        target.Kind = kind;
        TCellValueText text;
        try {
            WriteCellValueText(cell, target, text);
            ADD_FAILURE() << cell.Value << " was taken as " << text.View().toString().toStdString();
        } catch (const EConvertError &error) {
            EXPECT_EQ(error.Message().toStdString(), message);
        }
    }
}

}  // namespace
