#include "tasks/UCronSchedule.h"

#include "tasks/USchedulerUtil.h"

#include <QProcess>
#include <algorithm>
#include <QProcessEnvironment>

const QString CronBlockBegin = QStringLiteral("# BEGIN rondelo scheduled tasks (rewritten by rondelo; edit the tasks there)");
const QString CronBlockEnd = QStringLiteral("# END rondelo scheduled tasks");

namespace {
// A desktop entry's Exec argument: double-quoted with the characters the entry format reserves
// escaped, "%" doubled for field codes, then the backslashes of the value itself doubled.
QString DesktopExecArgument(const QString &word)
{
    QString quoted;
    for (const QChar c : word) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted.replace(u'%', QStringLiteral("%%"));
    quoted = u'"' + quoted + u'"';
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return quoted;
}

bool IsSessionVariable(const QString &name)
{
    return name == u"LANG" || name == u"LANGUAGE" || name == u"LC_ALL" || name.startsWith(u"LC_") || name.startsWith(u"XDG_");
}

bool ValidVariableName(const QString &name)
{
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_')
            return false;
    }
    return true;
}
}

QString ShellQuote(const QString &word)
{
    QString quoted = word;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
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

TCronLine CronLineOf(const TTaskDefinition &definition, int triggerIndex, const QString &command)
{
    TCronLine result;
    auto refuse = [&](const QString &why) {
        result.Reason = QStringLiteral("Not scheduled on this platform: the trigger %1.").arg(why);
        return result;
    };
    QString why;
    if (!CronPlanOf(definition.Triggers.at(triggerIndex), result.Plan, why))
        return refuse(why);
    if (CronCommandOf(definition, why).isEmpty())
        return refuse(QStringLiteral("cannot start its task: ") + why);
    result.Scheduled = true;
    if (result.Plan.When == TCronPlan::AtLogon) {
        result.AtLogon = true;
        result.Line = GuardedCommand(result.Plan, command);
        return result;
    }
    // cron turns a bare % into a line break; the guard's date formats and the command need it kept.
    QString body = GuardedCommand(result.Plan, command);
    body.replace(u'%', QStringLiteral("\\%"));
    result.Line = CronFieldsOf(result.Plan) + u' ' + body;
    return result;
}

namespace {
// How a start behaves while the same task's run is still going. The lock is the record's
// companion file; the run itself never holds it (descriptor 9 is closed for the program).
QStringList InstanceLines(int multipleInstances)
{
    switch (multipleInstances) {
    case 0: // parallel
        return {};
    case 1: // queue
        return {QStringLiteral("exec 9>>\"$record.lock\""), QStringLiteral("flock 9")};
    default: // ignore the new start, and say so in the record of the run that goes on
        return {QStringLiteral("exec 9>>\"$record.lock\""),
                QStringLiteral("if ! flock -n 9; then printf '%s\\n' \"skipped=$(now)\" >> \"$record\"; exit 0; fi")};
    }
}

// A program that cannot be started is recorded as such, with the reason, and never as a run. Only
// such a start is tried again when the task asks for restarts: a run that started and failed may
// have stored rows already, and an Append run repeated would store them twice.
QStringList StartCheckLines(const TTaskDefinition &definition)
{
    QStringList lines{QStringLiteral("missing() {")};
    for (const auto &action : definition.Actions) {
        const QString program = ShellQuote(action.Path);
        const QString test = action.Path.contains(u'/') ? QStringLiteral("[ -f %1 ] && [ -x %1 ]").arg(program)
                                                         : QStringLiteral("command -v %1 >/dev/null 2>&1").arg(program);
        lines << QStringLiteral("    %1 || { printf '%s' %2; return; }").arg(test, program);
    }
    lines << QStringLiteral("}");
    const QString error = QStringLiteral("error=\"error=$m: no such program, or it is not executable\"");
    const QString giveUp = QStringLiteral("put \"start=$start\" \"end=$start\" \"exit=127\" \"$error\"; exit 127");
    const qint64 interval = ISODurationToSeconds(definition.RestartInterval);
    const int restarts = interval > 0 ? std::max(definition.RestartCount, 0) : 0;
    if (restarts == 0)
        return lines << QStringLiteral("if m=$(missing); [ -n \"$m\" ]; then %1; %2; fi").arg(error, giveUp);
    lines << QStringLiteral("restarts=0")
          << QStringLiteral("while m=$(missing); [ -n \"$m\" ]; do")
          << QStringLiteral("    ") + error
          << QStringLiteral("    if [ \"$restarts\" -ge %1 ]; then %2; fi").arg(restarts).arg(giveUp)
          << QStringLiteral("    restarts=$((restarts + 1))")
          << QStringLiteral("    ended \"start=$start\" \"end=$start\" \"exit=127\" \"$error; trying again in %1 seconds (restart $restarts of %2)\"")
                 .arg(interval)
                 .arg(restarts)
          << QStringLiteral("    sleep %1").arg(interval)
          << QStringLiteral("    start=$(now)")
          << QStringLiteral("done");
    return lines;
}

// Runs the task's command, which the wrapper itself holds behind "--run", ended at the task's time
// limit when it has one: the program and everything it started get TERM, and KILL a while later
// unless the task forbids a hard stop. An exit that "timeout" reports for a stop counts as one only
// once the limit has passed, so a program's own exit code 124 stays its own.
QStringList RunLines(const TTaskDefinition &definition)
{
    const QString run = QStringLiteral("/bin/sh \"$0\" --run 9>&-");
    const qint64 limit = ISODurationToSeconds(definition.ExecutionTimeLimit);
    if (limit <= 0)
        return {run, QStringLiteral("rc=$?"), QStringLiteral("stopped=")};
    const QString kill = definition.AllowHardTerminate ? QStringLiteral("-k 30 ") : QString();
    return {QStringLiteral("since=$(date +%s)"),
            QStringLiteral("timeout %1%2 %3").arg(kill).arg(limit).arg(run),
            QStringLiteral("rc=$?"),
            QStringLiteral("stopped="),
            QStringLiteral("if { [ $rc -eq 124 ] || [ $rc -eq 137 ]; } && [ $(($(date +%s) - since)) -ge %1 ]; then stopped=stopped=limit; fi")
                .arg(limit)};
}
}

QString WrapperScriptOf(const QString &taskName, const TTaskDefinition &definition, const QString &recordFile)
{
    QString oneLineName = taskName;
    oneLineName.replace(u'\n', u' ').replace(u'\r', u' ');
    QStringList lines{QStringLiteral("#!/bin/sh"),
                      QStringLiteral("# Runs the rondelo task \"%1\" and records its start, end and exit code.").arg(oneLineName),
                      QStringLiteral("# Written by rondelo each time the task is saved; edit the task there.")};
    // A scheduled run starts with cron's bare environment: the saving session's locale comes back here.
    for (auto it = definition.Environment.cbegin(); it != definition.Environment.cend(); ++it) {
        if (ValidVariableName(it.key()) && !it.value().contains(u'\n'))
            lines << QStringLiteral("%1=%2; export %1").arg(it.key(), ShellQuote(it.value()));
    }
    QString reason;
    const QString command = CronCommandOf(definition, reason);
    // The run itself: the wrapper started again with "--run", under the time limit.
    if (!command.isEmpty())
        lines << QStringLiteral("if [ \"$1\" = --run ]; then") << command << QStringLiteral("exit $?") << QStringLiteral("fi");
    // The record holds one line for each attempt of this run, its fields split by tabs and an error
    // last (it may hold a tab of a program's name): put writes the attempts that ended, then the
    // fields of the one going on; ended keeps an attempt that will not be the last.
    lines << QStringLiteral("record=%1").arg(ShellQuote(recordFile))
          << QStringLiteral("tab=$(printf '\\t')")
          << QStringLiteral("attempts=")
          << QStringLiteral("line() { (IFS=$tab; printf '%s\\n' \"$*\"); }")
          << QStringLiteral("put() { { printf '%s' \"$attempts\"; line \"$@\"; } > \"$record.$$\" && mv -f \"$record.$$\" \"$record\"; }")
          << QStringLiteral("ended() { put \"$@\"; attempts=\"$attempts$(line \"$@\")\n\"; }")
          << QStringLiteral("now() { date +%Y-%m-%dT%H:%M:%S; }");
    if (command.isEmpty()) {
        lines << QStringLiteral("start=$(now)")
              << QStringLiteral("put \"start=$start\" \"end=$start\" \"exit=127\" %1").arg(ShellQuote(QStringLiteral("error=") + reason))
              << QStringLiteral("exit 127");
        return lines.join(u'\n') + u'\n';
    }
    // A start that waits for its turn (queue mode) starts when its turn comes.
    lines << InstanceLines(definition.MultipleInstances) << QStringLiteral("start=$(now)") << StartCheckLines(definition)
          << QStringLiteral("put \"start=$start\" \"pid=$$\"") << RunLines(definition)
          << QStringLiteral("skipped=$(sed -n 's/^skipped=//p' \"$record\" 2>/dev/null | tail -n 1)")
          << QStringLiteral("put \"start=$start\" \"end=$(now)\" \"exit=$rc\" ${stopped:+\"$stopped\"} ${skipped:+\"skipped=$skipped\"}")
          << QStringLiteral("exit $rc");
    return lines.join(u'\n') + u'\n';
}

QString AutostartEntryOf(const QString &taskName, const QString &launcher)
{
    QString name = taskName;
    name.replace(u'\\', QStringLiteral("\\\\")).replace(u'\n', u' ').replace(u'\r', u' ');
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=rondelo task %1\nExec=/bin/sh %2\n"
                          "NoDisplay=true\nX-GNOME-Autostart-enabled=true\n")
        .arg(name, DesktopExecArgument(launcher));
}

