/*
 * Maps a task, its actions and its triggers to JSON and back. The task's ToJson nests the objects
 * made by its actions and triggers, and FromJson rebuilds them in the same order. The two
 * directions share nothing but the key names, so a key renamed or added on one side must be
 * changed on the other, or the value is lost on the next load. Reading does not raise errors: an
 * absent key or a value of the wrong type falls back to the default given at that line.
 */
#include "tasks/UTaskDefinition.h"

#include <QJsonArray>

QJsonObject TTriggerDefinition::ToJson() const
{
    // Every field is written whatever the trigger's kind, so values that the current kind does not
    // use survive a save and load.
    return QJsonObject{{"type", Type},
                       {"startBoundary", StartBoundary},
                       {"endBoundary", EndBoundary},
                       {"daysInterval", DaysInterval},
                       {"weeksInterval", WeeksInterval},
                       {"daysOfWeek", DaysOfWeek},
                       {"daysOfMonth", double(DaysOfMonth)},
                       {"monthsOfYear", MonthsOfYear},
                       {"weeksOfMonth", WeeksOfMonth},
                       {"runOnLastWeekOfMonth", RunOnLastWeekOfMonth},
                       {"repetitionInterval", RepetitionInterval},
                       {"repetitionDuration", RepetitionDuration},
                       {"stopAtDurationEnd", StopAtDurationEnd},
                       {"stateChange", StateChange},
                       {"userId", UserId}};
}

TTriggerDefinition TTriggerDefinition::FromJson(const QJsonObject &json)
{
    TTriggerDefinition t;
    t.Type = json["type"].toInt();
    t.StartBoundary = json["startBoundary"].toString();
    t.EndBoundary = json["endBoundary"].toString();
    // The fallback of 1 repeats the member's initial value, so a file without the key means every
    // day or every week. A stored 0 is a valid number and is kept as 0.
    t.DaysInterval = json["daysInterval"].toInt(1);
    t.WeeksInterval = json["weeksInterval"].toInt(1);
    // The masks drop bits that stand for no day or month, so later loops over the bits can rely on
    // the range: seven weekdays here, then 31 days, twelve months and five week bits. A stored 255
    // becomes 127, all seven days.
    t.DaysOfWeek = json["daysOfWeek"].toInt() & 0x7F;
    // Stored as a double, which holds every 32-bit unsigned value exactly; the mask keeps bits 0
    // to 30 for days 1 to 31.
    t.DaysOfMonth = quint32(json["daysOfMonth"].toDouble()) & 0x7FFFFFFFu;
    t.MonthsOfYear = json["monthsOfYear"].toInt() & 0xFFF;
    t.WeeksOfMonth = json["weeksOfMonth"].toInt() & 0x1F;
    t.RunOnLastWeekOfMonth = json["runOnLastWeekOfMonth"].toBool();
    t.RepetitionInterval = json["repetitionInterval"].toString();
    t.RepetitionDuration = json["repetitionDuration"].toString();
    t.StopAtDurationEnd = json["stopAtDurationEnd"].toBool();
    t.StateChange = json["stateChange"].toInt();
    t.UserId = json["userId"].toString();
    return t;
}

QJsonObject TActionDefinition::ToJson() const
{
    return QJsonObject{{"type", Type},       {"path", Path},       {"arguments", Arguments},
                       {"workingDirectory", WorkingDirectory},    {"to", To},
                       {"from", From},       {"subject", Subject}, {"body", Body},
                       {"server", Server},   {"title", Title},     {"messageBody", MessageBody}};
}

TActionDefinition TActionDefinition::FromJson(const QJsonObject &json)
{
    TActionDefinition a;
    // The kind stays a plain number and is not checked against TActionKind, so a kind unknown here
    // is still carried through a load and save.
    a.Type = json["type"].toInt();
    a.Path = json["path"].toString();
    a.Arguments = json["arguments"].toString();
    a.WorkingDirectory = json["workingDirectory"].toString();
    a.To = json["to"].toString();
    a.From = json["from"].toString();
    a.Subject = json["subject"].toString();
    a.Body = json["body"].toString();
    a.Server = json["server"].toString();
    a.Title = json["title"].toString();
    a.MessageBody = json["messageBody"].toString();
    return a;
}

