#pragma once
// This system's own scheduler service on platforms without one: registered tasks live as one JSON
// file each in the user's data folder, beside a generated wrapper script and the record of the
// last run that the wrapper writes; the store keeps the user's crontab and autostart entries in
// step with them.
#include "tasks/UTaskDefinition.h"
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct TRegisteredTask {
    QString Name;
    TTaskDefinition Definition;
};

// What the wrapper recorded of one attempt of the last run.
struct TRunRecord {
    QDateTime Start, End;
    qint64 Pid = 0;     // while running
    int ExitCode = 0;   // after the end
    QString Error;      // the run could not start
    bool StoppedAtLimit = false; // ended by the task's time limit
    QDateTime Skipped;  // the last start left out because this run was still going
    bool Running() const;
};

// What still starts a task whose file cannot be read: its lines in the crontab block, which every
// save carries over unchanged, and its autostart entry; both go when the task is deleted.
struct TKeptSchedule {
    QStringList CronLines;
    bool AtLogon = false;
    QString CrontabError; // the crontab could not be read, so its lines are unknown
    bool Scheduled() const { return !CronLines.isEmpty() || AtLogon; }
};

class TTaskStore {
public:
    // folder empty: "rondelo/tasks" under the user's data folder.
    explicit TTaskStore(QString folder = {});

    const QString &Folder() const { return FFolder; }
    // Whether the store folder exists or can be made.
    bool Usable() const;

    QStringList Names() const;
    // Raises when the task file cannot be read or is damaged.
    std::optional<TRegisteredTask> Load(const QString &name) const;
    // The task file's bytes as they are now, to tell later whether someone changed it; none when
    // there is no such task. Raises when the file cannot be read.
    std::optional<QByteArray> StoredText(const QString &name) const;
    // Writes the crontab block and the autostart entry, then the wrapper and the task file; when a
    // later step fails the crontab and the entry are put back as they were.
    void Register(const TRegisteredTask &task);
    // Removes the task in the same order; raises when the task is not stored.
    void Delete(const QString &name);
    // The attempts of the task's last run, one for each start that a restart tried again, in the
    // order they were made; none when it never ran.
    QList<TRunRecord> RunAttempts(const QString &name) const;
    // Its last attempt; none when it never ran.
    std::optional<TRunRecord> LastRun(const QString &name) const;

    // Rebuilds this system's crontab block from every stored enabled task.
    void SyncCrontab() const;
    // The crontab lines of every stored task, with replace standing in for its stored namesake and
    // the task named drop left out. A task whose file is damaged keeps its lines of crontab.
    QStringList CronBlockLines(const QString &crontab, const TRegisteredTask *replace = nullptr,
                               const QString &drop = {}) const;
    // What still starts a task whose file is damaged.
    TKeptSchedule KeptScheduleOf(const QString &name) const;

    // The files of one task.
    QString FileOf(const QString &name) const;
    QString WrapperOf(const QString &name) const;
    QString RecordOf(const QString &name) const;
    QString LauncherOf(const QString &name) const;
    QString AutostartOf(const QString &name) const;
    // The command a crontab line or the window runs for the task.
    QString RunCommandOf(const QString &name) const;

private:
    void WriteFile(const TRegisteredTask &task) const;
    void WriteRunFiles(const TRegisteredTask &task) const;
    void WriteCrontab(const QString &text) const;

    QString FFolder;
};
