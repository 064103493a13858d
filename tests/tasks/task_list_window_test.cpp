#include "TaskWindowsFixture.h"

#include "tasks/AccountDetails.h"
#include "tasks/Props.h"
#include "tasks/TaskList.h"
#include "tasks/TaskWizard.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QSysInfo>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>

class TaskListWindowTest : public TaskWindowsFixture {
protected:
    std::unique_ptr<TTaskListForm> OpenList()
    {
        return std::make_unique<TTaskListForm>(nullptr, StoreFolder());
    }

    static QStringList Column(const TTaskListForm &form, int column)
    {
        QStringList texts;
        for (int i = 0; i < form.ListView->topLevelItemCount(); ++i)
            texts << form.ListView->topLevelItem(i)->text(column);
        return texts;
    }

    static void Select(TTaskListForm &form, const QStringList &names)
    {
        form.ListView->clearSelection();
        for (int i = 0; i < form.ListView->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = form.ListView->topLevelItem(i);
            row->setSelected(names.contains(row->text(0)));
        }
    }
};

TEST_F(TaskListWindowTest, ListsTheTasksOfTheStore)
{
    SaveDailyTask(QStringLiteral("Nightly load"));
    SaveDailyTask(QStringLiteral("Archive"));
    auto form = OpenList();

    EXPECT_EQ(Column(*form, 0), (QStringList{"Archive", "Nightly load"}));
    EXPECT_EQ(Column(*form, 1), (QStringList{"At 07:05:00 every day", "At 07:05:00 every day"}));
    EXPECT_EQ(Column(*form, 2), (QStringList{"Never", "Never"}));
    EXPECT_EQ(Column(*form, 3), (QStringList{"Never", "Never"}));
    EXPECT_EQ(Column(*form, 4), (QStringList{"Ready", "Ready"}));
    EXPECT_EQ(Column(*form, 5), (QStringList{"tester", "tester"}));
    EXPECT_EQ(form->pnlTarget->text(), QStringLiteral(" Scheduled tasks on %1").arg(QSysInfo::machineHostName()));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
}

TEST_F(TaskListWindowTest, ActionsFollowTheSelection)
{
    auto empty = OpenList();
    EXPECT_EQ(empty->ListView->topLevelItemCount(), 0);
    EXPECT_TRUE(empty->acNew->isEnabled());
    EXPECT_TRUE(empty->acRefresh->isEnabled());
    EXPECT_FALSE(empty->acRun->isEnabled());
    EXPECT_FALSE(empty->acDelete->isEnabled());
    EXPECT_FALSE(empty->acProperties->isEnabled());

    SaveDailyTask(QStringLiteral("One"));
    SaveDailyTask(QStringLiteral("Two"));
    auto form = OpenList();
    const struct {
        QStringList Selected;
        bool Properties, RunAndDelete;
    } cases[] = {{{}, false, false}, {{"One"}, true, true}, {{"One", "Two"}, false, true}};
    for (const auto &c : cases) {
        Select(*form, c.Selected);
        EXPECT_EQ(form->acProperties->isEnabled(), c.Properties) << c.Selected.join(u',').toStdString();
        EXPECT_EQ(form->acRun->isEnabled(), c.RunAndDelete) << c.Selected.join(u',').toStdString();
        EXPECT_EQ(form->acDelete->isEnabled(), c.RunAndDelete) << c.Selected.join(u',').toStdString();
    }
}

