/*
 * Compares the quick routes from a double to its decimal digits with the general conversion, which
 * rounds to 15 significant digits. ExpectSameDecimal runs a value through XLSDecimalOf and
 * XLSDecimalBySignificantDigits and compares sign, digits and exponent as one text. It is fed
 * first with hand-picked edge values, then with random ones. The last test goes through
 * TExcelMask::Format, where a wrong digit would reach the display.
 */
#include "spreadsheet/cells/XLSMask.h"
#include "spreadsheet/cells/XLSNumberText.h"

#include "frame/base/UFormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

// Digits is cut by Count, so no terminator is needed. The comparison is strict: two results of
// equal value still differ if one keeps a trailing zero, and the sign is written for zero too, so
// both routes must treat -0.0 alike.
std::string DecimalText(const TXLSDecimal &d)
{
    return std::string(d.Negative ? "-" : "+") + "0." + std::string(d.Digits, size_t(d.Count)) + "e" + std::to_string(d.Exponent);
}

// Whole numbers and cents take a shortcut to their digits; it must give what the general
// conversion (rounding to 15 significant digits) gives.
void ExpectSameDecimal(double value)
{
    EXPECT_EQ(DecimalText(XLSDecimalOf(value)), DecimalText(XLSDecimalBySignificantDigits(value))) << "value " << value;
}

TEST(DecimalOfNumber, ShortcutsAgreeWithTheGeneralConversionOnTrickyValues)
{
    // 1.005 times 100 falls just below 100.5 in binary, so code that took it for whole cents would
    // lose its last digit. 999999999999999 is the largest whole number of 15 digits; 1e15 + 2
    // needs 16 and has to be rounded. 9007199254740993 has no double of its own and arrives as
    // 9007199254740992.
    const double cases[] = {
        0, -0.0, 1, -1, 7, 10, 100, 120, 1000000, -987654321, 40000, 45000.5,
        // cents, with halves that round either way in binary
        0.01, -0.01, 0.1, 0.05, 0.5, 1.5, -2.5, 1.005, 2.675, 1.25, 1234.5, 1234.56, -1234.56, 89999.99,
        0.1 + 0.2, 1.0 / 3, 2.0 / 3, -0.125, 0.125, 0.015, 0.005, 0.995, 99.995,
        // the edges of the shortcuts
        999999999999999, 1e15 - 1, 1e15, 1e15 + 2, -999999999999999, 9007199254740992, 9007199254740993.0,
        9999999999999.99, 9999999999999.999, 1e13, 1e13 - 0.01, 1e13 + 0.01, 123456789012.34, 1234567890123.45,
        // huge and tiny exponents
        1e20, 1e21, -1e21, 1.5e300, std::numeric_limits<double>::max(), 1e-5, 1.5e-6, 1e-300,
        std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(), 0.0001, 0.00015,
        // date serials with and without time
        45000, 45000.25, 45000.999988426, 2958465.9999999, -693593,
    };
    for (double value : cases) ExpectSameDecimal(value);
}

TEST(DecimalOfNumber, ShortcutsAgreeWithTheGeneralConversionOnManyValues)
{
    // The fixed seed makes a failure repeatable with the same standard library; the distributions,
    // unlike the engine, may give other values elsewhere.
    std::mt19937_64 random(20260412);
    std::uniform_int_distribution<int64_t> whole(-999999999999999, 999999999999999);
    std::uniform_int_distribution<int64_t> small(-100000, 100000);
    std::uniform_real_distribution<double> real(-1e6, 1e6);
    std::uniform_int_distribution<int> exponent(-20, 20);
    for (int i = 0; i < 20000; ++i) {
        // Whole numbers and cents are mixed with thousandths, which mostly do not fit into cents,
        // and with arbitrary fractions, so values on both sides of the shortcuts' limits come up
        // in each round.
        ExpectSameDecimal(double(whole(random)));
        ExpectSameDecimal(double(small(random)) / 100);
        ExpectSameDecimal(double(whole(random)) / 100);
        ExpectSameDecimal(double(small(random)) / 1000);
        ExpectSameDecimal(real(random));
        // Scaling by 1e-20 to 1e20 covers exponents that the ranges above never reach.
        ExpectSameDecimal(real(random) * std::pow(10.0, exponent(random)));
    }
}

// The display texts of the common formats for values the shortcuts take, next to values they
// leave to the general conversion.
TEST(DecimalOfNumber, DisplayTextsThroughTheShortcuts)
{
    struct Case {
        const char *format;
        double value;
        const char *text;
    };
    // Percent scales before it rounds: 0.005 is 0.5 percent and shows "1%" under "0%". Halves go
    // away from zero on both sides, so 2.5 gives "3" and -2.5 gives "-3".
    const Case cases[] = {
        {"General", 1234567, "1234567"},
        {"General", -40000, "-40000"},
        {"General", 999999999999999, "999999999999999"},
        {"General", 1e15, "1E15"},
        {"General", 12.5, "12.5"},
        {"General", -0.05, "-0.05"},
        {"General", 0.1 + 0.2, "0.3"},
        {"General", 1e-6, "1E-6"},
        {"#,##0.00", 1234.5, "1,234.50"},
        {"#,##0.00", -89999.99, "-89,999.99"},
        {"#,##0.00", 1.005, "1.01"},
        {"#,##0.00", 2.675, "2.68"},
        {"#,##0.00", 0.005, "0.01"},
        {"#,##0.00", 9999999999999.99, "9,999,999,999,999.99"},
        {"#,##0", 2.5, "3"},
        {"#,##0", -2.5, "-3"},
        {"0", 1e20, "100000000000000000000"},
        {"0.0%", 0.25, "25.0%"},
        {"0%", 0.005, "1%"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.00E+00", 0.01, "1.00E-02"},
        {"0.00;[Red]-0.00;\"zero\";\"text \"@", -12.5, "-12.50"},
        {"0.00;[Red]-0.00;\"zero\";\"text \"@", 0, "zero"},
        {"yyyy-mm-dd", 40000, "2009-07-06"},
        {"yyyy-mm-dd hh:mm", 45000.5, "2023-03-15 12:00"},
        {"# ?/?", 1.5, "1 1/2"},
    };
    const TFormatSettings en = TFormatSettings::EnglishUS();
    for (const Case &c : cases)
        EXPECT_EQ(TExcelMask(QString::fromUtf8(c.format)).Format(c.value, en), QString::fromUtf8(c.text))
            << "format " << c.format << " value " << c.value;
}

}  // namespace
