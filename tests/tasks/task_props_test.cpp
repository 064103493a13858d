/*
 * Checks how stored durations are turned into list wording and back, and how the properties form
 * moves a task's settings between the scheduler's store and its controls. Most form tests save a
 * task, activate it, load a form that is never shown, change controls, save, and read the stored
 * definition back. Two tests run the real modal dialog instead, arming their answers before it
 * opens because the call blocks until it closes. Settings that cron cannot follow must survive a
 * save unchanged and be named in the task's platform notes.
 */
#include "TaskWindowsFixture.h"

#include "tasks/AccountDetails.h"
#include "tasks/Props.h"
#include "tasks/UPlatformSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>

// Hours and minutes are time parts and go behind "PT", days are a date part and go behind "P"
// alone: "5 minutes" gives PT5M, "30 days" gives P30D. Text that is not a number with a unit, such
// as "Immediately" or a bare "3", comes back unchanged.
TEST(DurationTextTest, ListTextBecomesADuration)
{
    const struct {
        const char *Text, *Duration;
    } cases[] = {{"1 hour", "PT1H"},   {"30 days", "P30D"}, {"5 minutes", "PT5M"}, {"1 minute", "PT1M"},
                 {"Immediately", "Immediately"}, {"3", "3"}, {"", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(ListTextToDuration(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Duration)) << c.Text;
}

TEST(DurationTextTest, DurationFindsItsListEntry)
{
    const QStringList stop = {"1 hour", "2 hours", "4 hours", "8 hours", "12 hours", "1 day", "3 days"};
    const QStringList deleteAfter = {"Immediately", "30 days", "90 days", "180 days", "365 days"};
    const QStringList idle = {"1 minute", "5 minutes", "10 minutes", "15 minutes", "30 minutes", "1 hour"};
    // An Index of -1 means that no entry was found. The lookup does not convert between units:
    // PT72H finds nothing although the list has "3 days", whereas the form itself does show "3
    // days" for that limit. A prefix without a number, "PT", finds nothing either.
    const struct {
        const QStringList *Entries;
        const char *Duration;
        int Index;
    } cases[] = {{&stop, "PT2H", 4},        {&stop, "PT4H", 2},         {&stop, "PT72H", -1},
                 {&stop, "", -1},           {&stop, "P1D", 5},          {&deleteAfter, "P180D", 3},
                 {&deleteAfter, "P30D", 1}, {&idle, "PT15M", 3},        {&idle, "PT1H", 5},
                 {&idle, "PT5M", 1},        {&stop, "PT", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(GetTimeIndex(*c.Entries, QString::fromUtf8(c.Duration)), c.Index) << c.Duration;
}

// The form loaded and stored without being shown, as ExecuteTaskPropertiesDialog does around exec.
class TaskPropsTest : public TaskWindowsFixture {
protected:
    // EXPECT_NE is used because the fatal ASSERT macros only work in functions returning void. On
    // a missing task the failure is recorded, but the null pointer still goes back to the caller.
    TTaskItem *Task(const QString &name)
    {
        TTaskItem *task = FStoreScheduler->ActivateTask(name);
        EXPECT_NE(task, nullptr);
        return task;
    }

    // Tests may change Definition() between Task and Load, so the Activate here must not discard
    // those changes when the task is already active. When a test has deactivated the task in
    // between, this call is what makes it active again before LoadVista fills the controls.
    std::unique_ptr<TPropsDlg> Load(TTaskItem *task)
    {
        auto form = std::make_unique<TPropsDlg>(task);
        task->Activate();
        form->LoadVista();
        return form;
    }

    // StoreVista has to come first: it moves the control values into the task, and
    // Deactivate(true) then brings the task to the store. The other way round, Stored would return
    // the definition without the edits.
    void Save(TPropsDlg &form, TTaskItem *task)
    {
        form.StoreVista();
        task->Deactivate(true);
    }
};

// The stop list's text, tick and enabled state move together. The delete list differs:
// "Immediately" is shown with its box clear, while "30 days" ticks it. PT72H appears as "3 days",
// so a limit need not be spelt like its entry to be recognised.
TEST_F(TaskPropsTest, TimeLimitsSelectTheirEntriesAndCheckTheirBoxes)
{
    SaveDailyTask(QStringLiteral("Limits"));
    const struct {
        const char *Limit, *DeleteAfter;
        const char *StopText;
        bool StopChecked;
        const char *DeleteText;
        bool DeleteChecked;
    } cases[] = {{"PT2H", "P180D", "2 hours", true, "180 days", true},
                 {"PT4H", "", "4 hours", true, "", false},
                 {"PT72H", "P30D", "3 days", true, "30 days", true},
                 {"PT1M", "Immediately", "1 minute", true, "Immediately", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Limit);
        // No round saves, so both fields are overwritten each time and nothing carries over from
        // the row before.
        TTaskItem *task = Task(QStringLiteral("Limits"));
        task->Definition().ExecutionTimeLimit = QString::fromUtf8(c.Limit);
        task->Definition().DeleteExpiredTaskAfter = QString::fromUtf8(c.DeleteAfter);
        auto form = Load(task);
        EXPECT_EQ(form->EditStopRuning->currentText(), QString::fromUtf8(c.StopText));
        EXPECT_EQ(form->CheckStopRuning->isChecked(), c.StopChecked);
        EXPECT_EQ(form->EditStopRuning->isEnabled(), c.StopChecked);
        EXPECT_EQ(form->EditDeleteAfter->currentText(), QString::fromUtf8(c.DeleteText));
        EXPECT_EQ(form->CheckDeleteAfter->isChecked(), c.DeleteChecked);
    }
}

TEST_F(TaskPropsTest, CheckBoxesChooseOrClearTheirLists)
{
    SaveDailyTask(QStringLiteral("Restart"));
    TTaskItem *task = Task(QStringLiteral("Restart"));
    task->Definition().RestartInterval = QStringLiteral("PT10M");
    task->Definition().RestartCount = 3;
    auto form = Load(task);
    EXPECT_TRUE(form->CheckTaskFails->isChecked());
    EXPECT_EQ(form->EditRestartTime->currentText(), QStringLiteral("10 minutes"));
    EXPECT_EQ(form->EditRestartCount->value(), 3);

    // click() takes the same path as a user's click, including its signals, and does nothing on a
    // disabled button. That is why the click on CheckDeleteAfter further down leaves its list
    // empty.
    form->CheckTaskFails->click();
    EXPECT_FALSE(form->EditRestartTime->isEnabled());
    EXPECT_FALSE(form->EditRestartCount->isEnabled());
    // No run here deletes a task: the box cannot be ticked.
    form->CheckDeleteAfter->click();
    EXPECT_EQ(form->EditDeleteAfter->currentText(), QString());
    form->CheckStopRuning->click();
    EXPECT_FALSE(form->CheckStopRuning->isChecked());
    // Ticking the box again does not bring back the earlier limit but selects "8 hours", which is
    // stored below as PT8H.
    form->CheckStopRuning->click();
    EXPECT_EQ(form->EditStopRuning->currentText(), QStringLiteral("8 hours"));
    Save(*form, task);

    const auto stored = Stored(QStringLiteral("Restart"));
    ASSERT_TRUE(stored.has_value());
    // Unticking the restart box clears only the interval. The count of 3 stays in the definition,
    // so an empty interval is what marks restarting as off.
    EXPECT_EQ(stored->Definition.RestartInterval, QString());
    EXPECT_EQ(stored->Definition.RestartCount, 3);
    EXPECT_EQ(stored->Definition.DeleteExpiredTaskAfter, QString());
    EXPECT_EQ(stored->Definition.ExecutionTimeLimit, QStringLiteral("PT8H"));
}

// The runs follow the first entry of the stop and restart lists as any other: its box is ticked.
TEST_F(TaskPropsTest, FirstEntryTicksItsBoxAndIsStored)
{
    SaveDailyTask(QStringLiteral("First"));
    TTaskItem *task = Task(QStringLiteral("First"));
    auto form = Load(task);
    const struct {
        QComboBox *List;
        QCheckBox *Check;
    } groups[] = {{form->EditStopRuning, form->CheckStopRuning}, {form->EditRestartTime, form->CheckTaskFails}};
    // Index 0 is the edge case: it is a real choice, and only -1 stands for no selection in a
    // combo box. A test for "greater than zero" would leave the box clear and lose the 1 hour and
    // 1 minute limits.
    for (const auto &group : groups) {
        group.List->setCurrentIndex(0);
        // The selection is made from code rather than by a user, so the states of the boxes are
        // refreshed explicitly before they are checked.
        form->RefreshSettingsStates();
        EXPECT_TRUE(group.Check->isChecked()) << group.List->objectName().toStdString();
        EXPECT_TRUE(group.List->isEnabled()) << group.List->objectName().toStdString();
    }
    Save(*form, task);
    EXPECT_EQ(Stored(QStringLiteral("First"))->Definition.ExecutionTimeLimit, QStringLiteral("PT1H"));
    EXPECT_EQ(Stored(QStringLiteral("First"))->Definition.RestartInterval, QStringLiteral("PT1M"));
}

TEST_F(TaskPropsTest, SettingsNoRunFollowsAreShownDisabledWithTheReason)
{
    SaveDailyTask(QStringLiteral("Idle"));
    TTaskItem *task = Task(QStringLiteral("Idle"));
    task->Definition().IdleWaitTimeout = QStringLiteral("PT5M");
    auto form = Load(task);
    // Even a task that waits for idleness keeps its idle settings as they are.
    form->ListVistaFlags->item(tfvRunOnlyIfIdle)->setCheckState(Qt::Checked);
    const QString notFollowed = QStringLiteral("Not followed on this platform: ");
    const QList<int> unfollowed = {tfvDisallowStartIfOnBatteries, tfvStopIfGoingOnBatteries, tfvRunOnlyIfIdle, tfvStopOnIdleEnd,
                                   tfvRestartOnIdle, tfvRunOnlyIfNetworkAvailable, tfvStartWhenAvailable, tfvWakeToRun,
                                   tfvNeedLogon};
    // The flag constants double as row numbers of ListVistaFlags, so reordering either the rows or
    // the constants breaks the lookup. Each row must be either enabled without the notice or
    // disabled with it, which catches a flag that is in only one of the two states.
    for (int bit = 0; bit <= tfvNeedLogon; ++bit) {
        const QListWidgetItem *flag = form->ListVistaFlags->item(bit);
        SCOPED_TRACE(flag->text().toStdString());
        EXPECT_EQ(bool(flag->flags() & Qt::ItemIsEnabled), !unfollowed.contains(bit));
        EXPECT_EQ(flag->toolTip().startsWith(notFollowed), unfollowed.contains(bit)) << flag->toolTip().toStdString();
    }
    // The casts give the check boxes and combo boxes one common type, which the braced list needs
    // for its element type to be deduced.
    for (QWidget *control : {static_cast<QWidget *>(form->EditIdle), static_cast<QWidget *>(form->EditIdleWait),
                             static_cast<QWidget *>(form->CheckDeleteAfter), static_cast<QWidget *>(form->EditDeleteAfter)}) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_FALSE(control->isEnabled());
        EXPECT_TRUE(control->toolTip().startsWith(notFollowed)) << control->toolTip().toStdString();
    }
    for (QWidget *control : {static_cast<QWidget *>(form->CheckStopRuning), static_cast<QWidget *>(form->CheckTaskFails)})
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_EQ(form->EditIdle->currentText(), QStringLiteral("5 minutes"));
    Save(*form, task);
    const auto stored = Stored(QStringLiteral("Idle"));
    // The row was ticked from code although the user cannot change it, and it still reaches the
    // store. Saving therefore reads disabled rows too and does not skip or reset them.
    EXPECT_TRUE(stored->Definition.RunOnlyIfIdle);
    EXPECT_EQ(stored->Definition.IdleWaitTimeout, QStringLiteral("PT5M"));
    EXPECT_TRUE(task->PlatformNotes().contains(QStringLiteral("Start if the computer is idle: ") + IdleSettingsNotFollowed))
        << task->PlatformNotes().join(u'\n').toStdString();
}

// Each stop limit a task may hold: the list shows it, and OK without a change stores the task
// byte for byte as it was, whatever the list offers.
TEST_F(TaskPropsTest, OkWithoutChangesLeavesTheTaskFileAsItWas)
{
    // The rows mix limits that have a list entry, limits with the same length in another unit, and
    // limits outside the usual choices. PT90S is worded as "90 seconds", while PT0S is shown as
    // its raw text and still counts as a set limit.
    const struct {
        const char *Limit, *Shown;
        bool Checked;
    } cases[] = {{"", "", false},          {"PT1H", "1 hour", true},    {"PT2H", "2 hours", true},
                 {"PT12H", "12 hours", true}, {"P3D", "3 days", true},   {"PT72H", "3 days", true},
                 {"PT1M", "1 minute", true},  {"PT90S", "90 seconds", true}, {"PT0S", "PT0S", true}};
    SaveDailyTask(QStringLiteral("Kept"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Limit);
        TTaskItem *task = Task(QStringLiteral("Kept"));
        task->Definition().ExecutionTimeLimit = QString::fromUtf8(c.Limit);
        task->Deactivate(true);
        // The file is read after the limit has been saved, so the baseline already includes that
        // write and any later difference comes from the dialog.
        QFile file(FStoreScheduler->Store().FileOf(QStringLiteral("Kept")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        // The handler must be registered before ExecuteTaskPropertiesDialog, which does not return
        // until the form closes. Inside it, AnswerMessage comes before the click for the same
        // reason: OK brings up a message that waits for its own answer.
        WhenModal<TPropsDlg>([&c](TPropsDlg *form) {
            EXPECT_EQ(form->EditStopRuning->currentText(), QString::fromUtf8(c.Shown));
            EXPECT_EQ(form->CheckStopRuning->isChecked(), c.Checked);
            AnswerMessage(QMessageBox::Ok);
            form->btnOK->click();
        });
        EXPECT_TRUE(ExecuteTaskPropertiesDialog(task));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // P3D and PT72H are both shown as "3 days", so rebuilding the limit from the list text
        // would rewrite one of them. Comparing bytes proves that the original spelling is kept.
        EXPECT_EQ(file.readAll(), before);
        file.close();
    }
}

TEST_F(TaskPropsTest, ActionsAreEditedRowByRow)
{
    SaveDailyTask(QStringLiteral("Actions"), QStringLiteral("/usr/bin/true"), QStringLiteral("-x"));
    TTaskItem *task = Task(QStringLiteral("Actions"));
    task->InsertAction(TActionKind::ShowMessage);
    // CurrentAction counts from 1, so 2 is the message action just inserted, and SetMessTitle
    // applies to it. Grid rows and the stored Actions list count from 0, where the same action is
    // number 1.
    task->CurrentAction = 2;
    task->SetMessTitle(QStringLiteral("Hello"));
    auto form = Load(task);
    ASSERT_EQ(form->StringGrid1->rowCount(), 2);
    EXPECT_EQ(form->StringGrid1->item(0, 0)->text(), QStringLiteral("Start a programm"));
    EXPECT_EQ(form->StringGrid1->item(1, 0)->text(), QStringLiteral("Display message"));
    // isHidden tells whether the panel itself was hidden. isVisible would be false for both panels
    // here, since the form is never shown.
    EXPECT_FALSE(form->PanelExec->isHidden());
    EXPECT_EQ(form->LabeledEditParameters->text(), QStringLiteral("-x"));
    form->LabeledEditParameters->setText(QStringLiteral("-y"));

    // Changing rows must first put the pending "-y" into the action being left, then show the
    // panel for the new row. The title typed afterwards has no further row change, so Save has to
    // pick it up from the current row.
    form->StringGrid1->setCurrentCell(1, 0);
    EXPECT_FALSE(form->PanelMessageBox->isHidden());
    EXPECT_TRUE(form->PanelExec->isHidden());
    EXPECT_EQ(form->EditMessageTitle->text(), QStringLiteral("Hello"));
    form->EditMessageTitle->setText(QStringLiteral("Bye"));
    Save(*form, task);

    const auto stored = Stored(QStringLiteral("Actions"));
    ASSERT_EQ(stored->Definition.Actions.size(), 2);
    EXPECT_EQ(stored->Definition.Actions[0].Arguments, QStringLiteral("-y"));
    EXPECT_EQ(stored->Definition.Actions[1].Title, QStringLiteral("Bye"));
}

TEST_F(TaskPropsTest, TaskWithoutTriggersIsStoredWithItsScheduleUnchanged)
{
    SaveDailyTask(QStringLiteral("Bare"));
    TTaskItem *task = Task(QStringLiteral("Bare"));
    task->Triggers()->Clear();
    task->Deactivate(true);
    // The task is activated again after saving, so the form starts from a task already stored
    // without triggers.
    task = Task(QStringLiteral("Bare"));
    auto form = Load(task);
    EXPECT_EQ(form->cbSchedule->currentText(), QStringLiteral("<Task not scheduled>"));
    EXPECT_TRUE(form->pnlDaily->isHidden());
    EXPECT_EQ(form->lblLastRunTime->text(), QStringLiteral("Never"));
    form->memComments->setPlainText(QStringLiteral("no schedule"));
    Save(*form, task);
    const auto stored = Stored(QStringLiteral("Bare"));
    // Editing the comment must not make the form create a trigger from its hidden schedule panels.
    EXPECT_TRUE(stored->Definition.Triggers.isEmpty());
    EXPECT_EQ(stored->Definition.Description, QStringLiteral("no schedule"));
}

TEST_F(TaskPropsTest, MonthlyWeekdayTriggerTakesTheWeekChosenInTheForm)
{
    TTaskItem *task = FStoreScheduler->CreateNewItem(QStringLiteral("Monthly"));
    task->SetApplicationName(QStringLiteral("/usr/bin/true"));
    TTrigger *trigger = task->Triggers()->Add(ttMonthlyDow);
    trigger->SetBeginDate(QDate(2024, 1, 1));
    trigger->SetStartTime(QTime(6, 0));
    TRIGGER_TYPE_UNION details{};
    // The week is a plain number here, 1 for the first, but is stored as a bit mask. Days are a
    // mask in both places with Sunday as bit 0, so 2 is Monday; month mask 1 is January.
    details.MonthlyDOW.wWhichWeek = 1;
    details.MonthlyDOW.rgfDaysOfTheWeek = 2;
    details.MonthlyDOW.rgfMonths = 1;
    trigger->SetDetails(details);
    task->Triggers()->UpdateTriggers();
    task->Deactivate(true);
    FStoreScheduler->Refresh();

    task = Task(QStringLiteral("Monthly"));
    auto form = Load(task);
    ASSERT_FALSE(form->pnlMonthly->isHidden());
    EXPECT_TRUE(form->rbMonthlyDow->isChecked());
    EXPECT_FALSE(form->rbMonthlyDate->isEnabled());
    EXPECT_EQ(form->cbWhichWeek->currentText(), QStringLiteral("First"));
    // Rows of this list match the mask bits: row 1 is Monday, and row 5, ticked below, is Friday.
    EXPECT_EQ(form->cbDaysOfTheWeeks->item(1)->checkState(), Qt::Checked);
    form->cbWhichWeek->setCurrentText(QStringLiteral("Third"));
    form->cbDaysOfTheWeeks->item(5)->setCheckState(Qt::Checked);
    Save(*form, task);

    const auto stored = Stored(QStringLiteral("Monthly"));
    ASSERT_EQ(stored->Definition.Triggers.size(), 1);
    // "Third" is the third bit, 1 << 2 = 4. The days become 2 | 32 = 34, Monday and Friday, and
    // the month stays as it was.
    EXPECT_EQ(stored->Definition.Triggers[0].WeeksOfMonth, 4);
    EXPECT_EQ(stored->Definition.Triggers[0].DaysOfWeek, 2 | 32);
    EXPECT_EQ(stored->Definition.Triggers[0].MonthsOfYear, 1);
}

TEST_F(TaskPropsTest, WeeklyTriggerIsShownAndStored)
{
    TTaskItem *task = FStoreScheduler->CreateNewItem(QStringLiteral("Weekly"));
    task->SetApplicationName(QStringLiteral("/usr/bin/true"));
    TTrigger *trigger = task->Triggers()->Add(ttWeekly);
    trigger->SetBeginDate(QDate(2024, 1, 1));
    trigger->SetStartTime(QTime(6, 30));
    TRIGGER_TYPE_UNION details{};
    details.Weekly.WeeksInterval = 1;
    details.Weekly.rgfDaysOfTheWeek = 2 | 32; // Monday and Friday
    trigger->SetDetails(details);
    task->Triggers()->UpdateTriggers();
    task->Deactivate(true);

    task = Task(QStringLiteral("Weekly"));
    auto form = Load(task);
    ASSERT_FALSE(form->pnlWeekly->isHidden());
    EXPECT_EQ(form->dtStartTimeWeekly->time(), QTime(6, 30));
    // The boxes start on Monday while the mask starts on Sunday. Box 0 is therefore bit 1 (value
    // 2), box 4 is bit 5 (value 32) and box 6 wraps round to bit 0 (value 1).
    EXPECT_TRUE(form->WeekDayBoxes[0]->isChecked());
    EXPECT_FALSE(form->WeekDayBoxes[1]->isChecked());
    EXPECT_TRUE(form->WeekDayBoxes[4]->isChecked());
    form->WeekDayBoxes[0]->setChecked(false);
    form->WeekDayBoxes[6]->setChecked(true); // Sunday
    Save(*form, task);
    EXPECT_EQ(Stored(QStringLiteral("Weekly"))->Definition.Triggers[0].DaysOfWeek, 1 | 32);
    // The cron line reads minute 30, hour 6, any day of the month, any month, on weekdays 0 and 5:
    // Sunday and Friday, matching the mask 1 | 32.
    EXPECT_TRUE(Crontab().contains(QStringLiteral("30 6 * * 0,5"))) << Crontab().toStdString();
}

// The weekly and monthly panels have no start date: OK keeps the trigger's own, which decides the
// weeks an "every N weeks" task runs in.
TEST_F(TaskPropsTest, OkKeepsTheStartDateOfWeeklyAndMonthlyTriggers)
{
    const struct {
        const char *Name;
        TTriggerType Kind;
    } cases[] = {{"Fortnightly", ttWeekly}, {"MonthlyByDate", ttMonthlyDate}};
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.Name);
        TTaskItem *task = FStoreScheduler->CreateNewItem(name);
        task->SetApplicationName(QStringLiteral("/usr/bin/true"));
        TTrigger *trigger = task->Triggers()->Add(c.Kind);
        trigger->SetBeginDate(QDate(2024, 1, 3));
        trigger->SetStartTime(QTime(7, 15));
        TRIGGER_TYPE_UNION details{};
        if (c.Kind == ttWeekly) {
            // With an interval of two weeks the start date fixes which weeks count. Moving it by
            // one week would swap the running weeks with the idle ones.
            details.Weekly.WeeksInterval = 2;
            details.Weekly.rgfDaysOfTheWeek = 8; // Wednesday
        } else {
            // Bit 2 is the 3rd of the month and 0xFFF sets all twelve months, so the begin date of
            // 3 January is itself a day of the schedule.
            details.MonthlyDate.rgfDays = 1 << 2;
            details.MonthlyDate.rgfMonths = 0xFFF;
        }
        trigger->SetDetails(details);
        task->Triggers()->UpdateTriggers();
        task->Deactivate(true);

        task = Task(name);
        auto form = Load(task);
        Save(*form, task);
        const auto stored = Stored(name);
        ASSERT_EQ(stored->Definition.Triggers.size(), 1) << c.Name;
        EXPECT_TRUE(stored->Definition.Triggers[0].StartBoundary.startsWith(QStringLiteral("2024-01-03T07:15")))
            << c.Name << ": " << stored->Definition.Triggers[0].StartBoundary.toStdString();
    }
}

// "Start Only when user logged on" is not followed here: it shows its stored value, cannot be
// changed, and the note after OK names it when it is set.
TEST_F(TaskPropsTest, LogonFlagKeepsItsStoredValue)
{
    const QString note = QStringLiteral("Start Only when user logged on: Not followed on this platform: "
                                        "cron starts the task whether or not the user is logged on.");
    const struct {
        int LogonType;
        Qt::CheckState Shown;
        bool Noted;
    } cases[] = {{LogonInteractiveToken, Qt::Checked, true}, {LogonPassword, Qt::Unchecked, false},
                 {LogonServiceAccount, Qt::Unchecked, false}};
    SaveDailyTask(QStringLiteral("Logon"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.LogonType);
        TTaskItem *task = Task(QStringLiteral("Logon"));
        task->Definition().LogonType = c.LogonType;
        task->Deactivate(true);
        auto form = Load(task);
        const QListWidgetItem *flag = form->ListVistaFlags->item(tfvNeedLogon);
        EXPECT_EQ(flag->checkState(), c.Shown);
        EXPECT_FALSE(flag->flags() & Qt::ItemIsEnabled);
        EXPECT_TRUE(flag->toolTip().contains(QStringLiteral("whether or not the user is logged on"))) << flag->toolTip().toStdString();
        // A task that needs no logon is asked its account on OK, as before.
        if (c.LogonType != LogonInteractiveToken)
            WhenModal<TfrmTaskAccount>([](TfrmTaskAccount *account) { account->btCancel->click(); });
        // The account form opens during Save, so its handler has to be in place by now. Password
        // and service account both show an unticked flag, so the stored type cannot be derived
        // from the box and must be carried over as it was.
        Save(*form, task);
        EXPECT_EQ(Stored(QStringLiteral("Logon"))->Definition.LogonType, c.LogonType);
        EXPECT_EQ(task->PlatformNotes().contains(note), c.Noted) << task->PlatformNotes().join(u'\n').toStdString();
    }
}

TEST_F(TaskPropsTest, HighestPrivilegesAreKept)
{
    SaveDailyTask(QStringLiteral("Elevated"));
    TTaskItem *task = Task(QStringLiteral("Elevated"));
    auto form = Load(task);
    EXPECT_FALSE(form->ckbVistaHighestPrivileges->isChecked());
    form->ckbVistaHighestPrivileges->setChecked(true);
    Save(*form, task);
    EXPECT_EQ(Stored(QStringLiteral("Elevated"))->Definition.RunLevel, 1);
    // The second activation and a fresh form check the way back: the stored run level of 1 has to
    // tick the box again.
    task = Task(QStringLiteral("Elevated"));
    form = Load(task);
    EXPECT_TRUE(form->ckbVistaHighestPrivileges->isChecked());
}

TEST_F(TaskPropsTest, OkStoresATaskWithOnlyAnIdleTriggerThenSaysItWillNotRun)
{
    SaveDailyTask(QStringLiteral("Idle"));
    TTaskItem *task = Task(QStringLiteral("Idle"));
    task->Triggers()->Clear();
    task->Triggers()->Add(ttOnIdle);
    task->Triggers()->UpdateTriggers();
    task->Deactivate(true);
    // An idle trigger gives cron no time to run at, so a task with nothing else has no valid
    // trigger. That must not stop OK from saving it.
    EXPECT_EQ(task->Status(), tsNoValidTriggers);

    QString notes;
    WhenModal<TPropsDlg>([&notes](TPropsDlg *form) {
        form->memComments->setPlainText(QStringLiteral("kept"));
        // The message text is written into notes while the dialog is running, so it may only be
        // read after ExecuteTaskPropertiesDialog has returned.
        AnswerMessage(QMessageBox::Ok, &notes);
        form->btnOK->click();
    });
    EXPECT_TRUE(ExecuteTaskPropertiesDialog(task));
    EXPECT_EQ(Stored(QStringLiteral("Idle"))->Definition.Description, QStringLiteral("kept"));
    EXPECT_EQ(notes, task->PlatformNotes().join(u'\n'));
    EXPECT_TRUE(notes.contains(QStringLiteral("When computer is idle: Not scheduled on this platform"))) << notes.toStdString();
    // A new task's power conditions are set, and cron does not follow them.
    EXPECT_TRUE(notes.contains(QStringLiteral("Start if the computer is on AC power: Not followed on this platform")))
        << notes.toStdString();
}

TEST_F(TaskPropsTest, SettingsAreSpeltRight)
{
    SaveDailyTask(QStringLiteral("Spelling"));
    auto form = Load(Task(QStringLiteral("Spelling")));
    EXPECT_EQ(form->ListVistaFlags->item(tfvHidden)->text(), QStringLiteral("Hidden"));
    QStringList weeks;
    for (int i = 0; i < form->cbWhichWeek->count(); ++i)
        weeks << form->cbWhichWeek->itemText(i);
    // The order matters as well as the spelling, since the position of an entry decides the week
    // that is stored. The extra parentheses keep the commas of the braced list from being taken as
    // separate macro arguments.
    EXPECT_EQ(weeks, (QStringList{"First", "Second", "Third", "Fourth", "Last"}));
}
