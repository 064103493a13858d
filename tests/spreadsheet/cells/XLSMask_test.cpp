/*
 * Turns spreadsheet format strings and doubles into display text and compares the result with
 * exact English and German strings. Most tests hold a table of rows and hand it to CheckCases,
 * which parses each format into a TExcelMask and calls Format once per locale. The date tests also
 * call XLSFormatSheetSerial, which follows the sheet's calendar, and XLSFormatDateTime, which
 * follows the platform's, so the two can be told apart on early serials. XLSGeneralNumberText is
 * checked directly, as it gives the text for numbers without a usable format. The tests share no
 * state, so they can run in any order.
 */
#include "spreadsheet/cells/XLSMask.h"
#include "spreadsheet/cells/XLSNumberText.h"

#include "frame/base/UFormatSettings.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The strings are read as UTF-8, so a format or an expected text may hold "€" or "ä". For a date
// format the value is the serial as the workbook stores it, counted in that workbook's own date
// system.
struct MaskCase {
    const char *format;
    double value;
    const char *english;  // en-US settings
    const char *german;   // de-DE settings; nullptr: not checked
};

// Mismatches are reported with EXPECT, so one wrong row does not hide those after it. The date
// system applies to the whole table; 1904 rows therefore need a call of their own.
void CheckCases(const MaskCase *cases, size_t count, bool date1904 = false)
{
    const TFormatSettings en = TFormatSettings::EnglishUS();
    const TFormatSettings de = TFormatSettings::GermanDE();
    for (size_t i = 0; i < count; ++i) {
        const MaskCase &c = cases[i];
        // The mask is parsed once and formatted under both locales. The settings reach Format but
        // not the constructor, so a mask that kept locale text from the first call would fail the
        // second.
        const TExcelMask mask(QString::fromUtf8(c.format));
        EXPECT_EQ(mask.Format(c.value, en, date1904), QString::fromUtf8(c.english))
            << "format " << c.format << " value " << c.value << " (en-US)";
        if (c.german) {
            EXPECT_EQ(mask.Format(c.value, de, date1904), QString::fromUtf8(c.german))
                << "format " << c.format << " value " << c.value << " (de-DE)";
        }
    }
}

