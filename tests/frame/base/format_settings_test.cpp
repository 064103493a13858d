/*
 * Checks the rewriting of Qt date and time patterns into the import's notation, and the format
 * records that depend on it. The pattern table calls ConvertQtDateTimePattern directly, while the
 * locale test sees patterns as FromLocale delivers them. The fixed records are checked apart from
 * Qt's locale data. The last test replaces the shared defaults, so it must end by setting
 * EnglishUS again.
 */
#include "frame/base/UFormatSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatSettingsTest, QtPatternsInTheImportNotation)
{
    // Minutes become n because m already stands for the month: "HH:mm:ss" gives "hh:nn:ss", but
    // "dd.MM.yyyy" gives "dd.mm.yyyy". A literal such as 'um' is put in double quotes together
    // with the blanks beside it, and a doubled apostrophe inside a literal yields one.
    const struct {
        const char *qt, *expected;
    } cases[] = {
        {"M/d/yy", "m/d/yy"},
        {"dd.MM.yyyy", "dd.mm.yyyy"},
        {"dddd, MMMM d, yyyy", "dddd, mmmm d, yyyy"},
        {"d MMM yyyy", "d mmm yyyy"},
        {"h:mm AP", "h:nn AMPM"},
        {"h:mm:ss ap", "h:nn:ss AMPM"},
        {"HH:mm:ss", "hh:nn:ss"},
        {"H:mm:ss t", "h:nn:ss"},            // no time zone in the import's texts
        {"HH:mm:ss.zzz", "hh:nn:ss.zzz"},
        {"yyyy'年'M'月'd'日'", "yyyy年m月d日"},
        {"d. MMMM yyyy 'um' HH:mm", "d. mmmm yyyy\" um \"hh:nn"},  // letters of a literal stay literal
        {"h 'o''clock'", "h\" o'clock\""},
        {"''yy", "'yy"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConvertQtDateTimePattern(QString::fromUtf8(c.qt)), QString::fromUtf8(c.expected)) << c.qt;
}

TEST(FormatSettingsTest, FromLocaleFillsEveryField)
{
    const TFormatSettings us = TFormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.DecimalSeparator, '.');
    EXPECT_EQ(us.ThousandSeparator, ',');
    EXPECT_EQ(us.DateSeparator, '/');
    EXPECT_EQ(us.TimeSeparator, ':');
    EXPECT_EQ(us.ShortDateFormat, "m/d/yy");
    EXPECT_EQ(us.TimeAMString, "AM");
    EXPECT_EQ(us.TimePMString, "PM");
    // Tests for the marker alone, which leaves the blank before it to Qt's locale data.
    EXPECT_TRUE(us.LongTimeFormat.contains("AMPM"));
    EXPECT_EQ(us.ShortMonthNames[0], "Jan");
    EXPECT_EQ(us.LongMonthNames[11], "December");
    // Day arrays start with Sunday at index 0, whereas QLocale counts Monday as 1 and Sunday as 7,
    // so a plain copy in order would be one day off.
    EXPECT_EQ(us.ShortDayNames[0], "Sun");
    EXPECT_EQ(us.LongDayNames[6], "Saturday");
    EXPECT_EQ(us.CurrencyString, "$");
    EXPECT_EQ(us.CurrencyFormat, 0);

    const TFormatSettings de = TFormatSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.DecimalSeparator, ',');
    EXPECT_EQ(de.ThousandSeparator, '.');
    EXPECT_EQ(de.DateSeparator, '.');
    EXPECT_EQ(de.ListSeparator, ';');
    EXPECT_EQ(de.ShortDateFormat, "dd.mm.yy");
    EXPECT_EQ(de.LongTimeFormat, "hh:nn:ss");
    EXPECT_EQ(de.LongMonthNames[2], QStringLiteral("März"));
    EXPECT_EQ(de.LongDayNames[0], "Sonntag");
    EXPECT_EQ(de.CurrencyString, QStringLiteral("€"));
    EXPECT_EQ(de.CurrencyFormat, 3);
}

TEST(FormatSettingsTest, FixedRecords)
{
    const TFormatSettings us = TFormatSettings::EnglishUS();
    // Four year digits here, two from FromLocale for the same country: the fixed records must not
    // be replaced by a locale lookup.
    EXPECT_EQ(us.ShortDateFormat, "m/d/yyyy");
    EXPECT_EQ(us.LongTimeFormat, "h:nn:ss AMPM");
    EXPECT_EQ(us.ShortMonthNames[8], "Sep");
    EXPECT_EQ(us.ShortDayNames[3], "Wed");
    const TFormatSettings de = TFormatSettings::GermanDE();
    EXPECT_EQ(de.DecimalSeparator, ',');
    EXPECT_EQ(de.ThousandSeparator, '.');
    EXPECT_EQ(de.ShortDateFormat, "dd.mm.yyyy");
    EXPECT_EQ(de.LongTimeFormat, "hh:nn:ss");
    EXPECT_EQ(de.ShortMonthNames[2], QStringLiteral("Mär"));
    EXPECT_EQ(de.LongDayNames[1], "Montag");
}

TEST(FormatSettingsTest, DefaultsCanBeSetAndKeepTheirAddress)
{
    const TFormatSettings *before = &DefaultFormatSettings();
    SetDefaultFormatSettings(TFormatSettings::GermanDE());
    EXPECT_EQ(&DefaultFormatSettings(), before);
    EXPECT_EQ(DefaultFormatSettings().DecimalSeparator, ',');
    SetDefaultFormatSettings(TFormatSettings::EnglishUS());
    // The old pointer sees the new values, so setting the defaults overwrites the one object in
    // place, and references held by callers stay valid.
    EXPECT_EQ(before->DecimalSeparator, '.');
}

}  // namespace
