/*
 * Checks both directions between a task's TTrigger objects and the TTriggerDefinition entries of
 * its definition. Setters change a TTrigger, and UpdateTriggers writes the triggers into the
 * definition; Activate goes the other way and builds the triggers from it. Each test begins with a
 * new task, FItem, that has a program but no trigger, and many compare the sentence from AsString
 * as well.
 */
#include "tasks/saTask.h"

#include "TasksFixture.h"

#include <cstring>

class TriggersTest : public TasksFixture {
protected:
    void SetUp() override
    {
        TasksFixture::SetUp();
        FScheduler = std::make_unique<TTaskScheduler>(StoreFolder());
        FScheduler->Open();
        FItem = FScheduler->CreateNewItem(QStringLiteral("Triggered"));
        FItem->SetApplicationName(QStringLiteral("/bin/true"));
    }
    std::unique_ptr<TTaskScheduler> FScheduler;
    // Belongs to the scheduler that created it and is not deleted here.
    TTaskItem *FItem = nullptr;
};

TEST_F(TriggersTest, NewTriggerRecordIsZeroButSizeAndType)
{
    TTrigger *trigger = FItem->Triggers()->Add(ttWeekly);
    TASK_TRIGGER expected;
    // Zero every byte, padding included, since the record is compared byte by byte.
    std::memset(static_cast<void *>(&expected), 0, sizeof expected);
    expected.cbTriggerSize = 48;
    expected.TriggerType = ttWeekly;
    EXPECT_EQ(std::memcmp(&trigger->Record(), &expected, sizeof expected), 0);
}

TEST_F(TriggersTest, UnknownTypeAddsNothing)
{
    // Add returns null for a type it cannot represent, so callers have to check the result. The
    // list stays empty and even index 0 is out of bounds.
    EXPECT_EQ(FItem->Triggers()->Add(ttUnknown), nullptr);
    EXPECT_EQ(FItem->Triggers()->Count(), 0);
    try {
        FItem->Triggers()->Items(0);
        FAIL();
    } catch (const ETriggerError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Trigger index out of bounds (0)"));
    }
}

TEST_F(TriggersTest, DailyWithZeroIntervalRunsEveryDay)
{
    TTrigger *trigger = FItem->Triggers()->Add(ttDaily);
    trigger->SetBeginDate(QDate(2024, 3, 5));
    trigger->SetStartTime(QTime(7, 5, 42));
    FItem->Triggers()->UpdateTriggers();
    // The interval was never set and is 0 in the new record; the definition gets 1, the smallest
    // interval that means every day.
    EXPECT_EQ(FItem->Definition().Triggers[0].DaysInterval, 1);
    // Triggers are kept to the minute: the 42 seconds given above are dropped.
    EXPECT_EQ(FItem->Definition().Triggers[0].StartBoundary, QStringLiteral("2024-03-05T07:05:00"));
    EXPECT_EQ(trigger->AsString(), QStringLiteral("At 07:05:00 every day"));
}

TEST_F(TriggersTest, WeeklyTextInTheUsersFormats)
{
    TTrigger *trigger = FItem->Triggers()->Add(ttWeekly);
    TRIGGER_TYPE_UNION details{};
    details.Weekly.WeeksInterval = 2;
    // Bit 0 is Sunday, so 2 (bit 1) is Monday and 32 (bit 5) is Friday.
    details.Weekly.rgfDaysOfTheWeek = 2 | 32;
    trigger->SetDetails(details);
    trigger->SetBeginDate(QDate(2024, 3, 5));
    trigger->SetStartTime(QTime(7, 5));
    FItem->Triggers()->UpdateTriggers();
    EXPECT_EQ(trigger->AsString(), QStringLiteral("At 07:05:00 every Monday, Friday of every 2 weeks, starting 05/03/2024"));
}

