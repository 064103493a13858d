// Every trigger shape the wizard and the properties form offer: its text, its crontab line with the
// guard, and its next five run times. The run times are checked against a walk of the calendar,
// minute by minute over a year, that matches the line's cron fields itself and runs the line's
// command in the shell with `date` answering for the walked minute.
#include "tasks/UCronPlan.h"
#include "tasks/UCronSchedule.h"
#include "tasks/saTask.h"

#include "TasksFixture.h"

#include <QProcess>
#include <QTimeZone>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace {
// One row of the table. The test adds a trigger of this type, lets setUp fill it in, and then
// compares the trigger's text, crontab line and next runs with the remaining members.
struct TShape {
    const char *what;
    TTriggerType type;
    std::function<void(TTrigger &)> setUp;
    const char *text;
    const char *line;  // "" for a trigger with no crontab line
    // Written as yyyy-MM-ddTHH:mm, the format the test gives the planned times. There are fewer
    // than five entries where the trigger runs out, as with the single run or the end date, and
    // none for start-up and logon, which have no clock time.
    std::vector<const char *> nextFive;
};

// The default of 07:05 is what puts "5 7" at the front of most expected lines: cron takes the
// minute before the hour.
void At(TTrigger &t, int year, int month, int day, int hour = 7, int minute = 5)
{
    t.SetBeginDate(QDate(year, month, day));
    t.SetStartTime(QTime(hour, minute));
}

// Lets a table row build the union inside one expression, naming only the member that its trigger
// type uses.
TRIGGER_TYPE_UNION Details(std::function<void(TRIGGER_TYPE_UNION &)> fill)
{
    TRIGGER_TYPE_UNION details{};
    fill(details);
    return details;
}

// One field of a crontab line: "*" (any) or a comma list of numbers; weekday 7 is Sunday too.
struct TField {
    // Kept apart from the values because a field that lists its whole range is still restricted
    // for cron. The day rule in TCronFields asks whether a field was "*", not whether it happens
    // to match everything.
    bool Any = true;
    QList<int> Values;
    explicit TField(const QString &text, bool weekday = false)
    {
        if (text == u"*")
            return;
        // Only plain numbers and comma lists are understood. toInt turns a range such as "1-5"
        // into 0, so the lines walked here must spell their values out.
        Any = false;
        for (const QString &part : text.split(u','))
            Values << (weekday && part.toInt() == 7 ? 0 : part.toInt());
    }
    bool Matches(int value) const { return Any || Values.contains(value); }
};

// cron's rule: with both day fields restricted a day matching either runs.
struct TCronFields {
    TField Minute, Hour, Day, Month, Weekday;
    // Takes the fields in crontab order and needs at least five of them. Only the last one is read
    // as a weekday, so that 7 folds to 0 there and stays 7 in the day and month fields.
    explicit TCronFields(const QStringList &f)
        : Minute(f[0]), Hour(f[1]), Day(f[2]), Month(f[3]), Weekday(f[4], true) {}
    bool Matches(const QDateTime &t) const
    {
        if (!Minute.Matches(t.time().minute()) || !Hour.Matches(t.time().hour()) || !Month.Matches(t.date().month()))
            return false;
        // Qt numbers the weekdays from Monday 1 to Sunday 7, and the remainder by 7 turns Sunday
        // into cron's 0 while leaving the others alone.
        const bool dom = Day.Matches(t.date().day()), dow = Weekday.Matches(t.date().dayOfWeek() % 7);
        // If either day field is "*", its test is always true and the && below leaves the decision
        // to the other. For "5 7 * * 1,5" dom is true on each date, so dow alone picks Monday and
        // Friday.
        if (!Day.Any && !Weekday.Any)
            return dom || dow;
        return dom && dow;
    }
};

