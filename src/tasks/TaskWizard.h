#pragma once
// The "Scheduled task wizard": makes one scheduled task step by step (program, name and kind of
// trigger, trigger details, account, summary) on the task list's scheduler.
#include "tasks/saTask.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;

class TNewTaskWizard : public QDialog {
    Q_OBJECT
public:
    explicit TNewTaskWizard(QWidget *parent = nullptr);

    // The scheduler the wizard works on; set before the wizard is shown.
    void SetScheduler(TTaskScheduler *scheduler) { FScheduler = scheduler; }
    TTaskScheduler *Scheduler() const { return FScheduler; }
    // The task made or opened so far; none before Next on "Task Name".
    TTaskItem *Task() const { return FTask; }
    void ForgetTask() { FTask = nullptr; }
    void UpdateButtons();
    void UpdateNextEnabled();

    // The trigger kind ComboBox1 (and, for "Monthly", "T&he") stands for.
    TTriggerType SelectedKind() const;

    QStackedWidget *PageControl;
    QWidget *tsCustomData, *tsTaskName, *tsTriggerDetails, *tsAccountInfo, *tsFinished;

    QLineEdit *edtApplicationName;
    QPushButton *btnBrowse;
    QLineEdit *edtParameters;
    QLineEdit *edtWorkDir;
    QLineEdit *edtCreator;
    QPlainTextEdit *memComments;
    QCheckBox *ckbVistaHighestPrivileges;

    QLineEdit *edtTaskName;
    QComboBox *ComboBox1;
    QGroupBox *GroupBox1;
    QRadioButton *rbAnyUser, *rbSpecificUser;
    QLineEdit *edUser;
    QGroupBox *GroupBox2;
    QRadioButton *rbRemoteConnection, *rbLocalConnection;

    QWidget *pnlOneTimeOnly, *pnlDaily, *pnlWeekly, *pnlMonthly;
    QTimeEdit *dtStartTimeOnce;
    QDateEdit *dtStartDateOnce;
    QTimeEdit *dtStartTimeDaily;
    QRadioButton *rbEveryDay, *rbEvery;
    QSpinBox *seIntervalDaily;
    QLabel *lblDays;
    QDateEdit *dtStartDateDaily;
    QTimeEdit *dtStartTimeWeekly;
    QSpinBox *seWeekInterval;
    QList<QCheckBox *> WeekDayBoxes; // Monday .. Sunday; tag = day bit
    QTimeEdit *dtStartTimeMonthly;
    QRadioButton *rbMonthlyDate, *rbMonthlyDow;
    QSpinBox *seMonthDay;
    QComboBox *cbWhichWeek;
    QComboBox *cbDaysOfTheWeek;
    QList<QCheckBox *> MonthBoxes; // January .. December; tag = month bit

    QLineEdit *edtAccount;
    QLineEdit *edtPassword1;

    QLabel *lblTaskResult;
    QLabel *lblTaskNextTime;
    // Who starts the task: cron, or the desktop session's autostart for a logon trigger.
    QLabel *lblPerformedBy;
    QPushButton *btnAdvanced;

    QPushButton *btnBack, *btnNext, *btnCancel;

private:
    QWidget *BuildCustomDataPage();
    QWidget *BuildTaskNamePage();
    QWidget *BuildTriggerDetailsPage();
    QWidget *BuildAccountInfoPage();
    QWidget *BuildFinishPage();
    void ConnectNextEnabling();

    void btnNextClick();
    void btnBackClick();
    void btnBrowseClick();
    void btnAdvancedClick();
    void ComboBox1Change();
    void UpdateTriggerChoices();

    void NextOnCustomData();
    void NextOnTaskName();
    void NextOnTriggerDetails();
    void NextOnAccountInfo();
    void Finish();
    void FillTaskFromCustomData();
    void ShowTriggerPanel();
    void UpdateSummary();
    QString PerformedByText() const;
    void DropTask();
    void GoTo(QWidget *page);
    bool ContinuesToTriggerDetails() const;

    TTaskScheduler *FScheduler = nullptr;
    TTaskItem *FTask = nullptr;
    TTriggerType FKind = ttOnce;
    bool FCommentsEnlarged = false;
};

// Whether a trigger kind is an event kind (idle, start-up, log-on, session changes): such a
// trigger has no details page.
bool IsEventTrigger(TTriggerType kind);

// Runs the wizard on scheduler; a non-empty programPath prefills the program. Finish saves the
// task and answers true with it in task; Cancel drops unsaved work and answers false.
bool ExecuteNewTaskWizard(TTaskScheduler *scheduler, TTaskItem *&task, const QString &programPath,
                          QWidget *parent = nullptr);
