#include "tasks/UTaskStore.h"

#include "tasks/UCronSchedule.h"
#include "tasks/USchedulerUtil.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace {
const QString TaskFileSuffix = QStringLiteral(".task");
// A task file of more than this is not one of ours; refuse it before reading it whole.
constexpr qint64 MaxTaskFileSize = 4 * 1024 * 1024;

QString OneLine(QString text)
{
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return text;
}
}

TTaskStore::TTaskStore(QString folder) : FFolder(std::move(folder))
{
    if (FFolder.isEmpty())
        FFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/rondelo/tasks");
}

bool TTaskStore::Usable() const
{
    return QDir().mkpath(FFolder);
}

// Task names are the user's free text: every character that could leave the folder or trouble a
// file system is percent-encoded, so "../x" or "a/b" stay plain files inside the store.
QString TTaskStore::FileOf(const QString &name) const
{
    return FFolder + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(name, " -_")) + TaskFileSuffix;
}

QStringList TTaskStore::Names() const
{
    QStringList names;
    const QStringList files = QDir(FFolder).entryList({u'*' + TaskFileSuffix}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &file : files)
        names << QUrl::fromPercentEncoding(file.chopped(TaskFileSuffix.size()).toLatin1());
    return names;
}

std::optional<TRegisteredTask> TTaskStore::Load(const QString &name) const
{
    QFile file(FileOf(name));
    if (!file.exists())
        return std::nullopt;
    if (file.size() > MaxTaskFileSize)
        throw ESchedulerError(QStringLiteral("%1: the task file is larger than %2 bytes").arg(file.fileName()).arg(MaxTaskFileSize));
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw ESchedulerError(QStringLiteral("%1: not a task file (%2 at offset %3)")
                                  .arg(file.fileName(), error.errorString()).arg(error.offset));
    const QJsonObject json = document.object();
    TRegisteredTask task;
    task.Name = name;
    task.Definition = TTaskDefinition::FromJson(json["definition"].toObject());
    task.LastRunTime = QDateTime::fromString(json["lastRunTime"].toString(), Qt::ISODate);
    task.LastTaskResult = json["lastTaskResult"].toInt();
    return task;
}

void TTaskStore::WriteFile(const TRegisteredTask &task) const
{
    if (task.Name.trimmed().isEmpty())
        throw ESchedulerError(QStringLiteral("A task needs a name."));
    if (!QDir().mkpath(FFolder))
        throw EInOutError(QStringLiteral("%1: the task folder cannot be created").arg(FFolder));
    const QJsonObject json{{"name", task.Name},
                           {"definition", task.Definition.ToJson()},
                           {"lastRunTime", task.LastRunTime.toString(Qt::ISODate)},
                           {"lastTaskResult", task.LastTaskResult}};
    QSaveFile file(FileOf(task.Name));
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    file.write(QJsonDocument(json).toJson());
    if (!file.commit())
        throw EInOutError(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
}

void TTaskStore::Register(const TRegisteredTask &task)
{
    WriteFile(task);
    SyncCrontab();
}

void TTaskStore::Delete(const QString &name)
{
    QFile file(FileOf(name));
    if (!file.exists())
        throw ESchedulerError(QStringLiteral("The task \"%1\" does not exist.").arg(name));
    if (!file.remove())
        throw EInOutError(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    SyncCrontab();
}

void TTaskStore::RecordRun(const QString &name, const QDateTime &when, int result)
{
    auto task = Load(name);
    if (!task)
        return;
    task->LastRunTime = when;
    task->LastTaskResult = result;
    WriteFile(*task);
}

QStringList TTaskStore::CronBlockLines() const
{
    QStringList lines;
    for (const QString &name : Names()) {
        std::optional<TRegisteredTask> task;
        try {
            task = Load(name);
        } catch (const Exception &) {
            continue; // a damaged task file schedules nothing; the task list shows the error
        }
        if (!task || !task->Definition.Enabled)
            continue;
        QStringList taskLines;
        for (int i = 0; i < task->Definition.Triggers.size(); ++i) {
            const TCronLine line = CronLineOf(task->Definition, i);
            if (line.Scheduled)
                taskLines << line.Line;
        }
        if (!taskLines.isEmpty())
            lines << QStringLiteral("# task: ") + OneLine(name) << taskLines;
    }
    return lines;
}

void TTaskStore::SyncCrontab() const
{
    const TCrontab crontab;
    const QString existing = crontab.Read();
    const QString wanted = ReplaceCronBlock(existing, CronBlockLines());
    if (wanted != existing)
        crontab.Write(wanted);
}