TEST_F(TriggersTest, MonthlyDayOfWeekWeeksReadBack)
{
    // wWhichWeek has room for a single week, so first, third and last together read back as 3, and
    // it becomes 5 only when the last week stands alone. VistaMonthlyDOWWeeks keeps the full set,
    // and the text is made from that.
    const struct { int weeksOfMonth; bool lastWeek; int whichWeek; TVistaMDOWWeeks weeks; const char *text; } cases[] = {
        {2, false, 2, tvmdowSecond, "Second"},
        {0, true, 5, tvmdowLast, "Last"},
        {1 | 4, true, 3, tvmdowFirst | tvmdowThird | tvmdowLast, "First, Third, Last"},
        {0, false, 0, 0, ""},
    };
    for (const auto &c : cases) {
        TTriggerDefinition stored;
        stored.Type = int(TTriggerKind::MonthlyDOW);
        stored.StartBoundary = QStringLiteral("2024-03-05T07:05:00");
        stored.WeeksOfMonth = c.weeksOfMonth;
        stored.RunOnLastWeekOfMonth = c.lastWeek;
        stored.DaysOfWeek = 2;
        stored.MonthsOfYear = 1;
        FItem->Definition().Triggers = {stored};
        // Builds the trigger list again from the definition just assigned; without it Items(0)
        // would not reflect this case.
        FItem->Activate();
        TTrigger *trigger = FItem->Triggers()->Items(0);
        EXPECT_EQ(trigger->TriggerType(), ttMonthlyDow);
        EXPECT_EQ(trigger->Details().MonthlyDOW.wWhichWeek, c.whichWeek) << c.weeksOfMonth;
        EXPECT_EQ(trigger->VistaMonthlyDOWWeeks(), c.weeks) << c.weeksOfMonth;
        EXPECT_EQ(trigger->AsString(),
                  QStringLiteral("Runs at 07:05:00 on the %1 Monday of month 1, starting 05/03/2024").arg(QString::fromLatin1(c.text)));
    }
}

TEST_F(TriggersTest, MonthlyDayOfWeekWithoutWeekSetWritesTheWhichWeek)
{
    // Week n becomes bit n - 1: 1 gives 1, and 5 gives 1 << 4 = 16 and also sets the last-week
    // flag. 0 names no week and sets no bit.
    const struct { int whichWeek; int weeksOfMonth; bool lastWeek; } cases[] = {{0, 0, false}, {1, 1, false}, {5, 16, true}};
    for (const auto &c : cases) {
        // Removes the trigger of the case before, so that index 0 below is the one added now.
        FItem->Triggers()->Clear();
        TTrigger *trigger = FItem->Triggers()->Add(ttMonthlyDow);
        TRIGGER_TYPE_UNION details{};
        details.MonthlyDOW.wWhichWeek = c.whichWeek;
        trigger->SetDetails(details);
        FItem->Triggers()->UpdateTriggers();
        EXPECT_EQ(FItem->Definition().Triggers[0].WeeksOfMonth, c.weeksOfMonth) << c.whichWeek;
        EXPECT_EQ(FItem->Definition().Triggers[0].RunOnLastWeekOfMonth, c.lastWeek) << c.whichWeek;
    }
}

TEST_F(TriggersTest, ThreeTriggersAreNumberedInListOrder)
{
    for (TTriggerType type : {ttAtStartup, ttAtLogon, ttOnIdle})
        FItem->Triggers()->Add(type);
    // The old line shows that GetTriggerStrings replaces the contents of the list and does not
    // append to them.
    QStringList lines{QStringLiteral("stale")};
    FItem->Triggers()->GetTriggerStrings(lines);
    EXPECT_EQ(lines, (QStringList{"1. On system startup", "2. At logon", "3. When computer is idle"}));
    FItem->Triggers()->Clear();
    FItem->Triggers()->GetTriggerStrings(lines);
    EXPECT_EQ(lines, (QStringList{"<Task not scheduled>"}));
    // Clear empties the definition as well, with no UpdateTriggers needed.
    EXPECT_TRUE(FItem->Definition().Triggers.isEmpty());
}

TEST_F(TriggersTest, LoadingRewritesTheStartBoundaryWithoutSecondsOrZone)
{
    TTriggerDefinition stored;
    stored.Type = int(TTriggerKind::Time);
    stored.StartBoundary = QStringLiteral("2024-03-05T07:08:09+01:00");
    FItem->Definition().Triggers = {stored};
    FItem->Activate();
    // Activate rewrites the stored text itself. The clock time stays 07:08 and is not converted;
    // only the 9 seconds and the +01:00 are cut off.
    EXPECT_EQ(FItem->Definition().Triggers[0].StartBoundary, QStringLiteral("2024-03-05T07:08:00"));
    EXPECT_EQ(FItem->Triggers()->Items(0)->StartTime(), QTime(7, 8));
}

