#pragma once
// The task properties form: shows and edits one scheduled task in four tabs (task, schedule,
// settings, custom data). Actions, settings flags, time limits and the selected trigger are edited
// here; the store keeps one model for every task, so the form has one layout.
#include "tasks/saTask.h"

#include <QByteArray>
#include <QDialog>
#include <optional>

class TTaskPropertiesDialog;

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTimeEdit;

// A list entry such as "30 days" as a duration ("P30D"); a text without a blank stays as it is.
QString ListTextToDuration(const QString &text);
// The index of the entry that matches duration, or -1.
int GetTimeIndex(const QStringList &entries, const QString &duration);

class TPropsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPropsDlg(TTaskItem *task, QWidget *parent = nullptr);

    // Reads the task from its file as the form opens, and remembers the file to tell at OK
    // whether it changed meanwhile.
    void ReadStoredTask();
    // OK: when the task file changed since the form read it, asks before the newer task is
    // replaced; No keeps the form open with its edits.
    void accept() override;

    void LoadVista();
    void StoreVista();
    void LoadScheduleTab();
    void ShowSelectedTrigger();
    void StoreSchedule();
    void RefreshSettingsStates();
    void DisableUnfollowedSettings();

    QTabWidget *PageControl1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4;

    // Task
    QWidget *PanelVistaTasks;
    QTableWidget *StringGrid1;
    QWidget *PanelExec;
    QLineEdit *LabeledEditName, *LabeledEditParameters, *LabeledEditWorkDir;
    QPushButton *Button1;
    QWidget *PanelEMail;
    QLineEdit *EditFrom, *EditTo, *EditSubject, *EditSMTPServer, *EditAttachment;
    QPlainTextEdit *EditMailMessage;
    QWidget *PanelMessageBox;
    QLineEdit *EditMessageTitle;
    QPlainTextEdit *EditMessage;
    QPushButton *btnAddAction, *btDeleteAction;
    QCheckBox *ckbVistaHighestPrivileges;

    // Schedule
    QLabel *lblNextRunTime, *lblLastRunTime;
    QComboBox *cbSchedule;
    QPushButton *btnEdit;
    QWidget *pnlOneTimeOnly, *pnlDaily, *pnlWeekly, *pnlMonthly;
    QTimeEdit *dtStartTimeOnce, *dtStartTimeDaily, *dtStartTimeWeekly, *dtStartTimeMonthly;
    QDateEdit *dtStartDateOnce, *dtStartDateDaily;
    QRadioButton *rbEveryDay, *rbEvery;
    QSpinBox *udIntervalDaily;
    QSpinBox *udWeekInterval;
    QList<QCheckBox *> WeekDayBoxes;
    QRadioButton *rbMonthlyDate, *rbMonthlyDow;
    QListWidget *seMonthDays;
    QComboBox *cbWhichWeek;
    QListWidget *cbDaysOfTheWeeks;
    QList<QCheckBox *> MonthBoxes;

    // Settings
    QWidget *PanelVistaSettings;
    QListWidget *ListVistaFlags;
    QComboBox *EditIdle, *EditIdleWait;
    QCheckBox *CheckTaskFails;
    QComboBox *EditRestartTime;
    QSpinBox *EditRestartCount;
    QCheckBox *CheckStopRuning;
    QComboBox *EditStopRuning;
    QCheckBox *CheckDeleteAfter;
    QComboBox *EditDeleteAfter;

    // Custom
    QPlainTextEdit *memComments, *memData;

    QPushButton *btnOK, *btnCancel;
    // The first generation's own schedule and settings pages, behind "&Edit...".
    TTaskPropertiesDialog *TaskPropertiesDialog1;

private:
    QWidget *BuildTaskTab();
    QWidget *BuildScheduleTab();
    QWidget *BuildSettingsTab();
    QWidget *BuildCustomTab();

    void LoadActionRow(int row);
    void StoreActionRow(int row);
    void ShowActionPanel(int row);
    void StringGrid1SelectCell(int row, int previousRow);
    void btnAddActionClick();
    void btDeleteActionClick();
    void BrowseProgram();
    void CheckBoxClick(QCheckBox *check, QComboBox *list);
    void FlagClick();
    void btnEditClick();

    bool StoredTaskChanged() const;
    bool MayReplaceChangedTask();

    TTaskItem *FTask;
    // The task file as the form read it (none: there was none); read only by ReadStoredTask.
    bool FStoredRead = false;
    std::optional<QByteArray> FStoredText;
    bool FQuiet = false;
    bool FLoadingGrid = false;
};

// Shows the form for task (of the task list's scheduler); OK stores and saves the task.
bool ExecuteTaskPropertiesDialog(TTaskItem *task, QWidget *parent = nullptr);
