#pragma once
// This system's own scheduler service on platforms without one: registered tasks live as one JSON
// file each in the user's data folder, and the store keeps the user's crontab in step with them.
#include "tasks/UTaskDefinition.h"
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

struct TRegisteredTask {
    QString Name;
    TTaskDefinition Definition;
    QDateTime LastRunTime;
    int LastTaskResult = 0;
};

class TTaskStore {
public:
    // folder empty: "rondelo/tasks" under the user's data folder.
    explicit TTaskStore(QString folder = {});

    const QString &Folder() const { return FFolder; }
    // Whether the store folder exists or can be made.
    bool Usable() const;

    QStringList Names() const;
    std::optional<TRegisteredTask> Load(const QString &name) const;
    // Saves the task and rewrites this system's block of the crontab.
    void Register(const TRegisteredTask &task);
    // Removes the task and rewrites the crontab block; raises when the task is not stored.
    void Delete(const QString &name);
    // Records a run started by hand.
    void RecordRun(const QString &name, const QDateTime &when, int result);

    // Rebuilds this system's crontab block from every stored enabled task.
    void SyncCrontab() const;
    // The crontab lines of every stored task, as SyncCrontab writes them.
    QStringList CronBlockLines() const;

private:
    QString FileOf(const QString &name) const;
    void WriteFile(const TRegisteredTask &task) const;

    QString FFolder;
};
