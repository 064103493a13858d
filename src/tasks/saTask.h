#pragma once
// The task scheduler as the task windows see it: a sorted list of tasks, each with its program,
// settings, account and triggers. On this platform the scheduler service is our own task store
// (one file a task) and the user's crontab runs the triggers cron can express.
#include "tasks/USchedulerUtil.h"
#include "tasks/UTaskDefinition.h"
#include "tasks/UTaskStore.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class TTaskItem;
class TTaskScheduler;
class TTriggers;

enum TTriggerType {
    ttOnce, ttDaily, ttWeekly, ttMonthlyDate, ttMonthlyDow, ttOnIdle, ttAtStartup, ttAtLogon,
    ttOnConnect, ttOnDisconnect, ttOnLock, ttOnUnlock, ttUnknown
};

// Weeks of a day-of-week monthly trigger, one bit each.
enum TVistaMDOWWeek { tvmdowFirst = 0x1, tvmdowSecond = 0x2, tvmdowThird = 0x4, tvmdowFourth = 0x8, tvmdowLast = 0x10 };
using TVistaMDOWWeeks = int;

union TRIGGER_TYPE_UNION {
    struct { quint16 DaysInterval; } Daily;
    struct { quint16 WeeksInterval; quint16 rgfDaysOfTheWeek; } Weekly;
    struct { quint32 rgfDays; quint16 rgfMonths; } MonthlyDate;
    struct { quint16 wWhichWeek; quint16 rgfDaysOfTheWeek; quint16 rgfMonths; } MonthlyDOW;
    quint8 Raw[8];
};

constexpr quint32 TASK_TRIGGER_FLAG_HAS_END_DATE = 0x1;
constexpr quint32 TASK_TRIGGER_FLAG_KILL_AT_DURATION_END = 0x2;
constexpr quint32 TASK_TRIGGER_FLAG_DISABLED = 0x4;

struct TASK_TRIGGER {
    quint16 cbTriggerSize = sizeof(TASK_TRIGGER);
    quint16 Reserved1 = 0;
    quint16 wBeginYear = 0, wBeginMonth = 0, wBeginDay = 0;
    quint16 wEndYear = 0, wEndMonth = 0, wEndDay = 0;
    quint16 wStartHour = 0, wStartMinute = 0;
    quint32 MinutesDuration = 0;
    quint32 MinutesInterval = 0;
    quint32 rgFlags = 0;
    quint32 TriggerType = 0;
    TRIGGER_TYPE_UNION Type{};
    quint16 Reserved2 = 0;
    quint16 wRandomMinutesInterval = 0;
};
static_assert(sizeof(TASK_TRIGGER) == 48, "the trigger record keeps its published size");

class TTrigger {
public:
    explicit TTrigger(TTriggers *owner);

    TTriggerType TriggerType() const { return TTriggerType(FTaskTrigger.TriggerType & 0xFF); }
    void SetTriggerType(TTriggerType type) { FTaskTrigger.TriggerType = (FTaskTrigger.TriggerType & ~0xFFu) | quint32(type); }
    QDate BeginDate() const;
    void SetBeginDate(const QDate &date);
    QDate EndDate() const;
    void SetEndDate(const QDate &date);
    QTime StartTime() const;
    void SetStartTime(const QTime &time);
    quint32 Duration() const;
    void SetDuration(quint32 minutes);
    quint32 Interval() const;
    void SetInterval(quint32 minutes);
    bool Enabled() const { return !(FTaskTrigger.rgFlags & TASK_TRIGGER_FLAG_DISABLED); }
    void SetEnabled(bool enabled);
    bool HasEndDate() const { return FTaskTrigger.rgFlags & TASK_TRIGGER_FLAG_HAS_END_DATE; }
    void SetHasEndDate(bool value);
    bool KillAtDurationEnd() const;
    void SetKillAtDurationEnd(bool value);
    const TRIGGER_TYPE_UNION &Details() const { return FTaskTrigger.Type; }
    void SetDetails(const TRIGGER_TYPE_UNION &details) { FTaskTrigger.Type = details; }
    const QString &UserName() const { return FUserName; }
    void SetUserName(const QString &name) { FUserName = name; }
    int ConnectionType() const { return FConnectionType; }
    void SetConnectionType(int value) { FConnectionType = value; }
    TVistaMDOWWeeks VistaMonthlyDOWWeeks() const { return FVistaMDOWWeeks; }
    void SetVistaMonthlyDOWWeeks(TVistaMDOWWeeks weeks);
    QString AsString() const;
    // Empty when cron runs this trigger; otherwise why this platform does not schedule it.
    QString PlatformNote() const;

