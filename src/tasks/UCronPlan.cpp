/*
 * Turns a stored trigger into a plan, then derives from that plan both the shell text cron runs
 * and the run times computed in C++. CronPlanOf comes first: it refuses what cannot be scheduled,
 * and the other functions read the plan without checking it again. CronFieldsOf covers what cron's
 * five fields can say, while GuardClauses pairs each remaining day test in shell with the same
 * test as a lambda. GuardedCommand uses the shell half and RunsOn the lambda half, so a change to
 * one half needs the same change in the other. No state is kept between calls.
 */
#include "tasks/UCronPlan.h"

#include "tasks/USchedulerUtil.h"

#include <QStringList>

namespace {
// Day numbers count from 1970-01-01, a Thursday, as `date +%s` / 86400 does for a UTC midnight.
constexpr qint64 EpochJulianDay = 2440588;
qint64 DayNumber(const QDate &day) { return day.toJulianDay() - EpochJulianDay; }
// Sunday-to-Saturday weeks: day 3 (1970-01-04) is the first Sunday, so (day + 4) / 7 steps on Sundays.
qint64 WeekNumber(const QDate &day) { return (DayNumber(day) + 4) / 7; }

// Meant for use inside $(( )). With -u the day in $D is read as a UTC midnight, so the division is
// exact; a local midnight would shift the result by the zone's offset.
const QString ShellDayNumber = QStringLiteral("$(date -u -d $D +%s) / 86400");

QString Ymd(const QDate &day) { return day.toString(QStringLiteral("yyyyMMdd")); }

// Bit 0 stands for firstValue: mask 0b101 gives "1,3" for days of the month (firstValue 1) and
// "0,2" for weekdays (firstValue 0, Sunday). An empty mask means no restriction, hence the star.
QString BitList(quint32 mask, int bits, int firstValue)
{
    if (mask == 0)
        return QStringLiteral("*");
    QStringList values;
    for (int bit = 0; bit < bits; ++bit) {
        if (mask & (1u << bit))
            values << QString::number(bit + firstValue);
    }
    return values.join(u',');
}

bool InWeeksOfMonth(int weeks, const QDate &day)
{
    // Day 7 gives 13 / 7 = 1, day 8 gives 14 / 7 = 2 and day 29 gives 35 / 7 = 5.
    const int week = (day.day() + 6) / 7; // 1 to 5; the fifth is only ever the last
    if (week <= 4 && (weeks & (1 << (week - 1))))
        return true;
    // A day is in the last seven when a week later is another month: 24 April qualifies, 23 April
    // does not. The 24th is also in week 4, so either bit can accept it.
    return (weeks & 0x10) && day.addDays(7).month() != day.month();
}

// Shell twin of InWeeksOfMonth. The braces matter: the shell gives && and || equal rank, so
// without them a later "||" test could succeed after an earlier guard test had failed. %-d drops
// the leading zero, as shell arithmetic would read 08 as a bad octal number.
QString WeeksOfMonthShell(int weeks)
{
    QStringList tests;
    for (int week = 1; week <= 4; ++week) {
        if (weeks & (1 << (week - 1)))
            tests << QStringLiteral("[ $W -eq %1 ]").arg(week);
    }
    if (weeks & 0x10)
        tests << QStringLiteral("[ $(date -d \"$D 7 days\" +%m) != $(date -d $D +%m) ]");
    return QStringLiteral("W=$(( ($(date -d $D +%-d) + 6) / 7 )) && { %1; }").arg(tests.join(QStringLiteral(" || ")));
}

// The date part of a boundary; a missing boundary is no bound.
QDate BoundaryDay(const QString &boundary)
{
    return boundary.isEmpty() ? QDate() : ISODateTimeToDateTime(boundary).date();
}
}

