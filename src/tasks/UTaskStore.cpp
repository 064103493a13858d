/*
 * Keeps each task as a JSON file in one folder and brings the user's crontab and autostart entries
 * in line with those files. A task's name, percent-encoded, is the stem of its task file, wrapper,
 * run record and launcher. Register and Delete work out the new crontab text first, write it, then
 * change the files, and put back what they changed when a later step fails. CronBlockLines
 * rebuilds the block from all stored tasks, so one change to a task rewrites the whole block. Runs
 * report back through the record file, which RunAttempts parses.
 */
#include "tasks/UTaskStore.h"

#include "tasks/UCronSchedule.h"
#include "tasks/USchedulerUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <csignal>

namespace {
const QString TaskFileSuffix = QStringLiteral(".task");
// A task file of more than this is not one of ours; refuse it before reading it whole.
constexpr qint64 MaxTaskFileSize = 4 * 1024 * 1024;
constexpr qint64 MaxRecordFileSize = 64 * 1024;

// The percent sign is encoded too, so Names can decode a file name back to the exact task name:
// "50% off" becomes "50%25 off". The result is plain ASCII, which makes the Latin-1 conversion
// lossless.
QString EncodedName(const QString &name)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(name, " -_"));
}

QString AutostartFolder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG rules say that a relative path in this variable is to be ignored.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

void WriteText(const QString &path, const QByteArray &text)
{
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves the old content in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw EInOutError(QStringLiteral("%1: %2").arg(path, file.errorString()));
}

void RemoveFile(const QString &path)
{
    QFile file(path);
    // A file that is already gone counts as removed, so callers need not check first.
    if (file.exists() && !file.remove())
        throw EInOutError(QStringLiteral("%1: %2").arg(path, file.errorString()));
}

// A file as it was before a save, to put back when a later step fails.
class TFileSnapshot {
public:
    // Reads the content at once, so the snapshot has to be made before the first step that may
    // change the file.
    explicit TFileSnapshot(QString path) : FPath(std::move(path))
    {
        QFile file(FPath);
        FExisted = file.exists() && file.open(QIODevice::ReadOnly);
        if (FExisted)
            FText = file.readAll();
    }
    // Runs inside catch blocks that rethrow, so its own failures are swallowed; one that escaped
    // would hide the error being reported.
    void Restore() const noexcept
    {
        try {
            if (FExisted)
                WriteText(FPath, FText);
            else
                QFile::remove(FPath);
        } catch (...) {
        }
    }

private:
    QString FPath;
    bool FExisted = false;
    QByteArray FText;
};
}

namespace {
// One "key=value" field of the run record: "start" begins an attempt, every other field belongs to
// the attempt before it. (A record written before attempts had lines of their own holds one
// field a line, which reads as one attempt.)
void ReadRecordField(QList<TRunRecord> &attempts, const QString &field)
{
    // Only the first equals sign separates key and value, so an error text may contain more of
    // them.
    const qsizetype equals = field.indexOf(u'=');
    if (equals < 0)
        return;
    const QString key = field.left(equals), value = field.mid(equals + 1);
    if (key == u"start")
        attempts.append(TRunRecord{});
    // Fields ahead of the first start have no attempt to belong to and are dropped.
    if (attempts.isEmpty())
        return;
    TRunRecord &record = attempts.last();
    if (key == u"start")
        record.Start = QDateTime::fromString(value, Qt::ISODate);
    else if (key == u"end")
        record.End = QDateTime::fromString(value, Qt::ISODate);
    else if (key == u"pid")
        record.Pid = value.toLongLong();
    else if (key == u"exit")
        record.ExitCode = value.toInt();
    else if (key == u"error")
        record.Error = value;
    else if (key == u"stopped")
        record.StoppedAtLimit = value == u"limit";
    else if (key == u"skipped")
        record.Skipped = QDateTime::fromString(value, Qt::ISODate);
}
}