// Runs the table under a fixed time zone and supplies the independent walk. StartWalk filters the
// minutes by the cron fields and hands them to a shell that judges the guard; WalkResult later
// waits for that shell and turns its output back into times.
class CronPlanTable : public TasksFixture {
protected:
    void SetUp() override
    {
        TasksFixture::SetUp();
        FOldTz = qgetenv("TZ");
        // Under UTC no local hour is skipped or repeated during the year, so 07:05 occurs exactly
        // once a day. The tzset call makes the C library take over the changed variable.
        qputenv("TZ", "UTC");
        tzset();
    }
    // Undoes SetUp in reverse order, so that tests running later in the same process find the zone
    // they would have had.
    void TearDown() override
    {
        if (FOldTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", FOldTz);
        tzset();
        TasksFixture::TearDown();
    }

    // Starts the walk of the year from first on: the minutes at which cron would start the line
    // go to a shell that runs the line's command for each with `date` telling that minute, and
    // prints the minutes whose guard passes. Shapes walk side by side; WalkResult collects one.
    std::unique_ptr<QProcess> StartWalk(const QString &line, const QDateTime &first)
    {
        // The first five parts are the time fields. Joining the rest with single spaces gives the
        // command back unchanged, because split keeps empty parts. An "@reboot" line does not have
        // this layout, so the caller must not pass one.
        const QStringList parts = line.split(u' ');
        const TCronFields fields(parts.mid(0, 5));
        QString command = parts.mid(5).join(u' ');
        // cron treats a bare % as a line break and hands an escaped one to the shell as %. The
        // walk bypasses cron and has to do this step itself, or date would receive the
        // backslashes.
        command.replace(QStringLiteral("\\%"), QStringLiteral("%"));
        QStringList candidates;
        // Under TZ=UTC the wall clock cron reads is UTC, which steps without time-zone lookups.
        const QDateTime last = first.addYears(1).toUTC();
        // The end is exclusive, so a walk from 1 March 2026 tests 365 * 1440 = 525600 minutes.
        for (QDateTime t = first.toUTC(); t < last; t = t.addSecs(60)) {
            // Each candidate holds the epoch second and the day, for instance "1772694300
            // 20260305" for 07:05 on 5 March 2026. The shell reads them as T and YMD.
            if (fields.Matches(t))
                candidates << QStringLiteral("%1 %2").arg(t.toSecsSinceEpoch()).arg(t.toString(QStringLiteral("yyyyMMdd")));
        }
        auto shell = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        // Passed as a variable and run with eval, so the quotes and dollar signs of the command
        // need no further escaping inside the script.
        env.insert(QStringLiteral("CMD"), command);
        shell->setProcessEnvironment(env);
        // Plain `date +FORMAT` tells the walked minute (its day straight from the walk's calendar, to
        // spare a process per minute); dates given with -d or -u are real conversions.
        shell->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"),
            QStringLiteral("date() { case \"$1\" in -d|-u) command date \"$@\";; +%Y%m%d) echo \"$YMD\";; "
                           "*) command date -d \"@$T\" \"$@\";; esac; }\n"
                           "while read T YMD; do if eval \"$CMD\" >/dev/null 2>&1; then echo $T; fi; done; true")});
        // The final line break matters: read reports failure on an unterminated last line, and the
        // loop would drop that candidate.
        shell->write(candidates.join(u'\n').toUtf8() + "\n");
        // The shell's read loop ends only at end of input, so without this WalkResult would wait
        // until its timeout.
        shell->closeWriteChannel();
        return shell;
    }

    static QList<QDateTime> WalkResult(QProcess &shell)
    {
        // Allows ten minutes. It is an EXPECT because the ASSERT macros return without a value and
        // cannot be used in a function that returns a list.
        EXPECT_TRUE(shell.waitForFinished(600000));
        QList<QDateTime> runs;
        for (const QByteArray &s : shell.readAllStandardOutput().split('\n')) {
            // The output ends in a line break, so split yields an empty last piece, which would
            // otherwise become a run at the epoch.
            if (!s.isEmpty())
                runs << QDateTime::fromSecsSinceEpoch(s.toLongLong());
        }
        return runs;
    }

    // Null when TZ was not set. TearDown tells that apart from a set but empty value, since the
    // first has to be unset again and the second put back.
    QByteArray FOldTz;
};
}