// Rounding works on the decimal digits, halves away from zero: 2.675 is stored slightly below that
// value yet gives "2.68", and -0.125 gives "-0.13". Commas after the last digit placeholder divide
// by a thousand each, so 7654321 under "0.0,," is 7.654321 and shows "7.7". With a negative
// section the number loses its minus and the section's literals carry it, as in "(2.00)"; with a
// single section the minus goes before the literals, as in "-$5". An "@" section takes only text,
// so -1.5 under "0.00;@" still uses the first one.
TEST(ExcelMask, NumberSections)
{
    const MaskCase cases[] = {
        {"#,##0.00", 1234.5, "1,234.50", "1.234,50"},
        {"#,##0.00", -1234.5, "-1,234.50", "-1.234,50"},
        {"#,##0", 1234567, "1,234,567", "1.234.567"},
        {"0.0%", 0.125, "12.5%", "12,5%"},
        {"0%", 0.5, "50%", "50%"},
        {"#,##0,", 7654321, "7,654", "7.654"},
        {"0.0,,", 7654321, "7.7", "7,7"},
        {"0.00;[Red](0.00)", -2, "(2.00)", "(2,00)"},
        {"0.00;[Red](0.00)", 2, "2.00", "2,00"},
        {"0;-0;\"zero\"", 0, "zero", "zero"},
        {"00000", 42, "00042", "00042"},
        {"#", 0, "0", "0"},
        {"0.00", 2.675, "2.68", "2,68"},
        {"0.00", 1.005, "1.01", "1,01"},
        {"0.00", -0.125, "-0.13", "-0,13"},
        {"0", 0.5, "1", "1"},
        {"0", 2.5, "3", "3"},
        {"0", 1e20, "100000000000000000000", "100000000000000000000"},
        {"0.000", 0.1, "0.100", "0,100"},
        {"#,##0.00 \"kg\"", 12.3, "12.30 kg", "12,30 kg"},
        {"\\$#,##0.00", 5, "$5.00", "$5,00"},
        {"\"$\"#,##0", -5, "-$5", "-$5"},
        {"0.##", -0.5, "-0.5", "-0,5"},
        {"0.0#", 1.25, "1.25", "1,25"},
        {"0.0#", 1.5, "1.5", "1,5"},
        {"#.##", 3, "3.", "3,"},
        {"m/d/yyyy;@", 45000, "3/15/2023", "3.15.2023"},
        {"0.00;@", -1.5, "-1.50", "-1,50"},
        {"[$€-407] #,##0.00", 5, "€ 5.00", "€ 5,00"},
        {"#,##0.00 [$€-407]", 1234.5, "1,234.50 €", "1.234,50 €"},
        {"[$USD] 0", 7, "USD 7", "USD 7"},
        {"_(#,##0_);(#,##0)", 1234, " 1,234 ", " 1.234 "},
        {"_(#,##0_);(#,##0)", -1234, "(1,234)", "(1.234)"},
        {"(000) 000-0000", 5551234567, "(555) 123-4567", "(555) 123-4567"},
        {"0.00_);(0.00);0.00", 0, "0.00", "0,00"},
        {"#,##0.00;-#,##0.00;\"-\"", 0, "-", "-"},
        {"_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"??_);_(@_)", 1234.5, " $ 1,234.50 ", " $ 1.234,50 "},
        {"_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"??_);_(@_)", -1234.5, " $ (1,234.50)", " $ (1.234,50)"},
        {"_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"??_);_(@_)", 0, " $ -   ", " $ -   "},
        {"General", 0.1, "0.1", "0,1"},
        {"General", 1e21, "1E21", "1E21"},
        {"general \"units\"", 3, "3 units", "3 units"},
        {"@", 12.5, "12.5", "12,5"},
        {"0.00E+00", 12345, "1.23E+04", "1,23E+04"},
        {"0.00E+00", 0.00012345, "1.23E-04", "1,23E-04"},
        {"##0.0E+0", 12345, "12.3E+3", "12,3E+3"},
        {"0.0E+00", 9.96, "1.0E+01", "1,0E+01"},
    };
    CheckCases(cases, std::size(cases));
}

TEST(ExcelMask, ExponentsShowEveryDigitTheyHave)
{
    // At least as many exponent digits as placeholders, and never fewer than the exponent has.
    const MaskCase cases[] = {
        {"0.00000000E+00", 1.2345678e142, "1.23456780E+142", "1,23456780E+142"},
        {"0.0E+0", 2.5e100, "2.5E+100", "2,5E+100"},
        {"0.00E+00", 1.5e-120, "1.50E-120", "1,50E-120"},
        {"0.00E+00", 1e300, "1.00E+300", "1,00E+300"},
        {"0.0E+000", 2.5e7, "2.5E+007", "2,5E+007"},
        {"0.0E+0", 2.5e7, "2.5E+7", "2,5E+7"},
        {"0.0E-00", 2.5e-7, "2.5E-07", "2,5E-07"},
        {"0.0E-0", 2.5e12, "2.5E12", "2,5E12"},
        {"##0.0E+0", 1.5e-200, "15.0E-201", "15,0E-201"},
        {"0.00E+00 \"m\"", 4.5e123, "4.50E+123 m", "4,50E+123 m"},
        {"0.00E+00;(0.00E+00)", -6e-101, "(6.00E-101)", "(6,00E-101)"},
    };
    CheckCases(cases, std::size(cases));
}