bool TRunRecord::Running() const
{
    // Signal 0 sends nothing and only asks whether the process can be signalled. The test for a
    // positive number matters because kill takes 0 and negative numbers as process groups.
    return Pid > 0 && !End.isValid() && ::kill(pid_t(Pid), 0) == 0;
}

TTaskStore::TTaskStore(QString folder) : FFolder(std::move(folder))
{
    if (FFolder.isEmpty())
        FFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/rondelo/tasks");
}

bool TTaskStore::Usable() const
{
    // Creates the folder when it is missing, so asking has that side effect; an existing folder
    // also gives true.
    return QDir().mkpath(FFolder);
}

// Task names are the user's free text: every character that could leave the folder or trouble a
// file system is percent-encoded, so "../x" or "a/b" stay plain files inside the store.
QString TTaskStore::FileOf(const QString &name) const { return FFolder + u'/' + EncodedName(name) + TaskFileSuffix; }
QString TTaskStore::WrapperOf(const QString &name) const { return FFolder + u'/' + EncodedName(name) + QStringLiteral(".run.sh"); }
QString TTaskStore::RecordOf(const QString &name) const { return FFolder + u'/' + EncodedName(name) + QStringLiteral(".lastrun"); }
QString TTaskStore::LauncherOf(const QString &name) const { return FFolder + u'/' + EncodedName(name) + QStringLiteral(".logon.sh"); }

QString TTaskStore::AutostartOf(const QString &name) const
{
    // One store's entries are told apart from another's by a hash of its folder.
    const QString store = QString::number(qHash(QDir(FFolder).absolutePath()), 16);
    return AutostartFolder() + QStringLiteral("/rondelo-%1-%2.desktop").arg(store, EncodedName(name));
}

QString TTaskStore::RunCommandOf(const QString &name) const
{
    // The script is handed to sh as an argument, so its file needs no execute permission.
    return QStringLiteral("/bin/sh ") + ShellQuote(WrapperOf(name));
}

QStringList TTaskStore::Names() const
{
    QStringList names;
    // Hidden files are included because a task name may begin with a dot, which encoding leaves as
    // it is.
    const QStringList files = QDir(FFolder).entryList({u'*' + TaskFileSuffix}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &file : files)
        names << QUrl::fromPercentEncoding(file.chopped(TaskFileSuffix.size()).toLatin1());
    return names;
}

std::optional<QByteArray> TTaskStore::StoredText(const QString &name) const
{
    QFile file(FileOf(name));
    // An empty result means only that there is no such file. Size and open failures raise, so a
    // damaged task is not mistaken for an absent one.
    if (!file.exists())
        return std::nullopt;
    if (file.size() > MaxTaskFileSize)
        throw ESchedulerError(QStringLiteral("%1: the task file is larger than %2 bytes").arg(file.fileName()).arg(MaxTaskFileSize));
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    return file.readAll();
}

std::optional<TRegisteredTask> TTaskStore::Load(const QString &name) const
{
    const std::optional<QByteArray> text = StoredText(name);
    if (!text)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw ESchedulerError(QStringLiteral("%1: not a task file (%2 at offset %3)")
                                  .arg(FileOf(name), error.errorString()).arg(error.offset));
    const QJsonObject json = document.object();
    TRegisteredTask task;
    // The name comes from the caller, who found it through the file name; the name stored inside
    // the JSON is not read.
    task.Name = name;
    task.Definition = TTaskDefinition::FromJson(json["definition"].toObject());
    return task;
}

QList<TRunRecord> TTaskStore::RunAttempts(const QString &name) const
{
    QFile file(RecordOf(name));
    // A missing, oversized or unreadable record counts as no attempts instead of raising an error.
    if (!file.exists() || file.size() > MaxRecordFileSize || !file.open(QIODevice::ReadOnly))
        return {};
    QList<TRunRecord> attempts;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        for (qsizetype from = 0; from < line.size();) {
            qsizetype to = line.indexOf(u'\t', from);
            // The error comes last and may hold a tab of its own.
            if (to < 0 || line.mid(from).startsWith(QStringLiteral("error=")))
                to = line.size();
            // A line of start, pid and exit fields parted by tabs comes here three times and fills
            // one attempt. An empty piece between two tabs has no equals sign and is skipped.
            ReadRecordField(attempts, line.mid(from, to - from));
            from = to + 1;
        }
    }
    // Attempts with an unreadable start are removed only after parsing; skipping them earlier
    // would have added their end and exit fields to the attempt before.
    attempts.removeIf([](const TRunRecord &attempt) { return !attempt.Start.isValid(); });
    return attempts;
}

