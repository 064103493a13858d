/*
 * Turns a task's settings into short notes on what cron will not honour. A settings flag is known
 * by its bit number in three places that must agree: the caption table, the switch of reasons and
 * the array of set flags in UnfollowedSettingNotes. That function walks the bits, joins caption
 * and reason, then adds notes for two settings that are not flags. HasTimedTrigger asks for the
 * cron plans of the triggers, so the note on missed starts appears just when there is a start to
 * miss.
 */
#include "tasks/UPlatformSettings.h"

#include "tasks/UCronPlan.h"
#include "tasks/saTask.h"

#include <iterator>

namespace {
// The position in this array is the flag's bit number, so an entry cannot move without the tfv
// constants moving too.
const char *const VistaFlagCaptions[] = {
    "Allow task to be run on demand", "Force stop runing task", "Start if the computer is on AC power",
    "Stop if switches to battery power", "Enabled", "Hidden", "Start if the computer is idle", "Stop on idle end",
    "Restart if the idle resume", "Start if the connection Avaible", "Start as soon as possible",
    "Wake the computer to run task", "Start Only when user logged on"};
// Fails the build when the table and the last flag's bit no longer match in length; two captions
// swapped would still pass.
static_assert(std::size(VistaFlagCaptions) == tfvNeedLogon + 1);

QString NotFollowed(const char *why)
{
    return QStringLiteral("Not followed on this platform: ") + QString::fromUtf8(why);
}

// Whether cron starts the task at a time of day, where a missed start could be made up.
bool HasTimedTrigger(const TTaskDefinition &definition)
{
    for (const auto &trigger : definition.Triggers) {
        TCronPlan plan;
        QString why;
        // A trigger with no plan, or with a plan of another kind, does not count; the reason in
        // why is not needed here.
        if (CronPlanOf(trigger, plan, why) && plan.When == TCronPlan::Timed)
            return true;
    }
    return false;
}
}

const QString IdleSettingsNotFollowed = NotFollowed("cron does not watch whether the computer is idle.");
const QString DeleteAfterNotFollowed =
    NotFollowed("a task is never deleted by itself here; delete it in the task list when it is done.");

QString VistaFlagCaption(int bit)
{
    return bit >= 0 && bit <= tfvNeedLogon ? QString::fromUtf8(VistaFlagCaptions[bit]) : QString();
}

QString FlagNotFollowedReason(int bit)
{
    switch (bit) {
    case tfvDisallowStartIfOnBatteries:
    case tfvStopIfGoingOnBatteries:
        return NotFollowed("cron starts and runs a task whatever the power source.");
    case tfvRunOnlyIfIdle:
    case tfvStopOnIdleEnd:
    case tfvRestartOnIdle:
        return IdleSettingsNotFollowed;
    case tfvRunOnlyIfNetworkAvailable:
        return NotFollowed("cron does not check the network connection before a run.");
    case tfvStartWhenAvailable:
        return NotFollowed("cron does not make up a start missed while the computer was off.");
    case tfvWakeToRun:
        return NotFollowed("cron cannot wake a sleeping computer.");
    case tfvNeedLogon:
        return NotFollowed("cron starts the task whether or not the user is logged on.");
    default:
        return {};
    }
}

QStringList UnfollowedSettingNotes(const TTaskDefinition &d)
{
    // Stopping and restarting on idle mean something only for a task that waits for idleness;
    // "as soon as possible" only for one that cron starts at a time of day.
    const bool set[] = {false, false, d.DisallowStartIfOnBatteries, d.StopIfGoingOnBatteries, false, false,
                        d.RunOnlyIfIdle, d.RunOnlyIfIdle && d.StopOnIdleEnd, d.RunOnlyIfIdle && d.RestartOnIdle,
                        d.RunOnlyIfNetworkAvailable, d.StartWhenAvailable && HasTimedTrigger(d), d.WakeToRun,
                        d.LogonType == LogonInteractiveToken};
    static_assert(std::size(set) == tfvNeedLogon + 1);
    QStringList notes;
    for (int bit = 0; bit <= tfvNeedLogon; ++bit) {
        // A definition with its initial values gives three notes here, for bits 2, 3 and 12: both
        // battery flags are on and the logon type is interactive. StopOnIdleEnd is on as well, but
        // gives none while RunOnlyIfIdle is off.
        if (set[bit])
            notes << QStringLiteral("%1: %2").arg(VistaFlagCaption(bit), FlagNotFollowedReason(bit));
    }
    if (!d.DeleteExpiredTaskAfter.isEmpty())
        notes << QStringLiteral("If the task not scheduled to run again, delete after: %1").arg(DeleteAfterNotFollowed);
    if (d.MultipleInstances == tipStopExisting)
        notes << QStringLiteral("A new start while a run is going: it is skipped here; the running one is not stopped.");
    return notes;
}