TEST_F(TriggersTest, ChangingTheBeginDateOfALoadedTriggerMovesItsStart)
{
    TTriggerDefinition stored;
    stored.Type = int(TTriggerKind::Daily);
    stored.StartBoundary = QStringLiteral("2024-03-05T07:08:00");
    FItem->Definition().Triggers = {stored};
    FItem->Activate();
    TTrigger *trigger = FItem->Triggers()->Items(0);
    // Changes the date alone: the loaded 07:08 must survive. The trigger shows the new date at
    // once, the definition only after UpdateTriggers.
    trigger->SetBeginDate(QDate(2025, 6, 1));
    EXPECT_EQ(trigger->BeginDate(), QDate(2025, 6, 1));
    FItem->Triggers()->UpdateTriggers();
    EXPECT_EQ(FItem->Definition().Triggers[0].StartBoundary, QStringLiteral("2025-06-01T07:08:00"));
}

TEST_F(TriggersTest, SessionTriggersCarryTheirStateChangeAndUser)
{
    // The test sets only the type and the user. The state change number follows from the type, so
    // ttOnLock alone yields 7.
    const struct { TTriggerType type; int stateChange; const char *text; } cases[] = {
        {ttOnConnect, 3, "At connect to user session"},
        {ttOnDisconnect, 4, "At disconnect from user session"},
        {ttOnLock, 7, "At session lock"},
        {ttOnUnlock, 8, "At session unlock"},
    };
    for (const auto &c : cases) {
        FItem->Triggers()->Clear();
        TTrigger *trigger = FItem->Triggers()->Add(c.type);
        trigger->SetUserName(QStringLiteral("alice"));
        FItem->Triggers()->UpdateTriggers();
        const TTriggerDefinition &stored = FItem->Definition().Triggers[0];
        EXPECT_EQ(stored.StateChange, c.stateChange);
        EXPECT_EQ(stored.UserId, QStringLiteral("alice"));
        EXPECT_TRUE(FItem->Definition().StartWhenAvailable);
        EXPECT_EQ(trigger->AsString(), QString::fromLatin1(c.text));
        EXPECT_FALSE(trigger->PlatformNote().isEmpty());
    }
}

TEST_F(TriggersTest, TriggersSurviveSaveAndRefresh)
{
    TTrigger *trigger = FItem->Triggers()->Add(ttMonthlyDate);
    TRIGGER_TYPE_UNION details{};
    // Day n is bit n - 1: bit 0 is day 1 and bit 30 is day 31.
    details.MonthlyDate.rgfDays = 1 | (1u << 30);
    // 2057 is 2048 + 8 + 1, bits 11, 3 and 0, which are December, April and January.
    details.MonthlyDate.rgfMonths = 2057;
    trigger->SetDetails(details);
    trigger->SetBeginDate(QDate(2024, 3, 5));
    trigger->SetStartTime(QTime(23, 30));
    trigger->SetEndDate(QDate(2025, 1, 1));
    trigger->SetHasEndDate(true);
    FItem->Triggers()->UpdateTriggers();
    FItem->Deactivate(true);
    // The cron fields are minute 30, hour 23, days 1 and 31, months 1, 4 and 12, and any weekday.
    EXPECT_TRUE(Crontab().contains(QStringLiteral("30 23 1,31 1,4,12 * ")));

    FScheduler->Refresh();
    TTrigger *loaded = FScheduler->Items(0)->Triggers()->Items(0);
    EXPECT_EQ(loaded->TriggerType(), ttMonthlyDate);
    EXPECT_EQ(loaded->Details().MonthlyDate.rgfDays, 1u | (1u << 30));
    EXPECT_EQ(loaded->BeginDate(), QDate(2024, 3, 5));
    EXPECT_EQ(loaded->EndDate(), QDate(2025, 1, 1));
    EXPECT_TRUE(loaded->HasEndDate());
    // The text gives the start date but not the end date, which is why that is checked separately
    // above.
    EXPECT_EQ(loaded->AsString(), QStringLiteral("At 23:30:00 on day 1, 31 of month 1, 4, 12, starting 05/03/2024"));
}
