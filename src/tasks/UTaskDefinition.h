#pragma once
// A task as this system's own scheduler keeps it: what it runs, its settings, its account and its
// triggers, in the shape of the newer scheduler generation so that tasks and triggers read and
// write one model. Stored as JSON, one file a task.
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

// Trigger kinds, numbered as the newer scheduler numbers them.
enum class TTriggerKind : int {
    Event = 0, Time = 1, Daily = 2, Weekly = 3, Monthly = 4, MonthlyDOW = 5, Idle = 6,
    Registration = 7, Boot = 8, Logon = 9, SessionStateChange = 11
};

struct TTriggerDefinition {
    int Type = 0;
    QString StartBoundary;
    QString EndBoundary;
    int DaysInterval = 1;
    int WeeksInterval = 1;
    int DaysOfWeek = 0;      // bit 0 = Sunday
    quint32 DaysOfMonth = 0; // bit 0 = day 1
    int MonthsOfYear = 0;    // bit 0 = January
    int WeeksOfMonth = 0;    // bit 0 = first week
    bool RunOnLastWeekOfMonth = false;
    QString RepetitionInterval;
    QString RepetitionDuration;
    bool StopAtDurationEnd = false;
    int StateChange = 0;
    QString UserId;

    QJsonObject ToJson() const;
    static TTriggerDefinition FromJson(const QJsonObject &json);
};

enum class TActionKind : int { Exec = 0, ComHandler = 5, SendEmail = 6, ShowMessage = 7 };

struct TActionDefinition {
    int Type = 0;
    QString Path, Arguments, WorkingDirectory;          // program
    QString To, From, Subject, Body, Server;            // e-mail
    QString Title, MessageBody;                         // message

    QJsonObject ToJson() const;
    static TActionDefinition FromJson(const QJsonObject &json);
};

// Logon types of the principal.
constexpr int LogonPassword = 1;
constexpr int LogonInteractiveToken = 3;
constexpr int LogonServiceAccount = 5;

struct TTaskDefinition {
    // registration information
    QString Description, Author;
    // principal
    QString UserId;
    int LogonType = LogonInteractiveToken;
    int RunLevel = 0; // 1: run with highest privileges (kept; cron has no elevation)
    // settings
    bool AllowDemandStart = true, AllowHardTerminate = true, DisallowStartIfOnBatteries = true,
         StopIfGoingOnBatteries = true, Enabled = true, Hidden = false, RunOnlyIfIdle = false,
         StopOnIdleEnd = true, RestartOnIdle = false, RunOnlyIfNetworkAvailable = false,
         StartWhenAvailable = false, WakeToRun = false;
    int MultipleInstances = 2;
    QString ExecutionTimeLimit = QStringLiteral("PT72H");
    QString RestartInterval;
    int RestartCount = 0;
    QString DeleteExpiredTaskAfter;
    QString IdleWaitTimeout = QStringLiteral("PT1H");
    QString IdleDuration = QStringLiteral("PT10M");
    QString Data;
    // The saving session's locale and desktop variables, set again for every scheduled run.
    QMap<QString, QString> Environment;

    QList<TActionDefinition> Actions;
    QList<TTriggerDefinition> Triggers;

    QJsonObject ToJson() const;
    static TTaskDefinition FromJson(const QJsonObject &json);
};