QMap<QString, QString> SessionEnvironment()
{
    QMap<QString, QString> values;
    const QStringList all = QProcessEnvironment::systemEnvironment().keys();
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : all) {
        if (IsSessionVariable(name))
            values.insert(name, environment.value(name));
    }
    return values;
}

namespace {
// A crontab saved by an editor that ends lines with CR LF still holds our markers.
QString WithoutFinalCR(const QString &line)
{
    return line.endsWith(u'\r') ? line.chopped(1) : line;
}

// A BEGIN line that another BEGIN or the end of the text follows before any END: which lines are
// ours is unknown, so nothing may be rewritten.
[[noreturn]] void RefuseUnendedBlock(qsizetype beginIndex)
{
    throw ESchedulerError(QStringLiteral("Crontab line %1: \"%2\" has no \"%3\" after it, so it is not clear which lines "
                                         "belong to rondelo. The crontab is left unchanged; add the END line after "
                                         "rondelo's task lines (crontab -e), then try again.")
                              .arg(beginIndex + 1)
                              .arg(CronBlockBegin, CronBlockEnd));
}
}

QString ReplaceCronBlock(const QString &existing, const QStringList &blockLines)
{
    const QStringList lines = existing.split(u'\n');
    const bool hasBlock = std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
        return WithoutFinalCR(line) == CronBlockBegin;
    });
    if (blockLines.isEmpty() && !hasBlock)
        return existing; // nothing of ours to drop: leave the user's text byte for byte
    // The user's lines are kept as they were, CR and all; only the markers are read without it.
    QStringList kept;
    qsizetype begin = -1; // the BEGIN line of the block being skipped
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const QString bare = WithoutFinalCR(line);
        if (bare == CronBlockBegin) {
            if (begin >= 0)
                RefuseUnendedBlock(begin);
            begin = i;
        } else if (begin < 0) {
            kept << line;
        } else if (bare == CronBlockEnd) {
            begin = -1;
        }
    }
    if (begin >= 0)
        RefuseUnendedBlock(begin);
    while (!kept.isEmpty() && WithoutFinalCR(kept.last()).isEmpty())
        kept.removeLast();
    if (!blockLines.isEmpty())
        kept << CronBlockBegin << blockLines << CronBlockEnd;
    return kept.isEmpty() ? QString() : kept.join(u'\n') + u'\n';
}