QJsonObject TTaskDefinition::ToJson() const
{
    // Arrays keep the order of the lists. That matters for triggers, which CronLineOf addresses by
    // index, and for actions, which are searched in order for a log file.
    QJsonArray actions, triggers;
    QJsonObject environment;
    for (auto it = Environment.cbegin(); it != Environment.cend(); ++it)
        environment.insert(it.key(), it.value());
    for (const auto &a : Actions)
        actions.append(a.ToJson());
    for (const auto &t : Triggers)
        triggers.append(t.ToJson());
    return QJsonObject{
        {"description", Description},
        {"author", Author},
        {"userId", UserId},
        {"logonType", LogonType},
        {"runLevel", RunLevel},
        {"allowDemandStart", AllowDemandStart},
        {"allowHardTerminate", AllowHardTerminate},
        {"disallowStartIfOnBatteries", DisallowStartIfOnBatteries},
        {"stopIfGoingOnBatteries", StopIfGoingOnBatteries},
        {"enabled", Enabled},
        {"hidden", Hidden},
        {"runOnlyIfIdle", RunOnlyIfIdle},
        {"stopOnIdleEnd", StopOnIdleEnd},
        {"restartOnIdle", RestartOnIdle},
        {"runOnlyIfNetworkAvailable", RunOnlyIfNetworkAvailable},
        {"startWhenAvailable", StartWhenAvailable},
        {"wakeToRun", WakeToRun},
        {"multipleInstances", MultipleInstances},
        {"executionTimeLimit", ExecutionTimeLimit},
        {"restartInterval", RestartInterval},
        {"restartCount", RestartCount},
        {"deleteExpiredTaskAfter", DeleteExpiredTaskAfter},
        {"idleWaitTimeout", IdleWaitTimeout},
        {"idleDuration", IdleDuration},
        {"data", Data},
        {"environment", environment},
        {"actions", actions},
        {"triggers", triggers}};
}

TTaskDefinition TTaskDefinition::FromJson(const QJsonObject &json)
{
    TTaskDefinition d;
    d.Description = json["description"].toString();
    d.Author = json["author"].toString();
    d.UserId = json["userId"].toString();
    // The fallbacks from here on repeat the initial values in TTaskDefinition, so a file that
    // lacks a key loads like a new task. When an initial value changes in the header, change it
    // here too.
    d.LogonType = json["logonType"].toInt(LogonInteractiveToken);
    d.RunLevel = json["runLevel"].toInt();
    d.AllowDemandStart = json["allowDemandStart"].toBool(true);
    d.AllowHardTerminate = json["allowHardTerminate"].toBool(true);
    d.DisallowStartIfOnBatteries = json["disallowStartIfOnBatteries"].toBool(true);
    d.StopIfGoingOnBatteries = json["stopIfGoingOnBatteries"].toBool(true);
    d.Enabled = json["enabled"].toBool(true);
    d.Hidden = json["hidden"].toBool();
    d.RunOnlyIfIdle = json["runOnlyIfIdle"].toBool();
    d.StopOnIdleEnd = json["stopOnIdleEnd"].toBool(true);
    d.RestartOnIdle = json["restartOnIdle"].toBool();
    d.RunOnlyIfNetworkAvailable = json["runOnlyIfNetworkAvailable"].toBool();
    d.StartWhenAvailable = json["startWhenAvailable"].toBool();
    d.WakeToRun = json["wakeToRun"].toBool();
    d.MultipleInstances = json["multipleInstances"].toInt(2);
    // Text settings have no fallback: an absent key replaces the member's initial value with an
    // empty text, so a file without this key loads with no limit text rather than PT72H. The two
    // idle times below behave the same way.
    d.ExecutionTimeLimit = json["executionTimeLimit"].toString();
    d.RestartInterval = json["restartInterval"].toString();
    d.RestartCount = json["restartCount"].toInt();
    d.DeleteExpiredTaskAfter = json["deleteExpiredTaskAfter"].toString();
    d.IdleWaitTimeout = json["idleWaitTimeout"].toString();
    d.IdleDuration = json["idleDuration"].toString();
    d.Data = json["data"].toString();
    // An absent or wrongly typed key gives an empty object, and the task then has no saved
    // variables.
    const QJsonObject environment = json["environment"].toObject();
    for (auto it = environment.begin(); it != environment.end(); ++it)
        d.Environment.insert(it.key(), it.value().toString());
    // Each array element adds one entry, so the indexes in the list match those in the file.
    for (const auto &a : json["actions"].toArray())
        d.Actions.append(TActionDefinition::FromJson(a.toObject()));
    for (const auto &t : json["triggers"].toArray())
        d.Triggers.append(TTriggerDefinition::FromJson(t.toObject()));
    return d;
}