// Works in three steps: the kind decides whether the trigger can run at all, then the boundaries
// are read, then the fields of that kind are filled. When it answers false the plan may be partly
// filled.
bool CronPlanOf(const TTriggerDefinition &trigger, TCronPlan &plan, QString &reason)
{
    plan = TCronPlan();
    const auto kind = TTriggerKind(trigger.Type);
    switch (kind) {
    case TTriggerKind::Time: case TTriggerKind::Daily: case TTriggerKind::Weekly:
    case TTriggerKind::Monthly: case TTriggerKind::MonthlyDOW:
        break;
    case TTriggerKind::Boot: plan.When = TCronPlan::AtReboot; break;
    case TTriggerKind::Logon: plan.When = TCronPlan::AtLogon; break;
    case TTriggerKind::Idle: reason = QStringLiteral("runs when the computer is idle, which this platform does not report"); return false;
    case TTriggerKind::SessionStateChange: reason = QStringLiteral("runs on a session change, which this platform does not report"); return false;
    case TTriggerKind::Event: reason = QStringLiteral("runs on an event, which this platform does not report"); return false;
    case TTriggerKind::Registration: reason = QStringLiteral("runs when the task is saved, which this platform does not offer"); return false;
    default: reason = QStringLiteral("has trigger type %1, which this platform does not know").arg(trigger.Type); return false;
    }
    if (ISODurationToMinutes(trigger.RepetitionInterval) > 0) {
        reason = QStringLiteral("repeats within a day, which this scheduler does not offer");
        return false;
    }
    QDateTime start;
    try {
        start = trigger.StartBoundary.isEmpty() ? QDateTime() : ISODateTimeToDateTime(trigger.StartBoundary);
        plan.End = BoundaryDay(trigger.EndBoundary);
    } catch (const EConvertError &e) {
        reason = QStringLiteral("has an unreadable date (%1)").arg(e.Message());
        return false;
    }
    // Start-up and log-on triggers may lack a start, since their plans never use At. A timed one
    // needs it for its hour and minute.
    if (plan.When == TCronPlan::Timed && !start.isValid()) {
        reason = QStringLiteral("has no start time");
        return false;
    }
    plan.Start = start.date();
    plan.At = start.time();
    switch (kind) {
    case TTriggerKind::Time:
        plan.Once = plan.Start;
        break;
    case TTriggerKind::Daily:
        plan.EveryDays = qMax(1, trigger.DaysInterval);
        break;
    case TTriggerKind::Weekly:
        plan.EveryWeeks = qMax(1, trigger.WeeksInterval);
        plan.DaysOfWeek = trigger.DaysOfWeek & 0x7F;
        // A zero mask in the plan means any weekday, so an empty choice has to be refused here or
        // the task would run every day. The monthly kinds below are checked for the same reason.
        if (plan.DaysOfWeek == 0) {
            reason = QStringLiteral("names no weekday");
            return false;
        }
        break;
    case TTriggerKind::Monthly:
        plan.DaysOfMonth = trigger.DaysOfMonth & 0x7FFFFFFFu;
        plan.Months = trigger.MonthsOfYear & 0xFFF;
        if (plan.DaysOfMonth == 0 || plan.Months == 0) {
            reason = QStringLiteral("names no day or no month");
            return false;
        }
        break;
    case TTriggerKind::MonthlyDOW:
        plan.DaysOfWeek = trigger.DaysOfWeek & 0x7F;
        plan.Months = trigger.MonthsOfYear & 0xFFF;
        // The separate "last week" flag is folded into bit 0x10, so later code has just one mask
        // to test.
        plan.WeeksOfMonth = (trigger.WeeksOfMonth & 0x1F) | (trigger.RunOnLastWeekOfMonth ? 0x10 : 0);
        if (plan.DaysOfWeek == 0 || plan.Months == 0 || plan.WeeksOfMonth == 0) {
            reason = QStringLiteral("names no weekday, no week or no month");
            return false;
        }
        break;
    default:
        break;
    }
    return true;
}

// The order is free, as every clause must hold. The lambdas capture copies of the values, so the
// clauses do not depend on the plan staying alive.
QList<TGuardClause> GuardClauses(const TCronPlan &plan)
{
    QList<TGuardClause> clauses;
    if (plan.Once.isValid()) {
        const QDate once = plan.Once;
        // Cron has no year field and would repeat the day and month each year; this full date
        // limits the run to one year. Written as yyyymmdd, dates compare as plain integers in
        // calendar order, which the bounds below rely on.
        clauses << TGuardClause{QStringLiteral("[ $D -eq %1 ]").arg(Ymd(once)), [once](const QDate &d) { return d == once; }};
    } else if (plan.Start.isValid()) {
        const QDate start = plan.Start;
        clauses << TGuardClause{QStringLiteral("[ $D -ge %1 ]").arg(Ymd(start)), [start](const QDate &d) { return d >= start; }};
    }
    if (plan.End.isValid()) {
        const QDate end = plan.End;
        clauses << TGuardClause{QStringLiteral("[ $D -lt %1 ]").arg(Ymd(end)), [end](const QDate &d) { return d < end; }};
    }
    // With a start on 2024-01-01 (day 19723) and every 3 days, 2024-01-04 (19726) passes because 3
    // % 3 is 0. Earlier days can also give 0; the start clause rules them out.
    if (plan.EveryDays > 1 && plan.Start.isValid()) {
        const qint64 first = DayNumber(plan.Start);
        const int every = plan.EveryDays;
        clauses << TGuardClause{QStringLiteral("[ $(( (%1 - %2) % %3 )) -eq 0 ]").arg(ShellDayNumber).arg(first).arg(every),
                                [first, every](const QDate &d) { return (DayNumber(d) - first) % every == 0; }};
    }
    // Weeks are counted from the start's calendar week, not in steps of seven days from the start.
    // For Wednesday 2024-01-03 (week 2818) and every 2 weeks, Sunday 2024-01-07 is already week
    // 2819 and fails, while 2024-01-14 (2820) passes.
    if (plan.EveryWeeks > 1 && plan.Start.isValid()) {
        const qint64 first = WeekNumber(plan.Start);
        const int every = plan.EveryWeeks;
        clauses << TGuardClause{QStringLiteral("[ $(( ((%1 + 4) / 7 - %2) % %3 )) -eq 0 ]").arg(ShellDayNumber).arg(first).arg(every),
                                [first, every](const QDate &d) { return (WeekNumber(d) - first) % every == 0; }};
    }
    if (plan.WeeksOfMonth != 0) {
        const int weeks = plan.WeeksOfMonth;
        clauses << TGuardClause{WeeksOfMonthShell(weeks), [weeks](const QDate &d) { return InWeeksOfMonth(weeks, d); }};
    }
    return clauses;
}