std::optional<TRunRecord> TTaskStore::LastRun(const QString &name) const
{
    const QList<TRunRecord> attempts = RunAttempts(name);
    if (attempts.isEmpty())
        return std::nullopt;
    return attempts.last();
}

void TTaskStore::WriteFile(const TRegisteredTask &task) const
{
    const QJsonObject json{{"name", task.Name}, {"definition", task.Definition.ToJson()}};
    WriteText(FileOf(task.Name), QJsonDocument(json).toJson());
}

// The wrapper every run goes through, and for a logon trigger its launcher and autostart entry.
void TTaskStore::WriteRunFiles(const TRegisteredTask &task) const
{
    // Written for disabled tasks too, and for those without triggers, since a start from the
    // window goes through the same script.
    WriteText(WrapperOf(task.Name), WrapperScriptOf(task.Name, task.Definition, RecordOf(task.Name)).toUtf8());
    QString logon;
    if (task.Definition.Enabled) {
        // The first scheduled logon trigger is enough: the task has one launcher, and further
        // logon triggers add nothing to it.
        for (int i = 0; i < task.Definition.Triggers.size() && logon.isEmpty(); ++i) {
            // With exec the launcher's shell is replaced by the wrapper's instead of waiting
            // beside it.
            const TCronLine line = CronLineOf(task.Definition, i, QStringLiteral("exec ") + RunCommandOf(task.Name));
            if (line.Scheduled && line.AtLogon)
                logon = line.Line;
        }
    }
    if (logon.isEmpty()) {
        // Clears what an earlier version of the task's settings left behind. The entry goes before
        // the launcher, so no entry is left pointing at a missing script.
        RemoveFile(AutostartOf(task.Name));
        RemoveFile(LauncherOf(task.Name));
        return;
    }
    // For the same reason the launcher is written before the entry that names it.
    WriteText(LauncherOf(task.Name), (QStringLiteral("#!/bin/sh\n") + logon + u'\n').toUtf8());
    if (!QDir().mkpath(AutostartFolder()))
        throw EInOutError(QStringLiteral("%1: the autostart folder cannot be created").arg(AutostartFolder()));
    WriteText(AutostartOf(task.Name), AutostartEntryOf(task.Name, LauncherOf(task.Name)).toUtf8());
}

void TTaskStore::WriteCrontab(const QString &text) const
{
    TCrontab().Write(text);
}

void TTaskStore::Register(const TRegisteredTask &task)
{
    if (task.Name.trimmed().isEmpty())
        throw ESchedulerError(QStringLiteral("A task needs a name."));
    if (!QDir().mkpath(FFolder))
        throw EInOutError(QStringLiteral("%1: the task folder cannot be created").arg(FFolder));
    // Everything is worked out and captured before the first change. If reading or writing the
    // crontab raises here, the task's own files are still untouched.
    const QString before = TCrontab().Read();
    const QString after = ReplaceCronBlock(before, CronBlockLines(before, &task));
    const TFileSnapshot autostart(AutostartOf(task.Name)), launcher(LauncherOf(task.Name)), wrapper(WrapperOf(task.Name));
    // An unchanged text is not written again, as when only the description of a task was edited.
    if (after != before)
        WriteCrontab(after);
    try {
        WriteRunFiles(task);
        // The task file comes last because it is what makes the task exist for Names and Load. It
        // needs no snapshot: WriteText either replaces it whole or leaves the old one.
        WriteFile(task);
    } catch (...) {
        autostart.Restore();
        launcher.Restore();
        wrapper.Restore();
        if (after != before) {
            try {
                WriteCrontab(before);
            } catch (const Exception &) {
                // The save's own failure is the one to report.
            }
        }
        throw;
    }
}

