/*
 * Words the outcome of a task's last run and finds the log file its command names. A run record is
 * read in a fixed order: an error means the run did not start, a missing end means it is still
 * going, and only then does the exit code count, with a stop at the time limit ahead of it.
 * LogFileOf looks through the program actions for the logfile argument, first in the parameters
 * and then in the script the action runs, which ShellWords splits line by line.
 */
#include "tasks/UTaskRunResult.h"

#include "tasks/UTaskWindowUtil.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

namespace {
// A batch file is one command line; anything much larger is not one of ours and is not read.
constexpr qint64 MaxBatchFileSize = 64 * 1024;
const QString LogFileArgument = QStringLiteral("logfile=");

bool Ended(const TRunRecord &record)
{
    // The exit code means something only when this is true; before that it is just the record's
    // initial value.
    return record.End.isValid() && record.Error.isEmpty();
}

QString EndingOf(const TRunRecord &record)
{
    // Tested before the exit code, since a run stopped at the limit has a code as well and would
    // otherwise read as an ordinary success or failure.
    if (record.StoppedAtLimit)
        return QStringLiteral("stopped at the time limit (exit code %1)").arg(record.ExitCode);
    if (record.ExitCode == 0)
        return QStringLiteral("succeeded (exit code 0)");
    if (record.ExitCode == 2)
        return QStringLiteral("some rows failed (exit code 2)");
    return QStringLiteral("failed (exit code %1)").arg(record.ExitCode);
}

// The words of a shell command line as the shell splits them: blanks separate, single quotes keep
// everything, double quotes and backslashes as the shell reads them. A comment ends the line.
QStringList ShellWords(const QString &line)
{
    QStringList words;
    QString word;
    // Tells an empty quoted word, which counts as a word, from plain blanks, which do not. Quoted
    // and bare pieces that touch build one word: logfile='/tmp/a b.txt' gives logfile=/tmp/a
    // b.txt.
    bool inWord = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'\'') {
            const qsizetype close = line.indexOf(u'\'', i + 1);
            // Without a closing quote, the length of -1 takes the rest of the line, and setting i
            // to the line's size ends the loop.
            word += line.mid(i + 1, close < 0 ? -1 : close - i - 1);
            i = close < 0 ? line.size() : close;
            inWord = true;
        } else if (c == u'"') {
            for (++i; i < line.size() && line.at(i) != u'"'; ++i) {
                // Inside double quotes a backslash is dropped only before a quote, a backslash, a
                // dollar sign or a backtick; before anything else it stays in the word.
                if (line.at(i) == u'\\' && i + 1 < line.size() && QStringLiteral("\"\\$`").contains(line.at(i + 1)))
                    ++i;
                word += line.at(i);
            }
            inWord = true;
        } else if (c == u'\\' && i + 1 < line.size()) {
            word += line.at(++i);
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            // A # inside a word, as in a#b, is an ordinary character.
            inWord = false;
        } else if (c == u'#' && !inWord) {
            break;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    return words;
}

QString LogFileArgumentOf(const QStringList &words)
{
    for (const QString &word : words) {
        // The key is matched in any case and the first match decides, even when its value is
        // empty; callers take an empty result as no log file.
        if (word.startsWith(LogFileArgument, Qt::CaseInsensitive))
            return word.mid(LogFileArgument.size()).trimmed();
    }
    return {};
}

QString LogFileOfBatchFile(const QString &path)
{
    QFile file(path);
    if (!file.exists() || file.size() > MaxBatchFileSize || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    // Only a script with an interpreter line is searched, so a compiled program named as the
    // action's path yields nothing.
    if (!text.startsWith("#!"))
        return {};
    for (const QByteArray &line : text.split('\n')) {
        const QString logFile = LogFileArgumentOf(ShellWords(QString::fromUtf8(line)));
        if (!logFile.isEmpty())
            return logFile;
    }
    return {};
}
}

QString RunResultSuffix(const TRunRecord &record)
{
    // A run stopped at the limit keeps its suffix even when its exit code is 0.
    if (!Ended(record) || (record.ExitCode == 0 && !record.StoppedAtLimit))
        return {};
    if (record.StoppedAtLimit)
        return QStringLiteral(" – stopped at the time limit");
    if (record.ExitCode == 2)
        return QStringLiteral(" – some rows failed (exit code 2)");
    return QStringLiteral(" – last run failed (exit code %1)").arg(record.ExitCode);
}

QString RunResultHint(const TRunRecord &record, const QString &logFile)
{
    QStringList lines;
    if (!record.Error.isEmpty())
        lines << QStringLiteral("The last run, at %1, could not start: %2").arg(RunTimeText(record.Start), record.Error);
    else if (!record.End.isValid())
        lines << QStringLiteral("Running since %1.").arg(RunTimeText(record.Start));
    else
        lines << QStringLiteral("The last run started at %1 and ended at %2: %3.")
                     .arg(RunTimeText(record.Start), RunTimeText(record.End), EndingOf(record));
    if (!logFile.isEmpty())
        lines << QStringLiteral("Log file: %1").arg(logFile);
    if (record.Skipped.isValid())
        lines << QStringLiteral("The start at %1 was skipped: this run was still going.").arg(RunTimeText(record.Skipped));
    return lines.join(u'\n');
}

QString LogFileOf(const TTaskDefinition &definition)
{
    for (const auto &action : definition.Actions) {
        if (action.Type != int(TActionKind::Exec))
            continue;
        // Parameters are split by Qt's command rules, where double quotes group words, and not by
        // ShellWords, which is for script lines.
        QString logFile = LogFileArgumentOf(QProcess::splitCommand(action.Arguments));
        if (logFile.isEmpty())
            logFile = LogFileOfBatchFile(action.Path);
        if (!logFile.isEmpty())
            return logFile;
    }
    return {};
}