QString CronTaskHeader(const QString &taskName)
{
    QString name = taskName;
    for (QChar &c : name) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return QStringLiteral("# task: ") + name;
}

QStringList CronBlockLinesOf(const QString &crontab, const QString &taskName)
{
    const QString header = CronTaskHeader(taskName);
    QStringList found;
    bool inBlock = false, inTask = false;
    // The block's lines are ours: read without the CR an editor may have added, they run as written.
    for (const QString &raw : crontab.split(u'\n')) {
        const QString line = WithoutFinalCR(raw);
        if (line == CronBlockBegin || line == CronBlockEnd) {
            inBlock = line == CronBlockBegin;
            inTask = false;
        } else if (inBlock) {
            if (line.startsWith(QStringLiteral("# task: ")))
                inTask = line == header;
            if (inTask)
                found << line;
        }
    }
    return found;
}

namespace {
// Debian's "crontab -l" prints a CR as a backslash and an r, and prints a backslash and an r as they
// are, so the two look alike. Taken as a CR at a line's end, the markers of a CR LF crontab are
// found and the user's CR LF lines are written back as the file holds them; a line that really
// ended in a backslash and an r comes back ending in a CR, which the listing cannot tell apart.
QString WithListedCRs(const QString &listing)
{
    const QString listedCR = QStringLiteral("\\r");
    QStringList lines = listing.split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(listedCR))
            line.replace(line.size() - listedCR.size(), listedCR.size(), u'\r');
    }
    return lines.join(u'\n');
}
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
        return WithListedCRs(out);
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
