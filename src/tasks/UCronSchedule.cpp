#include "tasks/UCronSchedule.h"

#include "tasks/USchedulerUtil.h"

#include <QProcess>

const QString CronBlockBegin = QStringLiteral("# BEGIN rondelo scheduled tasks (rewritten by rondelo; edit the tasks there)");
const QString CronBlockEnd = QStringLiteral("# END rondelo scheduled tasks");

namespace {
QString ShellQuote(const QString &word)
{
    QString quoted = word;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString BitList(quint32 mask, int bits, int firstValue)
{
    QStringList values;
    for (int bit = 0; bit < bits; ++bit) {
        if (mask & (1u << bit))
            values << QString::number(bit + firstValue);
    }
    return values.join(u',');
}

// A test on today's date put before the command, so cron lines honour begin and end dates.
QString DateGuard(const QString &boundary, const char *comparison)
{
    const QDateTime when = ISODateTimeToDateTime(boundary);
    return QStringLiteral("[ \"$(date +%Y%m%d)\" %1 %2 ] && ")
        .arg(QLatin1String(comparison), when.date().toString(QStringLiteral("yyyyMMdd")));
}

QString NotOfferedReason(int type)
{
    switch (TTriggerKind(type)) {
    case TTriggerKind::Idle: return QStringLiteral("runs when the computer is idle");
    case TTriggerKind::Logon: return QStringLiteral("runs at logon");
    case TTriggerKind::SessionStateChange: return QStringLiteral("runs on a session change");
    case TTriggerKind::Event: return QStringLiteral("runs on an event");
    case TTriggerKind::Registration: return QStringLiteral("runs when the task is saved");
    case TTriggerKind::MonthlyDOW: return QStringLiteral("runs on weekdays of chosen weeks of the month");
    default: return QStringLiteral("has trigger type %1").arg(type);
    }
}
}

QString CronCommandOf(const TTaskDefinition &definition, QString &reason)
{
    if (definition.Actions.isEmpty()) {
        reason = QStringLiteral("the task has no program to run");
        return {};
    }
    QStringList commands;
    for (const auto &action : definition.Actions) {
        if (action.Type != int(TActionKind::Exec) || action.Path.trimmed().isEmpty()) {
            reason = QStringLiteral("only program actions can run from cron");
            return {};
        }
        QStringList words{ShellQuote(action.Path)};
        for (const QString &argument : QProcess::splitCommand(action.Arguments))
            words << ShellQuote(argument);
        QString command = words.join(u' ');
        if (!action.WorkingDirectory.isEmpty())
            command = QStringLiteral("cd %1 && %2").arg(ShellQuote(action.WorkingDirectory), command);
        commands << (definition.Actions.size() > 1 ? u'(' + command + u')' : command);
    }
    QString command = commands.join(QStringLiteral("; "));
    if (command.contains(u'\n') || command.contains(u'\r') || command.contains(QChar(0))) {
        reason = QStringLiteral("the command holds a line break, which a crontab line cannot carry");
        return {};
    }
    return command;
}

TCronLine CronLineOf(const TTaskDefinition &definition, int triggerIndex)
{
    TCronLine result;
    const TTriggerDefinition &trigger = definition.Triggers.at(triggerIndex);
    auto refuse = [&](const QString &why) {
        result.Reason = QStringLiteral("Not scheduled on this platform: the trigger %1.").arg(why);
        return result;
    };
    const auto kind = TTriggerKind(trigger.Type);
    const bool timed = kind == TTriggerKind::Time || kind == TTriggerKind::Daily ||
                       kind == TTriggerKind::Weekly || kind == TTriggerKind::Monthly;
    if (!timed && kind != TTriggerKind::Boot)
        return refuse(NotOfferedReason(trigger.Type) + QStringLiteral(", which cron does not offer"));
    if (ISODurationToMinutes(trigger.RepetitionInterval) > 0)
        return refuse(QStringLiteral("repeats within a day, which this scheduler does not offer"));

    QDateTime start;
    try {
        start = ISODateTimeToDateTime(trigger.StartBoundary);
        if (!trigger.EndBoundary.isEmpty())
            ISODateTimeToDateTime(trigger.EndBoundary);
    } catch (const EConvertError &e) {
        return refuse(QStringLiteral("has an unreadable date (%1)").arg(e.Message()));
    }
    if (timed && !start.isValid())
        return refuse(QStringLiteral("has no start time"));

    QString schedule, guard;
    const QString minuteHour = start.isValid()
        ? QStringLiteral("%1 %2").arg(start.time().minute()).arg(start.time().hour()) : QString();
    switch (kind) {
    case TTriggerKind::Time:
        schedule = QStringLiteral("%1 %2 %3 *").arg(minuteHour).arg(start.date().day()).arg(start.date().month());
        guard = DateGuard(trigger.StartBoundary, "=");
        break;
    case TTriggerKind::Daily:
        if (trigger.DaysInterval > 1)
            return refuse(QStringLiteral("runs every %1 days, which cron cannot count").arg(trigger.DaysInterval));
        schedule = minuteHour + QStringLiteral(" * * *");
        break;
    case TTriggerKind::Weekly:
        if (trigger.WeeksInterval > 1)
            return refuse(QStringLiteral("runs every %1 weeks, which cron cannot count").arg(trigger.WeeksInterval));
        if (trigger.DaysOfWeek == 0)
            return refuse(QStringLiteral("names no weekday"));
        schedule = minuteHour + QStringLiteral(" * * ") + BitList(trigger.DaysOfWeek, 7, 0);
        break;
    case TTriggerKind::Monthly:
        if (trigger.DaysOfMonth == 0 || trigger.MonthsOfYear == 0)
            return refuse(QStringLiteral("names no day or no month"));
        schedule = QStringLiteral("%1 %2 %3 *").arg(minuteHour, BitList(trigger.DaysOfMonth, 31, 1),
                                                   BitList(trigger.MonthsOfYear, 12, 1));
        break;
    default:
        schedule = QStringLiteral("@reboot");
        break;
    }
    if (kind != TTriggerKind::Time && kind != TTriggerKind::Boot) {
        guard = DateGuard(trigger.StartBoundary, "-ge");
        if (!trigger.EndBoundary.isEmpty())
            guard += DateGuard(trigger.EndBoundary, "-le");
    }

    QString reason;
    const QString command = CronCommandOf(definition, reason);
    if (command.isEmpty())
        return refuse(QStringLiteral("cannot start its task: ") + reason);
    // cron turns a bare % into a line break; the guards' date formats and the command need it kept.
    QString body = guard + command;
    body.replace(u'%', QStringLiteral("\\%"));
    result.Scheduled = true;
    result.Line = schedule + u' ' + body;
    return result;
}

QString ReplaceCronBlock(const QString &existing, const QStringList &blockLines)
{
    const QStringList lines = existing.split(u'\n');
    if (blockLines.isEmpty() && !lines.contains(CronBlockBegin))
        return existing; // nothing of ours to drop: leave the user's text byte for byte
    QStringList kept;
    bool inBlock = false;
    for (const QString &line : lines) {
        if (!inBlock && line == CronBlockBegin) {
            inBlock = true;
            continue;
        }
        if (inBlock) {
            if (line == CronBlockEnd)
                inBlock = false;
            continue;
        }
        kept << line;
    }
    while (!kept.isEmpty() && kept.last().isEmpty())
        kept.removeLast();
    if (!blockLines.isEmpty())
        kept << CronBlockBegin << blockLines << CronBlockEnd;
    return kept.isEmpty() ? QString() : kept.join(u'\n') + u'\n';
}

TCrontab::TCrontab()
{
    FProgram = qEnvironmentVariable("RONDELO_CRONTAB_COMMAND", QStringLiteral("crontab"));
}

QString TCrontab::Read() const
{
    QProcess process;
    process.start(FProgram, {QStringLiteral("-l")});
    if (!process.waitForStarted() || !process.waitForFinished(30000))
        throw ESchedulerError(QStringLiteral("Could not read the crontab with \"%1\": %2").arg(FProgram, process.errorString()));
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return out;
    // A user without a crontab is not an error: there is simply nothing to keep.
    if (err.contains(QStringLiteral("no crontab"), Qt::CaseInsensitive))
        return {};
    throw ESchedulerError(QStringLiteral("Could not read the crontab with \"%1\": %2").arg(FProgram, err.trimmed()));
}

void TCrontab::Write(const QString &text) const
{
    QProcess process;
    process.start(FProgram, {QStringLiteral("-")});
    if (!process.waitForStarted())
        throw ESchedulerError(QStringLiteral("Could not write the crontab with \"%1\": %2").arg(FProgram, process.errorString()));
    process.write(text.toLocal8Bit());
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString err = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        throw ESchedulerError(QStringLiteral("Could not write the crontab with \"%1\": %2").arg(FProgram, err));
    }
}