TEST_F(TaskListWindowTest, UnusableStoreIsReportedAndTheWindowStaysEmpty)
{
    QFile blocker(FDir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TTaskListForm form(nullptr, FDir.filePath(QStringLiteral("blocker/store")));
    EXPECT_EQ(form.ListView->topLevelItemCount(), 0);
    ASSERT_FALSE(Errors().isEmpty());
    EXPECT_EQ(Errors().last(), QStringLiteral("Task Scheduler service is not running."));
}

TEST_F(TaskListWindowTest, NewTaskThroughTheWizardReachesStoreAndCrontab)
{
    auto form = OpenList();
    WhenModal<TNewTaskWizard>([](TNewTaskWizard *wizard) {
        wizard->edtApplicationName->setText(QStringLiteral("/usr/bin/true"));
        wizard->edtParameters->setText(QStringLiteral("--quiet"));
        wizard->btnNext->click();
        wizard->edtTaskName->setText(QStringLiteral("Nightly"));
        wizard->ComboBox1->setCurrentText(QStringLiteral("Daily"));
        wizard->btnNext->click();
        EXPECT_EQ(wizard->PageControl->currentWidget(), wizard->tsTriggerDetails);
        EXPECT_FALSE(wizard->pnlDaily->isHidden());
        wizard->dtStartTimeDaily->setTime(QTime(3, 15));
        wizard->btnNext->click();
        EXPECT_EQ(wizard->PageControl->currentWidget(), wizard->tsAccountInfo);
        EXPECT_FALSE(wizard->edtAccount->text().isEmpty());
        wizard->btnNext->click();
        EXPECT_EQ(wizard->PageControl->currentWidget(), wizard->tsFinished);
        EXPECT_EQ(wizard->btnNext->text(), QStringLiteral("&Finish"));
        EXPECT_EQ(wizard->lblTaskResult->text(), QStringLiteral("Nightly"));
        EXPECT_EQ(wizard->lblTaskNextTime->text(), QStringLiteral("At 03:15:00 every day"));
        wizard->btnNext->click();
    });
    form->acNew->trigger();

    EXPECT_EQ(Column(*form, 0), QStringList{QStringLiteral("Nightly")});
    EXPECT_EQ(Column(*form, 1), QStringList{QStringLiteral("At 03:15:00 every day")});
    const auto stored = Stored(QStringLiteral("Nightly"));
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->Definition.Actions.size(), 1);
    EXPECT_EQ(stored->Definition.Actions[0].Path, QStringLiteral("/usr/bin/true"));
    EXPECT_EQ(stored->Definition.Actions[0].Arguments, QStringLiteral("--quiet"));
    EXPECT_TRUE(Crontab().contains(QStringLiteral("15 3 * * *"))) << Crontab().toStdString();
    EXPECT_TRUE(Crontab().contains(QStringLiteral("/usr/bin/true"))) << Crontab().toStdString();
}

TEST_F(TaskListWindowTest, NewTaskForApplicationPrefillsTheProgramAndAddsNoTaskName)
{
    auto form = OpenList();
    const QString batchFile = FDir.filePath(QStringLiteral("load.sh"));
    WhenModal<TNewTaskWizard>([&](TNewTaskWizard *wizard) {
        EXPECT_EQ(wizard->edtApplicationName->text(), batchFile);
        wizard->btnNext->click();
        wizard->edtTaskName->setText(QStringLiteral("Load"));
        wizard->btnNext->click();
        wizard->btnNext->click();
        wizard->btnNext->click();
        wizard->btnNext->click();
    });
    form->NewTaskForApplication(batchFile);

    EXPECT_EQ(Column(*form, 0), QStringList{QStringLiteral("Load")});
    const auto stored = Stored(QStringLiteral("Load"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->Definition.Actions[0].Path, batchFile);
    EXPECT_EQ(stored->Definition.Actions[0].Arguments, QString());
}

TEST_F(TaskListWindowTest, CancelledWizardLeavesTheListUsable)
{
    SaveDailyTask(QStringLiteral("Existing"));
    auto form = OpenList();
    WhenModal<TNewTaskWizard>([](TNewTaskWizard *wizard) {
        wizard->edtApplicationName->setText(QStringLiteral("/usr/bin/true"));
        wizard->btnNext->click();
        wizard->edtTaskName->setText(QStringLiteral("Dropped"));
        wizard->btnNext->click();
        wizard->btnCancel->click();
    });
    form->acNew->trigger();

    EXPECT_FALSE(Stored(QStringLiteral("Dropped")).has_value());
    EXPECT_EQ(Column(*form, 0), QStringList{QStringLiteral("Existing")});
    Select(*form, {QStringLiteral("Existing")});
    EXPECT_NE(form->TaskOfRow(form->ListView->topLevelItem(0)), nullptr);
}

TEST_F(TaskListWindowTest, RunStartsTheProgramAndRecordsTheRun)
{
    const QString marker = FDir.filePath(QStringLiteral("ran"));
    SaveDailyTask(QStringLiteral("Touch"), QStringLiteral("/usr/bin/touch"), marker);
    auto form = OpenList();
    Select(*form, {QStringLiteral("Touch")});
    form->acRun->trigger();

    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(marker) && clock.elapsed() < 900)
        QTest::qWait(20);
    EXPECT_TRUE(QFileInfo::exists(marker));
    const auto stored = Stored(QStringLiteral("Touch"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->LastRunTime.isValid());
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
}

TEST_F(TaskListWindowTest, RunFailureIsReportedAndEndsTheLoop)
{
    SaveDailyTask(QStringLiteral("A"));
    SaveDailyTask(QStringLiteral("B"), QStringLiteral("/usr/bin/true"));
    {
        // A task without a program cannot run here.
        TTaskItem *a = FStoreScheduler->ActivateTask(QStringLiteral("A"));
        a->Definition().Actions.clear();
        a->Deactivate(true);
    }
    auto form = OpenList();
    Select(*form, {QStringLiteral("A"), QStringLiteral("B")});
    form->acRun->trigger();

    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors().front().startsWith(QStringLiteral("Task \"A\" cannot run here"))) << Errors().front().toStdString();
    EXPECT_FALSE(Stored(QStringLiteral("B"))->LastRunTime.isValid());
}