// The value keeps its minus when it falls back, so -5 under "0;" is "-5". A section with only a
// colour is a third case: -2.5 under "0;[Red];0" shows its general text "-2.5", not the "-3" that
// the positive section would round to. When no section has content, as in ";;", general text is
// used as well.
TEST(ExcelMask, EmptySectionsLeaveTheValueToThePositiveOne)
{
    // Nothing between two ";" is no section: the value renders through the positive one, since an
    // import must not lose a number to its display. A present section, even an empty text, holds.
    const MaskCase cases[] = {
        {"0;-0;;@", 0, "0", "0"},
        {"0;-0;;@", -3, "-3", "-3"},
        {"0;", -5, "-5", "-5"},
        {"0;", 5, "5", "5"},
        {"0;;", -5, "-5", "-5"},
        {"0;;", 0, "0", "0"},
        {"0.00;;\\z", 0, "z", "z"},
        {"#,##0;;", -1234, "-1,234", "-1.234"},
        {";;", 7, "7", "7"},
        {";-0", -7, "-7", "-7"},
        {"0;-0;\"\"", 0, "", ""},
        {"0;[Red];0", -2.5, "-2.5", "-2,5"},
        {"dd/mm/yyyy;;", 45000, "15/03/2023", "15.03.2023"},
    };
    CheckCases(cases, std::size(cases));
}

// "m" means minutes beside hours or seconds and months elsewhere. Times are rounded to the
// smallest second shown and then cut, not rounded, to minutes: 1.999 days are 172713.6 seconds, or
// 47 hours, 58 minutes and 34 seconds, so "[h]:mm" gives "47:58", while 0.999999 under "[h]:mm:ss"
// carries to "24:00:00". Month names follow the settings and not a tag such as [$-409]; the case
// and length of the AM/PM mark follow the format. A serial too large for a date, such as 1e10,
// shows as a plain number.
TEST(ExcelMask, DateAndTimeSections)
{
    // 45000 is 15 March 2023, a Wednesday.
    const MaskCase cases[] = {
        {"dd/mm/yyyy", 45000, "15/03/2023", "15.03.2023"},
        {"dd.mm.yyyy", 45000, "15.03.2023", "15.03.2023"},
        {"[$-409]mmm d, yyyy", 45000, "Mar 15, 2023", "Mär 15, 2023"},
        {"[$-F400]h:mm:ss AM/PM", 0.25, "6:00:00 AM", "6:00:00 AM"},
        {"d-mmm-yy", 45000, "15-Mar-23", "15-Mär-23"},
        {"dddd, mmmm d, yyyy", 45000, "Wednesday, March 15, 2023", "Mittwoch, März 15, 2023"},
        {"ddd mmmmm", 45000, "Wed M", nullptr},
        {"yyyy-mm-dd hh:mm:ss", 45000.5, "2023-03-15 12:00:00", "2023-03-15 12:00:00"},
        {"h:mm AM/PM", 45000 + 13.0 / 24 + 5.0 / 1440, "1:05 PM", "1:05 PM"},
        {"h:mm AM/PM", 30.0 / 1440, "12:30 AM", "12:30 AM"},
        {"hh:mm am/pm", 0.5, "12:00 pm", "12:00 pm"},
        {"h:mm a/p", 0.75, "6:00 p", "6:00 p"},
        {"h:mm", 0.75, "18:00", "18:00"},
        {"[h]:mm:ss", 1.5, "36:00:00", "36:00:00"},
        {"[h]:mm", 1.999, "47:58", "47:58"},
        {"[hh]:mm", 0.9999, "23:59", "23:59"},
        {"[h]:mm:ss", 0.999999, "24:00:00", "24:00:00"},
        {"[mm]:ss", 1.0 / 24, "60:00", "60:00"},
        {"[ss]", 1.0 / 1440, "60", "60"},
        {"mm:ss", 1.0 / 1440 + 5.0 / 86400, "01:05", "01:05"},
        {"mm:ss.0", 1.25 / 86400, "00:01.3", "00:01,3"},
        {"h:mm:ss.000", 0.5 + 0.125 / 86400, "12:00:00.125", "12:00:00,125"},
        {"h:mm:ss", 0.5 + 0.9996 / 86400, "12:00:01", "12:00:01"},
        {"[Red]dd/mm/yyyy", 45000, "15/03/2023", "15.03.2023"},
        {"yyyy", 1e10, "10000000000", "10000000000"},
    };
    CheckCases(cases, std::size(cases));
}