// A logon plan has no time fields; CronLineOf handles it before calling this.
QString CronFieldsOf(const TCronPlan &plan)
{
    if (plan.When == TCronPlan::AtReboot)
        return QStringLiteral("@reboot");
    if (plan.Once.isValid())
        return QStringLiteral("%1 %2 %3 %4 *").arg(plan.At.minute()).arg(plan.At.hour()).arg(plan.Once.day()).arg(plan.Once.month());
    // Day of month and weekday are never both restricted: cron would run on either, not on both.
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(plan.At.minute())
        .arg(plan.At.hour())
        .arg(BitList(plan.DaysOfMonth, 31, 1), BitList(plan.Months, 12, 1), BitList(plan.DaysOfWeek, 7, 0));
}

QString GuardedCommand(const TCronPlan &plan, const QString &command)
{
    const QList<TGuardClause> clauses = GuardClauses(plan);
    if (clauses.isEmpty())
        return command;
    // D is set once and first, so all the tests judge the same day even if midnight passes between
    // them. The % signs are left bare here, as CronLineOf escapes them for crontab lines only.
    QStringList tests{QStringLiteral("D=$(date +%Y%m%d)")};
    for (const TGuardClause &clause : clauses)
        tests << clause.Shell;
    return tests.join(QStringLiteral(" && ")) + QStringLiteral(" && ") + command;
}

namespace {
// Repeats in C++ what cron's day fields would accept, then applies the guard. Taking the clauses
// as a parameter lets NextRunTimes build them once for its whole search.
bool RunsOn(const TCronPlan &plan, const QList<TGuardClause> &clauses, const QDate &day)
{
    if (plan.When != TCronPlan::Timed)
        return false;
    if (plan.Once.isValid() && (day.day() != plan.Once.day() || day.month() != plan.Once.month()))
        return false;
    if (plan.DaysOfMonth && !(plan.DaysOfMonth & (1u << (day.day() - 1))))
        return false;
    if (plan.Months && !(plan.Months & (1 << (day.month() - 1))))
        return false;
    // Qt numbers Monday 1 to Sunday 7; % 7 turns Sunday into 0, the bit the mask uses for it.
    if (plan.DaysOfWeek && !(plan.DaysOfWeek & (1 << (day.dayOfWeek() % 7))))
        return false;
    for (const TGuardClause &clause : clauses) {
        if (!clause.Holds(day))
            return false;
    }
    return true;
}
}

bool RunsOn(const TCronPlan &plan, const QDate &day)
{
    return RunsOn(plan, GuardClauses(plan), day);
}

// Tries one day after another, beginning at the later of after's day and the plan's start. The
// limit counts from that first day and ends the search for plans that never match, such as 31
// February, so the list can be shorter than count or empty.
QList<QDateTime> NextRunTimes(const TCronPlan &plan, const QDateTime &after, int count, int limitDays)
{
    QList<QDateTime> runs;
    if (plan.When != TCronPlan::Timed || count <= 0)
        return runs;
    const QList<TGuardClause> clauses = GuardClauses(plan);
    QDate day = after.date();
    if (plan.Start.isValid() && plan.Start > day)
        day = plan.Start;
    for (int step = 0; step <= limitDays && runs.size() < count; ++step, day = day.addDays(1)) {
        if (plan.End.isValid() && day >= plan.End)
            break;
        if (!RunsOn(plan, clauses, day))
            continue;
        const QDateTime when(day, plan.At);
        // Only the first day can fail this: for a daily 09:00 run asked about at 10:00, today's
        // run is past and tomorrow's comes first.
        if (when > after)
            runs << when;
    }
    return runs;
}