TEST_F(TaskListWindowTest, DeleteAsksFirstAndNoChangesNothing)
{
    SaveDailyTask(QStringLiteral("Keep"));
    SaveDailyTask(QStringLiteral("Gone"));
    SaveDailyTask(QStringLiteral("Also gone"));
    auto form = OpenList();
    Select(*form, {QStringLiteral("Gone"), QStringLiteral("Also gone")});

    QString question;
    AnswerMessage(QMessageBox::No, &question);
    form->acDelete->trigger();
    EXPECT_EQ(question, QStringLiteral("Are you sure you want to delete the selected task(s)?"));
    EXPECT_EQ(form->ListView->topLevelItemCount(), 3);
    EXPECT_TRUE(Stored(QStringLiteral("Gone")).has_value());

    AnswerMessage(QMessageBox::Yes);
    form->acDelete->trigger();
    EXPECT_EQ(Column(*form, 0), QStringList{QStringLiteral("Keep")});
    EXPECT_FALSE(Stored(QStringLiteral("Gone")).has_value());
    EXPECT_FALSE(Stored(QStringLiteral("Also gone")).has_value());
    EXPECT_TRUE(Stored(QStringLiteral("Keep")).has_value());
    EXPECT_EQ(Crontab().count(QStringLiteral("/usr/bin/true")), 1) << Crontab().toStdString();
}

TEST_F(TaskListWindowTest, DeleteKeepsTheRowOfATaskThatCannotBeDeleted)
{
    SaveDailyTask(QStringLiteral("Vanished"));
    SaveDailyTask(QStringLiteral("Other"));
    auto form = OpenList();
    // Deleted behind the window's back: the store refuses the second deletion.
    FStoreScheduler->DeleteTask(QStringLiteral("Vanished"));
    Select(*form, {QStringLiteral("Vanished"), QStringLiteral("Other")});
    AnswerMessage(QMessageBox::Yes);
    form->acDelete->trigger();

    EXPECT_EQ(Column(*form, 0), QStringList{QStringLiteral("Vanished")});
    EXPECT_FALSE(Stored(QStringLiteral("Other")).has_value());
    EXPECT_TRUE(Errors().isEmpty());
    // The row that stayed stands for nothing and is not acted on.
    Select(*form, {QStringLiteral("Vanished")});
    form->acProperties->trigger();
    form->acRun->trigger();
    EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(TaskListWindowTest, PropertiesEditATriggerAndSaveIt)
{
    SaveDailyTask(QStringLiteral("Edit me"));
    SaveDailyTask(QStringLiteral("Untouched"));
    auto form = OpenList();
    Select(*form, {QStringLiteral("Edit me")});
    WhenModal<TPropsDlg>([](TPropsDlg *props) {
        EXPECT_EQ(props->windowTitle(), QStringLiteral("Edit me Properties"));
        EXPECT_FALSE(props->pnlDaily->isHidden());
        EXPECT_EQ(props->dtStartTimeDaily->time(), QTime(7, 5));
        props->dtStartTimeDaily->setTime(QTime(5, 40));
        props->btnOK->click();
    });
    form->acProperties->trigger();

    EXPECT_EQ(Column(*form, 1), (QStringList{"At 05:40:00 every day", "At 07:05:00 every day"}));
    const auto stored = Stored(QStringLiteral("Edit me"));
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->Definition.Triggers.size(), 1);
    EXPECT_TRUE(stored->Definition.Triggers[0].StartBoundary.contains(QStringLiteral("T05:40"))) << stored->Definition.Triggers[0].StartBoundary.toStdString();
    EXPECT_TRUE(Crontab().contains(QStringLiteral("40 5 * * *"))) << Crontab().toStdString();
    EXPECT_TRUE(Crontab().contains(QStringLiteral("5 7 * * *"))) << Crontab().toStdString();
}