// Weekdays run on through the extra day, so serial 60 is a Wednesday, 61 a Thursday, and serial 1
// comes out as a Sunday. Rounding has to happen before the day is chosen: 60.99999999 is less than
// a millisecond short of midnight and must show 1 March, not 29 February. Negative serials are not
// shifted, so -1 is 29 December 1899, and elapsed hours ignore the calendar: 2.5 days are "60:00".
TEST(ExcelMask, DatesBeforeMarch1900CountTheLeapDayThatNeverWas)
{
    // The 1900 date system counts a 29 February 1900: serials below 61 are a day later than the
    // platform's calendar, serial 0 and bare times are day 0 of January 1900.
    const MaskCase cases[] = {
        {"dd/mm/yyyy", 1, "01/01/1900", "01.01.1900"},
        {"dd/mm/yyyy", 31, "31/01/1900", "31.01.1900"},
        {"dd/mm/yyyy", 32, "01/02/1900", "01.02.1900"},
        {"dd/mm/yyyy", 45, "14/02/1900", "14.02.1900"},
        {"dd/mm/yyyy", 59, "28/02/1900", "28.02.1900"},
        {"dd/mm/yyyy", 60, "29/02/1900", "29.02.1900"},
        {"dd/mm/yyyy", 61, "01/03/1900", "01.03.1900"},
        {"dd/mm/yyyy", 0, "00/01/1900", "00.01.1900"},
        {"dd/mm/yyyy hh:mm:ss", 2.26, "02/01/1900 06:14:24", "02.01.1900 06:14:24"},
        {"dd/mm/yyyy hh:mm", 0.5, "00/01/1900 12:00", "00.01.1900 12:00"},
        {"d-mmm-yy", 60, "29-Feb-00", "29-Feb-00"},
        {"dddd d mmmm yyyy", 1, "Sunday 1 January 1900", "Sonntag 1 Januar 1900"},
        {"dddd", 60, "Wednesday", "Mittwoch"},
        {"dddd", 61, "Thursday", "Donnerstag"},
        {"yyyy-mm-dd", 60.99999999, "1900-03-01", "1900-03-01"},
        {"yyyy-mm-dd", 45000, "2023-03-15", "2023-03-15"},
        {"yyyy-mm-dd", -1, "1899-12-29", "1899-12-29"},
        {"[h]:mm", 2.5, "60:00", "60:00"},
    };
    CheckCases(cases, std::size(cases));
}