TEST_F(CronPlanTable, EveryOfferedShapeRunsWhenItsLineAndGuardSay)
{
    // In the masks bit 0 is Sunday, January or day 1, so 2 | 32 is Monday and Friday, and 2057 = 1
    // + 8 + 2048 is months 1, 4 and 12. The interval guards count from the epoch: 5 March 2026 is
    // day 20517, so 7 March gives (20519 - 20517) % 2 = 0 and runs. For weeks, (20517 + 4) / 7 =
    // 2931; Monday 9 March falls in week 2932 and is skipped, 16 March in 2933 and runs.
    const TShape shapes[] = {
        {"every day", ttDaily, [](TTrigger &t) { At(t, 2026, 3, 5); t.SetDetails(Details([](auto &d) { d.Daily.DaysInterval = 1; })); },
         "At 07:05:00 every day",
         "5 7 * * * D=$(date +\\%Y\\%m\\%d) && [ $D -ge 20260305 ] && echo RUN",
         {"2026-03-05T07:05", "2026-03-06T07:05", "2026-03-07T07:05", "2026-03-08T07:05", "2026-03-09T07:05"}},
        {"every 2 days", ttDaily, [](TTrigger &t) { At(t, 2026, 3, 5); t.SetDetails(Details([](auto &d) { d.Daily.DaysInterval = 2; })); },
         "At 07:05:00 every 2 days",
         "5 7 * * * D=$(date +\\%Y\\%m\\%d) && [ $D -ge 20260305 ] && [ $(( ($(date -u -d $D +\\%s) / 86400 - 20517) \\% 2 )) -eq 0 ] && echo RUN",
         {"2026-03-05T07:05", "2026-03-07T07:05", "2026-03-09T07:05", "2026-03-11T07:05", "2026-03-13T07:05"}},
        {"weekly", ttWeekly, [](TTrigger &t) { At(t, 2026, 3, 5); t.SetDetails(Details([](auto &d) { d.Weekly.WeeksInterval = 1; d.Weekly.rgfDaysOfTheWeek = 2 | 32; })); },
         "At 07:05:00 every Monday, Friday of every week, starting 05/03/2026",
         "5 7 * * 1,5 D=$(date +\\%Y\\%m\\%d) && [ $D -ge 20260305 ] && echo RUN",
         {"2026-03-06T07:05", "2026-03-09T07:05", "2026-03-13T07:05", "2026-03-16T07:05", "2026-03-20T07:05"}},
        {"every 2 weeks", ttWeekly, [](TTrigger &t) { At(t, 2026, 3, 5); t.SetDetails(Details([](auto &d) { d.Weekly.WeeksInterval = 2; d.Weekly.rgfDaysOfTheWeek = 2 | 32; })); },
         "At 07:05:00 every Monday, Friday of every 2 weeks, starting 05/03/2026",
         "5 7 * * 1,5 D=$(date +\\%Y\\%m\\%d) && [ $D -ge 20260305 ] && [ $(( (($(date -u -d $D +\\%s) / 86400 + 4) / 7 - 2931) \\% 2 )) -eq 0 ] && echo RUN",
         {"2026-03-06T07:05", "2026-03-16T07:05", "2026-03-20T07:05", "2026-03-30T07:05", "2026-04-03T07:05"}},
        {"monthly by date", ttMonthlyDate, [](TTrigger &t) { At(t, 2026, 3, 5, 23, 30); t.SetDetails(Details([](auto &d) { d.MonthlyDate.rgfDays = 1 | (1u << 14); d.MonthlyDate.rgfMonths = 2057; })); },
         "At 23:30:00 on day 1, 15 of month 1, 4, 12, starting 05/03/2026",
         "30 23 1,15 1,4,12 * D=$(date +\\%Y\\%m\\%d) && [ $D -ge 20260305 ] && echo RUN",
         {"2026-04-01T23:30", "2026-04-15T23:30", "2026-12-01T23:30", "2026-12-15T23:30", "2027-01-01T23:30"}},
        {"monthly on day 31", ttMonthlyDate, [](TTrigger &t) { At(t, 2026, 3, 5); t.SetDetails(Details([](auto &d) { d.MonthlyDate.rgfDays = 1u << 30; d.MonthlyDate.rgfMonths = 0xFFF; })); },
         "At 07:05:00 on day 31 of month 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, starting 05/03/2026",
         "5 7 31 1,2,3,4,5,6,7,8,9,10,11,12 * D=$(date +\\%Y\\%m\\%d) && [ $D -ge 20260305 ] && echo RUN",
         {"2026-03-31T07:05", "2026-05-31T07:05", "2026-07-31T07:05", "2026-08-31T07:05", "2026-10-31T07:05"}},
        {"second Friday", ttMonthlyDow, [](TTrigger &t) { At(t, 2026, 3, 5); t.SetDetails(Details([](auto &d) { d.MonthlyDOW.wWhichWeek = 2; d.MonthlyDOW.rgfDaysOfTheWeek = 32; d.MonthlyDOW.rgfMonths = 0xFFF; })); },
         "Runs at 07:05:00 on the Second Friday of month 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, starting 05/03/2026",
         "5 7 * 1,2,3,4,5,6,7,8,9,10,11,12 5 D=$(date +\\%Y\\%m\\%d) && [ $D -ge 20260305 ] && W=$(( ($(date -d $D +\\%-d) + 6) / 7 )) && { [ $W -eq 2 ]; } && echo RUN",
         {"2026-03-13T07:05", "2026-04-10T07:05", "2026-05-08T07:05", "2026-06-12T07:05", "2026-07-10T07:05"}},
        {"last Monday", ttMonthlyDow, [](TTrigger &t) { At(t, 2026, 3, 5); t.SetDetails(Details([](auto &d) { d.MonthlyDOW.wWhichWeek = 5; d.MonthlyDOW.rgfDaysOfTheWeek = 2; d.MonthlyDOW.rgfMonths = 4 | 32 | 256 | 2048; })); },
         "Runs at 07:05:00 on the Last Monday of month 3, 6, 9, 12, starting 05/03/2026",
         "5 7 * 3,6,9,12 1 D=$(date +\\%Y\\%m\\%d) && [ $D -ge 20260305 ] && W=$(( ($(date -d $D +\\%-d) + 6) / 7 )) && { [ $(date -d \"$D 7 days\" +\\%m) != $(date -d $D +\\%m) ]; } && echo RUN",
         {"2026-03-30T07:05", "2026-06-29T07:05", "2026-09-28T07:05", "2026-12-28T07:05", "2027-03-29T07:05"}},
        {"first and last Sunday", ttMonthlyDow, [](TTrigger &t) { At(t, 2026, 3, 5); t.SetVistaMonthlyDOWWeeks(tvmdowFirst | tvmdowLast); t.SetDetails(Details([](auto &d) { d.MonthlyDOW.wWhichWeek = 5; d.MonthlyDOW.rgfDaysOfTheWeek = 1; d.MonthlyDOW.rgfMonths = 0xFFF; })); },
         "Runs at 07:05:00 on the First, Last Sunday of month 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, starting 05/03/2026",
         "5 7 * 1,2,3,4,5,6,7,8,9,10,11,12 0 D=$(date +\\%Y\\%m\\%d) && [ $D -ge 20260305 ] && W=$(( ($(date -d $D +\\%-d) + 6) / 7 )) && { [ $W -eq 1 ] || [ $(date -d \"$D 7 days\" +\\%m) != $(date -d $D +\\%m) ]; } && echo RUN",
         {"2026-03-29T07:05", "2026-04-05T07:05", "2026-04-26T07:05", "2026-05-03T07:05", "2026-05-31T07:05"}},
        {"once", ttOnce, [](TTrigger &t) { At(t, 2026, 6, 15); },
         "At 07:05:00 on 15/06/2026",
         "5 7 15 6 * D=$(date +\\%Y\\%m\\%d) && [ $D -eq 20260615 ] && echo RUN",
         {"2026-06-15T07:05"}},
        {"end date excludes its day", ttDaily, [](TTrigger &t) { At(t, 2026, 3, 5); t.SetEndDate(QDate(2026, 3, 8)); t.SetHasEndDate(true); },
         "At 07:05:00 every day",
         "5 7 * * * D=$(date +\\%Y\\%m\\%d) && [ $D -ge 20260305 ] && [ $D -lt 20260308 ] && echo RUN",
         {"2026-03-05T07:05", "2026-03-06T07:05", "2026-03-07T07:05"}},
        {"start-up", ttAtStartup, [](TTrigger &t) { At(t, 2026, 3, 5, 0, 0); },
         "On system startup", "@reboot D=$(date +\\%Y\\%m\\%d) && [ $D -ge 20260305 ] && echo RUN", {}},
        {"logon", ttAtLogon, [](TTrigger &t) { At(t, 2026, 3, 5, 0, 0); }, "At logon", "", {}},
    };
    TTaskScheduler scheduler(StoreFolder());
    scheduler.Open();
    // Lies four days before the usual start date, so the guard's lower bound is exercised: Monday
    // 2 March matches the weekly fields but must not appear.
    const QDateTime from(QDate(2026, 3, 1), QTime(0, 0));
    struct TWalk { const char *what; QList<QDateTime> planned; std::unique_ptr<QProcess> shell; };
    // Results are collected only after the loop, so that starting one shape's shell does not wait
    // for another's to finish.
    std::vector<TWalk> walks;
    for (const TShape &shape : shapes) {
        SCOPED_TRACE(shape.what);
        TTaskItem *task = scheduler.CreateNewItem(QString::fromLatin1(shape.what));
        task->SetApplicationName(QStringLiteral("/bin/true"));
        TTrigger *trigger = task->Triggers()->Add(shape.type);
        shape.setUp(*trigger);
        task->Triggers()->UpdateTriggers();
        EXPECT_EQ(trigger->AsString(), QString::fromUtf8(shape.text));

        // "echo RUN" succeeds, so the line's exit status is that of its guard. The guard carries
        // what the five fields cannot say: on 13 March W is (13 + 6) / 7 = 2, the second Friday,
        // and 30 March is a last Monday because seven days later the month differs.
        const TCronLine line = CronLineOf(task->Definition(), 0, QStringLiteral("echo RUN"));
        ASSERT_TRUE(line.Scheduled) << line.Reason.toStdString();
        // A logon trigger counts as scheduled without having a crontab line, so its Line is left
        // out and compared as empty.
        EXPECT_EQ(line.AtLogon ? QString() : line.Line, QString::fromUtf8(shape.line));

        QStringList expected, next;
        for (const char *when : shape.nextFive)
            expected << QString::fromLatin1(when);
        for (const QDateTime &when : NextRunTimes(line.Plan, from, 5))
            next << when.toString(QStringLiteral("yyyy-MM-ddTHH:mm"));
        EXPECT_EQ(next, expected);

        // Neither kind has clock times to compare, and StartWalk could not split an "@reboot" line
        // into fields.
        if (line.AtLogon || line.Plan.When == TCronPlan::AtReboot)
            continue;
        // Every run of the year, not only the first five, must agree with the walk.
        QList<QDateTime> planned;
        // The walk tests the minute at from itself, so the plan is asked from one minute earlier
        // to cover it too. The limit of 1000 runs is not reached: the densest shape, daily from 5
        // March, has 361 in the year.
        for (const QDateTime &when : NextRunTimes(line.Plan, from.addSecs(-60), 1000, 400)) {
            // Cuts the plan at the same exclusive end as the walk, since the plan may reach
            // further.
            if (when < from.addYears(1))
                planned << when;
        }
        walks.push_back({shape.what, planned, StartWalk(line.Line, from)});
    }
    for (auto &walk : walks)
        EXPECT_EQ(walk.planned, WalkResult(*walk.shell)) << walk.what;
}

TEST_F(CronPlanTable, KindsThisPlatformCannotRunAreNoValidTriggers)
{
    TTaskScheduler scheduler(StoreFolder());
    scheduler.Open();
    // Each kind gets a task of its own, named by its number, so the status and the single expected
    // note can be tied to that one trigger.
    for (const TTriggerType type : {ttOnIdle, ttOnConnect, ttOnDisconnect, ttOnLock, ttOnUnlock}) {
        TTaskItem *task = scheduler.CreateNewItem(QStringLiteral("kind %1").arg(int(type)));
        task->SetApplicationName(QStringLiteral("/bin/true"));
        task->Triggers()->Add(type);
        task->Triggers()->UpdateTriggers();
        task->Deactivate(true);
        EXPECT_EQ(task->Status(), tsNoValidTriggers) << type;
        EXPECT_EQ(task->PlatformNotes().filter(QStringLiteral("Not scheduled on this platform")).size(), 1) << type;
    }
    // Checked once after the loop: none of the five tasks may have put anything into the crontab.
    EXPECT_EQ(Crontab(), QString());
}