    const TASK_TRIGGER &Record() const { return FTaskTrigger; }
    // The stored trigger this object edits; -1 while unbound.
    int BoundIndex() const { return FBound; }

private:
    friend class TTriggers;
    TTriggerDefinition *Bound() const;
    QString StartBoundaryText() const;
    QString EndBoundaryText() const;
    QDateTime StartDateTime() const;
    void ReadBound();
    void WriteBound();

    int FBound = -1;
    TASK_TRIGGER FTaskTrigger;
    TTriggers *FTaskTriggers;
    int FConnectionType = 0;
    QString FUserName;
    TVistaMDOWWeeks FVistaMDOWWeeks = 0;
};

class TTriggers {
public:
    explicit TTriggers(TTaskItem *owner) : FTaskItem(owner) {}

    int Count() const { return int(FItems.size()); }
    TTrigger *Items(int index) const;
    TTrigger *Add(TTriggerType type);
    void Clear();
    void InitTriggers();
    void UpdateTriggers();
    void GetTriggerStrings(QStringList &strings) const;
    TTaskItem *TaskItem() const { return FTaskItem; }

private:
    TTaskItem *FTaskItem;
    std::vector<std::unique_ptr<TTrigger>> FItems;
};

enum TTaskStatus {
    tsReady, tsRunning, tsDisabled, tsHasNotRun, tsNoMoreRuns, tsNotScheduled, tsTerminated, tsNoValidTriggers,
    ts2Unknown, ts2Disabled, ts2Queued, ts2Ready, ts2Running,
    // This platform's own: the last run's program could not be started; the task file cannot be read.
    tsCouldNotStart, tsDamaged
};
enum TTaskPriority { tpIdle, tpNormal, tpHigh, tpRealTime };
enum TTaskInstancesPolicy { tipParallel, tipQueue, tipIgnoreNew, tipStopExisting };

enum TTaskVistaFlag {
    tfvAllowDemandStart, tfvAllowHardTerminate, tfvDisallowStartIfOnBatteries, tfvStopIfGoingOnBatteries,
    tfvEnabled, tfvHidden, tfvRunOnlyIfIdle, tfvStopOnIdleEnd, tfvRestartOnIdle, tfvRunOnlyIfNetworkAvailable,
    tfvStartWhenAvailable, tfvWakeToRun, tfvNeedLogon
};
using TTaskVistaFlags = int; // bit n = TTaskVistaFlag n
constexpr TTaskVistaFlags VistaFlag(TTaskVistaFlag flag) { return 1 << int(flag); }

// ExecutionTimeLimit, RestartInterval, RestartCount, DeleteExpiredTaskAfter, idle WaitTimeout, IdleDuration.
using TTimeProperties = std::array<QString, 6>;

class TTaskItem {
public:
    TTaskItem(TTaskScheduler *scheduler, QString internalName);
    ~TTaskItem();

    QString Name() const { return RemoveJobExtension(FTaskName); }
    const QString &InternalName() const { return FTaskName; }

    QString ApplicationName();
    void SetApplicationName(const QString &value);
    QString Parameters();
    void SetParameters(const QString &value);
    QString WorkingDirectory();
    void SetWorkingDirectory(const QString &value);
    QString Comment() const;
    void SetComment(const QString &value);
    QString Creator() const;
    void SetCreator(const QString &value);
    QString AccountName() const;
    TTaskVistaFlags VistaFlags() const;
    void SetVistaFlags(TTaskVistaFlags flags);
    void SetMaxRunTime(quint32 milliseconds);
    TTaskStatus Status() const;
    int ExitCode() const;
    QDateTime MostRecentRunTime() const;
    QDateTime NextRunTime() const;
    TTriggers *Triggers() const { return FTriggers.get(); }
    QString TriggerString() const;
    TTaskInstancesPolicy TaskInstancesPolicy() const;
    void SetTaskInstancesPolicy(TTaskInstancesPolicy policy);
    int CurrentAction = 0;
    int ActionsCount() const;
    QString MailSendFrom() const;
    void SetMailSendFrom(const QString &value);
    QString MailSendTo() const;
    void SetMailSendTo(const QString &value);
    QString MailContent() const;
    void SetMailContent(const QString &value);
    QString MailServer() const;
    void SetMailServer(const QString &value);
    QString MailSubject() const;
    void SetMailSubject(const QString &value);
    QString MessTitle() const;
    void SetMessTitle(const QString &value);
    QString MessText() const;
    void SetMessText(const QString &value);
    bool IsRegistered() const { return FRegistered; }
    TTaskScheduler *TaskScheduler() const { return FTaskManager; }
    // The stored definition; raises when the task has none.
    TTaskDefinition &Definition() const;
    bool HasDefinition() const { return FTaskDefinition != nullptr; }

