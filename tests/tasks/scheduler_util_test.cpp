/*
 * Checks the free functions that turn minute counts into ISO 8601 durations and back, parse ISO
 * date-times, spell out day and month bit masks, and add or strip the ".job" suffix. Each test
 * feeds plain values through a function and compares the result, without a fixture or shared
 * state.
 */
#include "tasks/USchedulerUtil.h"

#include <gtest/gtest.h>

TEST(SchedulerUtil, MinutesToIsoDurationPicksTheLargestUnitPresent)
{
    // Once a unit appears, the smaller ones follow even when zero: 60 gives PT1H0M. 1501 is 1440 +
    // 60 + 1, hence P1DT1H1M.
    const struct { qint64 minutes; const char *text; } cases[] = {
        {0, "PT0M"}, {59, "PT59M"}, {60, "PT1H0M"}, {120, "PT2H0M"}, {1440, "P1DT0H0M"}, {1501, "P1DT1H1M"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MinutesToISODuration(c.minutes), QString::fromLatin1(c.text)) << c.minutes;
}

TEST(SchedulerUtil, IsoDurationToMinutesCountsDaysHoursAndMinutesOnly)
{
    // An M before the T means months and counts nothing, so P1Y2M is 0, while P1DT2H30M is 1440 +
    // 120 + 30 = 1590.
    const struct { const char *text; qint64 minutes; } cases[] = {
        {"PT0S", 0}, {"PT72H", 4320}, {"P3D", 4320}, {"P1DT2H30M", 1590}, {"PT10M", 10},
        {"P1Y2M", 0}, {"PT30S", 0}, {"", 0}, {"P12DT0H0M", 17280},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ISODurationToMinutes(QString::fromLatin1(c.text)), c.minutes) << c.text;
}

TEST(SchedulerUtil, DurationsSurviveTheRoundTrip)
{
    for (qint64 minutes : {0, 1, 59, 60, 61, 1439, 1440, 1501, 100000})
        EXPECT_EQ(ISODurationToMinutes(MinutesToISODuration(minutes)), minutes) << minutes;
}

TEST(SchedulerUtil, IsoDateTimeIgnoresFractionsAndZones)
{
    // Zone-less local time: an offset such as +01:00 is dropped, not converted, so all three texts
    // give 07:08:09.
    const QDateTime expected(QDate(2024, 3, 5), QTime(7, 8, 9));
    for (const char *text : {"2024-03-05T07:08:09", "2024-03-05T07:08:09+01:00", "2024-03-05T07:08:09.123Z"})
        EXPECT_EQ(ISODateTimeToDateTime(QString::fromLatin1(text)), expected) << text;
    EXPECT_FALSE(ISODateTimeToDateTime(QString()).isValid());
}

TEST(SchedulerUtil, IsoDateTimeRefusesOtherShapes)
{
    // Month 13 and hour 25 have the right layout and are refused for their range.
    for (const char *text : {"2024-03-05", "05.03.2024 07:08:09", "2024-13-05T07:08:09", "2024-03-05T25:00:00", "yyyy-mm-ddThh:nn:ss"})
        EXPECT_THROW(ISODateTimeToDateTime(QString::fromLatin1(text)), EConvertError) << text;
}

TEST(SchedulerUtil, MasksAsText)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Bit 0 is Sunday and bit 6 is Saturday: 65 = 1 + 64.
    EXPECT_EQ(DaysOfWeekToStr(65, english), QStringLiteral("Sunday, Saturday"));
    EXPECT_EQ(DaysOfWeekToStr(2 | 32, english), QStringLiteral("Monday, Friday"));
    EXPECT_EQ(DaysOfWeekToStr(0, english), QString());
    // Bit 0 is January: 2057 = 2048 + 8 + 1, so bits 11, 3 and 0.
    EXPECT_EQ(MonthsToStr(2057), QStringLiteral("1, 4, 12"));
    EXPECT_EQ(MonthsToStr(0), QString());
}

TEST(SchedulerUtil, JobExtensionRules)
{
    // The suffix is matched whatever its case and kept as typed; ".jobs" is no match.
    const struct { const char *name, *with, *without; } cases[] = {
        {"Backup", "Backup.job", "Backup"},
        {"Backup.JOB", "Backup.JOB", "Backup"},
        {"Backup.job", "Backup.job", "Backup"},
        {"Backup.jobs", "Backup.jobs.job", "Backup.jobs"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AddJobExtension(QString::fromLatin1(c.name)), QString::fromLatin1(c.with)) << c.name;
        EXPECT_EQ(RemoveJobExtension(QString::fromLatin1(c.name)), QString::fromLatin1(c.without)) << c.name;
    }
}