void TTaskStore::Delete(const QString &name)
{
    // Only the file's presence is checked, not its content, so a damaged task can still be
    // deleted.
    if (!QFileInfo::exists(FileOf(name)))
        throw ESchedulerError(QStringLiteral("The task \"%1\" does not exist.").arg(name));
    const QString before = TCrontab().Read();
    const QString after = ReplaceCronBlock(before, CronBlockLines(before, nullptr, name));
    const TFileSnapshot autostart(AutostartOf(name));
    if (after != before)
        WriteCrontab(after);
    try {
        RemoveFile(AutostartOf(name));
        // Removed last, so when an earlier step fails the task is still listed and can be deleted
        // again.
        RemoveFile(FileOf(name));
    } catch (...) {
        autostart.Restore();
        if (after != before) {
            try {
                WriteCrontab(before);
            } catch (const Exception &) {
            }
        }
        throw;
    }
    // Nothing runs these any more; a leftover is harmless.
    QFile::remove(LauncherOf(name));
    QFile::remove(WrapperOf(name));
    QFile::remove(RecordOf(name));
    QFile::remove(RecordOf(name) + QStringLiteral(".lock"));
}

// Builds the block's lines from the stored tasks, with one difference applied that is not on disk
// yet: replace stands in for the stored version of a task being saved, and drop leaves out a task
// whose file is still there.
QStringList TTaskStore::CronBlockLines(const QString &crontab, const TRegisteredTask *replace, const QString &drop) const
{
    QStringList names = Names();
    if (replace && !names.contains(replace->Name))
        names << replace->Name;
    // A fixed order gives the same text for the same tasks, so the callers' comparison with the
    // existing crontab can tell that nothing changed.
    names.sort();
    QStringList lines;
    for (const QString &name : names) {
        if (!drop.isEmpty() && name == drop)
            continue;
        std::optional<TRegisteredTask> task;
        if (replace && name == replace->Name) {
            // The stored file is not read for this task, so saving over a damaged one works.
            task = *replace;
        } else {
            try {
                task = Load(name);
            } catch (const Exception &) {
                // Nothing tells what a damaged task should run, so it keeps running what it ran:
                // its lines stay as they are until the user deletes the task.
                lines << CronBlockLinesOf(crontab, name);
                continue;
            }
        }
        // No task here means the file vanished after the names were listed.
        if (!task || !task->Definition.Enabled)
            continue;
        QStringList taskLines;
        for (int i = 0; i < task->Definition.Triggers.size(); ++i) {
            const TCronLine line = CronLineOf(task->Definition, i, RunCommandOf(name));
            if (line.Scheduled && !line.AtLogon)
                taskLines << line.Line;
        }
        // A task with two timed triggers and a logon trigger gives its header and two lines; one
        // with only a logon trigger gives nothing, not even the header.
        if (!taskLines.isEmpty())
            lines << CronTaskHeader(name) << taskLines;
    }
    return lines;
}

TKeptSchedule TTaskStore::KeptScheduleOf(const QString &name) const
{
    TKeptSchedule kept;
    kept.AtLogon = QFileInfo::exists(AutostartOf(name));
    try {
        // Drops the header line; a task without lines gives an empty list, and its tail is empty
        // too.
        kept.CronLines = CronBlockLinesOf(TCrontab().Read(), name).mid(1);
    } catch (const Exception &e) {
        // The failure is handed back as text, so the caller still learns whether an autostart
        // entry exists.
        kept.CrontabError = e.Message();
    }
    return kept;
}

void TTaskStore::SyncCrontab() const
{
    const TCrontab crontab;
    const QString existing = crontab.Read();
    // The existing text is passed in as well, because the lines of damaged tasks are copied from
    // it.
    const QString wanted = ReplaceCronBlock(existing, CronBlockLines(existing));
    if (wanted != existing)
        crontab.Write(wanted);
}