    void Activate();
    // Reads the task file again, so that a form shows the task as it is stored now rather than as
    // the last Refresh saw it. Raises when the task is no longer stored.
    void ReadStored();
    void Deactivate(bool saveChanges);
    void Run();
    // Sets the account the task runs as and registers the task at once.
    void SetAccountInformation(const QString &accountName, const QString &password);
    // The same without registering: the task is stored by a later Deactivate(true).
    void SetAccount(const QString &accountName, const QString &password);
    void GetTasksLists(QStringList &targets, QStringList &kinds) const;
    void InsertAction(TActionKind type);
    void RemoveAction(int index);
    void GetTimeProperties(TTimeProperties &values) const;
    void SetTimeProperties(const TTimeProperties &values);
    QByteArray GetBinaryData() const;
    void SetBinaryData(const QByteArray &data);
    // One line for each trigger this platform keeps but does not run, and for each setting the
    // task has set that its runs do not follow.
    QStringList PlatformNotes() const;
    // The load error of a task whose file is damaged; empty for a sound task.
    const QString &Damage() const { return FDamage; }

private:
    friend class TTaskScheduler;
    void NeedTask() const;
    void NeedRegistered() const;
    void EnsureAction();
    TActionDefinition &Action(int index) const;
    QString CurrentActionText(QString TActionDefinition::*field) const;
    void SetCurrentActionText(QString TActionDefinition::*field, const QString &value);
    void Register();
    bool UnchangedSinceStored() const;

    TTaskScheduler *FTaskManager;
    QString FTaskName;
    std::unique_ptr<TTriggers> FTriggers;
    std::unique_ptr<TTaskDefinition> FTaskDefinition;
    bool FRegistered = false;
    QString FDamage;
    QString FTaskSched2UserID;
};

enum TTaskDuplicate { tdError, tdActivateFirst };
using TOnBeforeTaskAddedEvent = std::function<void(TTaskScheduler *sender, TTaskItem *task, bool &canAdd)>;

class TTaskScheduler {
public:
    // storeFolder empty: the user's own store in the data folder.
    explicit TTaskScheduler(const QString &storeFolder = {});
    ~TTaskScheduler();

    bool Active() const { return FActive; }
    void SetActive(bool active);
    bool AutoRefresh = false;
    TTaskDuplicate Duplicate = tdError;
    TOnBeforeTaskAddedEvent OnBeforeTaskAdded;
    bool UseTaskScheduler1Only = false;
    bool ShowHidden = false;
    QString CurrentFolderPath;
    QString Version() const { return QStringLiteral("2.0.9"); }
    void SetVersion(const QString &) {}

    TTaskItem *Items(int index) const;
    int Count() const { return int(FItems.size()); }
    QString TargetComputer() const;
    void SetTargetComputer(const QString &computer);
    bool RunningVistaOrLater() const { return FVistaOrLater && !UseTaskScheduler1Only; }

    void Open();
    void Close();
    void Refresh();
    void Clear();
    bool StartScheduler();
    TTaskItem *ActivateTask(const QString &taskName);
    TTaskItem *CreateNewItem(const QString &taskName);
    void DeleteTask(const QString &taskName);

    TTaskStore &Store() { return FStore; }

private:
    // A listed item for a stored task; a damaged file gives an item that carries the load error.
    std::unique_ptr<TTaskItem> LoadItem(const QString &name, const QString &internalName);
    // Index of the item named key, or where it would go; found tells which.
    int Lookup(const QString &key, bool &found) const;
    void NeedConnection() const;

    TTaskStore FStore;
    bool FActive = false;
    bool FVistaOrLater;
    QString FTargetPC;
    std::vector<std::unique_ptr<TTaskItem>> FItems;
};
