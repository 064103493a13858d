#pragma once
// When a trigger runs, in one place: the part cron can express (minute, hour, day of month, month,
// weekday) and a guard of day tests that cron cannot express (start and end dates, every N days,
// every N weeks, weeks of the month). The crontab line, the logon launcher and the next run times
// are all made from the same plan, so what the window shows is what cron runs.
#include "tasks/UTaskDefinition.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <functional>

struct TCronPlan {
    enum TWhen { Timed, AtReboot, AtLogon };
    TWhen When = Timed;
    QTime At;               // the time of day of a timed trigger
    QDate Start;            // the first day a run may happen; invalid: no lower bound
    QDate End;              // the first day no run may happen (an end date excludes its own day)
    QDate Once;             // a one-time trigger's day
    int EveryDays = 1;      // above 1: the days that are a multiple of it after Start
    int EveryWeeks = 1;     // above 1: the Sunday-to-Saturday weeks that are a multiple of it after Start's week
    int DaysOfWeek = 0;     // bit 0 Sunday; 0 any weekday
    quint32 DaysOfMonth = 0;// bit 0 day 1; 0 any day
    int Months = 0;         // bit 0 January; 0 any month
    int WeeksOfMonth = 0;   // bits first to fourth week, 0x10 the last seven days; 0 any week
};

// The plan of a stored trigger; false with reason set when this platform cannot run it.
bool CronPlanOf(const TTriggerDefinition &trigger, TCronPlan &plan, QString &reason);

// One test of the guard: its shell text (reading the day from $D as yyyymmdd) and the same test in C++.
struct TGuardClause {
    QString Shell;
    std::function<bool(const QDate &)> Holds;
};
QList<TGuardClause> GuardClauses(const TCronPlan &plan);

// The five time fields of the crontab line, or "@reboot".
QString CronFieldsOf(const TCronPlan &plan);
// The shell text that runs command only on the days the guard accepts ("" guard: command alone).
QString GuardedCommand(const TCronPlan &plan, const QString &command);

// Whether the plan runs on day (cron's day fields and every guard clause).
bool RunsOn(const TCronPlan &plan, const QDate &day);
// The next runs strictly after after, at most count of them, looking at most limitDays ahead.
QList<QDateTime> NextRunTimes(const TCronPlan &plan, const QDateTime &after, int count, int limitDays = 366 * 8);