// Here the patterns are the platform's own: "ddddd" is the locale's short date, "tt" its long time
// and "c" the two together. Day 0 and 29 February 1900 do not exist in the platform's calendar, so
// texts such as "1/0/1900" cannot come from a plain date conversion.
TEST(ExcelMask, LocaleDateTextsOfEarlySerials)
{
    // The texts of the built-in date and time ids follow the same calendar.
    const TFormatSettings en = TFormatSettings::EnglishUS();
    const TFormatSettings de = TFormatSettings::GermanDE();
    struct Case {
        const char *pattern;
        double serial;
        // Switches off the shift for serials below 61. The serial must already include
        // XLS1904Offset, unlike the value given to TExcelMask::Format, which is the workbook's own
        // serial.
        bool date1904;
        const char *english;
        const char *german;
    };
    // In the "c" row, 2.26 is day 2 plus 0.26 of a day, which is 22464 seconds or 6:14:24. In the
    // last 1904 row, day 59 counted from 1 January as day 0 is 29 February, a real date in 1904.
    const Case cases[] = {
        {"ddddd", 1, false, "1/1/1900", "01.01.1900"},
        {"ddddd", 45, false, "2/14/1900", "14.02.1900"},
        {"ddddd", 60, false, "2/29/1900", "29.02.1900"},
        {"ddddd", 61, false, "3/1/1900", "01.03.1900"},
        {"ddddd", 0, false, "1/0/1900", "00.01.1900"},
        {"c", 2.26, false, "1/2/1900 6:14:24 AM", "02.01.1900 06:14:24"},
        {"tt", 0.75, false, "6:00:00 PM", "18:00:00"},
        {"ddddd", 45000, false, "3/15/2023", "15.03.2023"},
        // A 1904 workbook's day 0 is 1 January 1904; its serials never shift.
        {"ddddd", XLS1904Offset, true, "1/1/1904", "01.01.1904"},
        {"ddddd", XLS1904Offset + 59, true, "2/29/1904", "29.02.1904"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(XLSFormatSheetSerial(QString::fromLatin1(c.pattern), c.serial, c.date1904, en), QString::fromLatin1(c.english))
            << c.pattern << " " << c.serial;
        EXPECT_EQ(XLSFormatSheetSerial(QString::fromLatin1(c.pattern), c.serial, c.date1904, de), QString::fromLatin1(c.german))
            << c.pattern << " " << c.serial;
    }
}

// 15 March 2023 is serial 43538 here and 45000 in the 1900 system, 1462 days apart. Adding that
// distance to an elapsed time would turn 1.5 days into "35124:00" instead of "36:00".
TEST(ExcelMask, DatesOfThe1904DateSystem)
{
    // Serial 0 of a 1904 workbook is 1 January 1904; elapsed times do not move.
    const MaskCase cases[] = {
        {"yyyy-mm-dd", 0, "1904-01-01", nullptr},
        {"yyyy-mm-dd", 43538, "2023-03-15", nullptr},
        {"[h]:mm", 1.5, "36:00", nullptr},
    };
    CheckCases(cases, std::size(cases), true);
}

TEST(ExcelMask, ConditionalSections)
{
    const MaskCase cases[] = {
        {"[>999999]#,,\"M\";[>999]#,\"K\";#", 2500000, "3M", "3M"},
        {"[>999999]#,,\"M\";[>999]#,\"K\";#", 25000, "25K", "25K"},
        {"[>999999]#,,\"M\";[>999]#,\"K\";#", 250, "250", "250"},
        {"[>999999]#,,\"M\";[>999]#,\"K\";#", -250, "-250", "-250"},
        {"[=0]?;[hh]:mm", 0.5, "12:00", "12:00"},
        {"[=0]?;[hh]:mm", 1.25, "30:00", "30:00"},
        {"[<0]\"\";0%", -0.5, "", ""},
        {"[<0]\"\";0%", 0.25, "25%", "25%"},
        {"[Red][<=100]0;[Blue][>100]0", 150, "150", "150"},
        {"[<=100]0;[>1000]0", 500, "500", "500"},  // no section takes it: general text
    };
    CheckCases(cases, std::size(cases));
}

// The fraction is the nearest one whose denominator fits its placeholders: 0.14159 with two digits
// becomes 14/99. When it rounds to a whole, it carries: 2.96 is nearer to 3 than to 2 8/9. A
// vanished fraction leaves spaces of the same width, so 3 is followed by four, one for the literal
// space and three for "?/?". Without a whole-number placeholder all goes into the numerator, as in
// "3/2", and a fixed denominator is not reduced, as in "25/100".
TEST(ExcelMask, Fractions)
{
    const MaskCase cases[] = {
        {"# ?/?", 1.5, "1 1/2", nullptr},
        {"# ?/?", 0.5, " 1/2", nullptr},
        {"# ?/?", 3, "3    ", nullptr},
        {"# ?/?", 0, "0    ", nullptr},
        {"# ?/?", -2.25, "-2 1/4", nullptr},
        {"# ?\?/?\?", 3.14159, "3 14/99", nullptr},
        {"# ?\?/?\?", 0.3333333, "  1/3 ", nullptr},
        {"?/?", 1.5, "3/2", nullptr},
        {"# ?\?/100", 0.25, " 25/100", nullptr},
        {"# ?/?", 2.96, "3    ", nullptr},
        // Past 2^53 a double has no fraction and its whole part outgrows 64 bits: shown as "0" shows it.
        {"# ?/?", 1e20, "100000000000000000000", nullptr},
        {"# ?/?", -3e19, "-30000000000000000000", nullptr},
        {"# ?/?", 9.3e18, "9300000000000000000", nullptr},
        {"# ?\?/?\?", 9007199254740992.0, "9007199254740990", nullptr},  // 2^53, to 15 digits as "0" shows it
        {"?/?", -1e20, "-100000000000000000000", nullptr},
        {"# ?/?", 4503599627370495.5, "4503599627370495 1/2", nullptr},  // below 2^53: a fraction still
        // A negative section's literals carry the sign on both sides of 2^53.
        {"# ?/?;(# ?/?)", -0.5, "( 1/2)", nullptr},
        {"# ?/?;(# ?/?)", -4503599627370495.5, "(4503599627370495 1/2)", nullptr},
        {"# ?/?;(# ?/?)", -9007199254740992.0, "(9007199254740990)", nullptr},
        {"# ?/?;(# ?/?)", -1e20, "(100000000000000000000)", nullptr},
        {"?/?;(?/?)", -1e20, "(100000000000000000000)", nullptr},
        // From 2^53 on the literals before the first placeholder and after the fraction stay where
        // they stand; the fraction and the literal that parts it from the whole number go.
        {"# ?/?\" kg\"", 2.5, "2 1/2 kg", nullptr},
        {"# ?/?\" kg\"", 1e20, "100000000000000000000 kg", nullptr},
        {"[$\u20ac-407]# ?/?", 2.5, "\u20ac2 1/2", nullptr},
        {"[$\u20ac-407]# ?/?", 1e20, "\u20ac100000000000000000000", nullptr},
        {"\"$\"# ?/?", -1e20, "-$100000000000000000000", nullptr},
        {"\"$\"# ?/?;\"$\"(# ?/?)", -1e20, "$(100000000000000000000)", nullptr},
        {"#\" and \"?/?", 1e20, "100000000000000000000", nullptr},
        {"# ?\?/100\" pts\"", -9007199254740992.0, "-9007199254740990 pts", nullptr},
    };
    CheckCases(cases, std::size(cases));
}

// Infinity and NaN have no digits or date to fill a section with, so the format is passed over,
// and the minus of "-INF" comes from the general text. NaN compares false with every number, so a
// choice by sign could not place it either.
TEST(ExcelMask, NonFiniteValuesRenderAsGeneralText)
{
    const TFormatSettings en = TFormatSettings::EnglishUS();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(TExcelMask(u"0.00").Format(inf, en), QStringLiteral("INF"));
    EXPECT_EQ(TExcelMask(u"dd/mm/yyyy").Format(-inf, en), QStringLiteral("-INF"));
    EXPECT_EQ(TExcelMask(u"0.00;(0.00)").Format(std::numeric_limits<double>::quiet_NaN(), en), QStringLiteral("NAN"));
}

TEST(ExcelMask, LongFormatsAreNotCut)
{
    const TFormatSettings en = TFormatSettings::EnglishUS();
    // 300 characters are more than a byte-sized length can count, and the result has to hold all
    // of them after the "7".
    const QString literal(300, QLatin1Char('x'));
    const TExcelMask mask(QStringLiteral("0\"") + literal + QStringLiteral("\""));
    EXPECT_EQ(mask.Format(7, en), QStringLiteral("7") + literal);
}

// The colour is chosen by the same positive, negative and zero order as the text, so text and
// colour of a cell come from the same section.
TEST(ExcelMask, SectionColours)
{
    const TExcelMask mask(u"[Blue]0;[Red]-0;[Green]0");
    // Colours are packed with red in the high byte and blue in the low one: blue is 0x0000FF and
    // red 0xFF0000.
    EXPECT_EQ(mask.ColourFor(1), 0x0000FFu);
    EXPECT_EQ(mask.ColourFor(-1), 0xFF0000u);
    EXPECT_EQ(mask.ColourFor(0), 0x00FF00u);
}

// Rounding to 15 digits hides binary noise: 0.1 + 0.2 is stored as 0.30000000000000004 and shows
// "0.3". Negative zero loses its sign.
TEST(GeneralNumberText, FifteenSignificantDigits)
{
    const TFormatSettings en = TFormatSettings::EnglishUS();
    const TFormatSettings de = TFormatSettings::GermanDE();
    struct Case {
        double value;
        const char *english;
        const char *german;
    };
    // Plain notation ends where 15 whole digits end: 123456789012345 is written out, while 1e15
    // becomes "1E15". On the small side 0.00001 is still plain and 0.000001 turns into "1E-6". The
    // exponent has neither a plus nor leading zeros, unlike that of an "E+00" format.
    const Case cases[] = {
        {0, "0", "0"},
        {-0.0, "0", "0"},
        {0.1, "0.1", "0,1"},
        {0.1 + 0.2, "0.3", "0,3"},
        {-2.5, "-2.5", "-2,5"},
        {1.0 / 3, "0.333333333333333", "0,333333333333333"},
        {123456789012345, "123456789012345", "123456789012345"},
        {1234567890123456, "1.23456789012346E15", "1,23456789012346E15"},
        {1e15, "1E15", "1E15"},
        {1e20, "1E20", "1E20"},
        {0.00001, "0.00001", "0,00001"},
        {0.000012, "0.000012", "0,000012"},
        {0.000001, "1E-6", "1E-6"},
        {-1.5e-10, "-1.5E-10", "-1,5E-10"},
        {45000.5, "45000.5", "45000,5"},
        {std::numeric_limits<double>::infinity(), "INF", "INF"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(XLSGeneralNumberText(c.value, en), QString::fromLatin1(c.english)) << c.value;
        EXPECT_EQ(XLSGeneralNumberText(c.value, de), QString::fromLatin1(c.german)) << c.value;
    }
}

// No early-1900 shift applies here: serial 1 is 31 December 1899, while XLSFormatSheetSerial gives
// 1 January 1900 for it. Sheet values below 61 would be a day off if they were sent through this
// function.
TEST(PlatformDateText, LocalePatterns)
{
    const TFormatSettings en = TFormatSettings::EnglishUS();
    const TFormatSettings de = TFormatSettings::GermanDE();
    struct Case {
        const char *pattern;
        double serial;
        const char *english;
        const char *german;
    };
    // "c" drops the time at midnight, so 45000 gives only the date, while "tt" still writes
    // "12:00:00 AM". Minutes are "nn" in these patterns, not the "mm" of a sheet format.
    const Case cases[] = {
        {"ddddd", 45000, "3/15/2023", "15.03.2023"},
        {"tt", 45000.5, "12:00:00 PM", "12:00:00"},
        {"tt", 45000, "12:00:00 AM", "00:00:00"},
        {"tt", 45000 + 13.5 / 24, "1:30:00 PM", "13:30:00"},
        {"c", 45000, "3/15/2023", "15.03.2023"},
        {"c", 45000.25, "3/15/2023 6:00:00 AM", "15.03.2023 06:00:00"},
        {"dd/mm/yyyy hh:nn", 1, "31/12/1899 00:00", "31.12.1899 00:00"},
        {"yyyy-mm-dd", -1, "1899-12-29", "1899-12-29"},
        {"yyyy-mm-dd", 2958465, "9999-12-31", "9999-12-31"},
        {"\"day\" d", 45000, "day 15", "day 15"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(XLSFormatDateTime(QString::fromLatin1(c.pattern), c.serial, en), QString::fromLatin1(c.english))
            << c.pattern << " " << c.serial;
        EXPECT_EQ(XLSFormatDateTime(QString::fromLatin1(c.pattern), c.serial, de), QString::fromLatin1(c.german))
            << c.pattern << " " << c.serial;
    }
}

}  // namespace