TEST_F(TaskListWindowTest, CancelledPropertiesChangeNothingAndReloadTheList)
{
    SaveDailyTask(QStringLiteral("Edit me"));
    auto form = OpenList();
    Select(*form, {QStringLiteral("Edit me")});
    SaveDailyTask(QStringLiteral("Added meanwhile"));
    WhenModal<TPropsDlg>([](TPropsDlg *props) {
        props->dtStartTimeDaily->setTime(QTime(5, 40));
        props->btnCancel->click();
    });
    form->acProperties->trigger();

    EXPECT_EQ(Column(*form, 0), (QStringList{"Added meanwhile", "Edit me"}));
    EXPECT_TRUE(Stored(QStringLiteral("Edit me"))->Definition.Triggers[0].StartBoundary.contains(QStringLiteral("T07:05")));
}

TEST_F(TaskListWindowTest, PropertiesAskForTheAccountWhenTheTaskNeedsNoLogon)
{
    SaveDailyTask(QStringLiteral("Account"));
    auto form = OpenList();
    Select(*form, {QStringLiteral("Account")});
    WhenModal<TPropsDlg>([](TPropsDlg *props) {
        props->ListVistaFlags->item(tfvNeedLogon)->setCheckState(Qt::Unchecked);
        WhenModal<TfrmTaskAccount>([](TfrmTaskAccount *account) {
            EXPECT_EQ(account->windowTitle(), QStringLiteral("Task Account Details"));
            account->ckbUseSystem->setChecked(false);
            account->edUserName->setText(QStringLiteral("loader"));
            account->btOK->click();
        });
        props->btnOK->click();
    });
    form->acProperties->trigger();

    const auto stored = Stored(QStringLiteral("Account"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->Definition.UserId, QStringLiteral("loader"));
}

TEST_F(TaskListWindowTest, FolderPathOfATreeNode)
{
    QTreeWidget tree;
    auto *root = new QTreeWidgetItem(&tree, {QStringLiteral("\\")});
    auto *child = new QTreeWidgetItem(root, {QStringLiteral("Rondelo")});
    auto *grandChild = new QTreeWidgetItem(child, {QStringLiteral("Nightly")});
    const struct {
        const QTreeWidgetItem *Node;
        const char *Name;
        const char *Path;
    } cases[] = {{root, "", "\\"},
                 {root, "Task", "\\Task"},
                 {child, "", "\\Rondelo"},
                 {grandChild, "Task", "\\Rondelo\\Nightly\\Task"}};
    for (const auto &c : cases)
        EXPECT_EQ(TTaskListForm::GetCurPath(c.Node, QString::fromUtf8(c.Name)), QString::fromUtf8(c.Path)) << c.Path;
}

TEST(TaskStatusTextTest, EveryStateHasItsText)
{
    EXPECT_EQ(TaskStatusText(tsHasNotRun), QStringLiteral("Has not run"));
    EXPECT_EQ(TaskStatusText(ts2Queued), QStringLiteral("Queued"));
    EXPECT_EQ(TaskStatusText(tsNoValidTriggers), QStringLiteral("No valid triggers"));
    EXPECT_EQ(TaskStatusText(ts2Unknown), QStringLiteral("Unknown"));
}

TEST_F(TaskListWindowTest, HintsSplitIntoToolTipAndStatusText)
{
    auto form = OpenList();
    const struct {
        QAction *Action;
        const char *Caption, *Short, *Long;
    } cases[] = {{form->acNew, "New Task", "New", "Creates a new task"},
                 {form->acDelete, "Delete", "Delete", "Deletes the seleceted task(s)"},
                 {form->acClose, "Close", "Close", "Closes the application"}};
    for (const auto &c : cases) {
        EXPECT_EQ(c.Action->text(), QString::fromUtf8(c.Caption));
        EXPECT_EQ(c.Action->toolTip(), QString::fromUtf8(c.Short));
        EXPECT_EQ(c.Action->statusTip(), QString::fromUtf8(c.Long));
    }
    QStatusTipEvent tip(QStringLiteral("Refreshes the task list"));
    QApplication::sendEvent(form.get(), &tip);
    EXPECT_EQ(form->StatusBar1->currentMessage(), QStringLiteral("Refreshes the task list"));
}
