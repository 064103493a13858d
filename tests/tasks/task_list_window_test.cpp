/*
 * Tests the task list window from the user's action to its lasting effect. Tests put tasks into
 * the store through FStoreScheduler, open a window on the same folder, act on it, then compare the
 * list's columns, the stored definitions, the crontab and the reported errors. Handlers for modal
 * dialogs must be registered before the action that opens them, because that action returns only
 * once the dialog has closed. The columns are name, schedule, next run, last run, status and
 * account; rows are sorted by name, which the expected lists rely on.
 */
#include "TaskWindowsFixture.h"

#include "tasks/AccountDetails.h"
#include "tasks/Props.h"
#include "tasks/TaskList.h"
#include "tasks/TaskWizard.h"
#include "tasks/UCronSchedule.h"
#include "tasks/UTaskWindowUtil.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QHeaderView>
#include <QStatusTipEvent>
#include <QSysInfo>
#include <QTest>
#include <QTimeEdit>
#include <QToolBar>
#include <QTreeWidget>

// Offers two ways to operate the window. Select() sets the selection directly and works on a
// window that was not shown; the Click helpers send mouse events to positions taken from the
// layout, so the tests pair them with OpenShownList().
class TaskListWindowTest : public TaskWindowsFixture {
protected:
    // The window reads the store while it is constructed, so the rows are there without showing
    // it. Tasks saved afterwards appear only after a reload.
    std::unique_ptr<TTaskListForm> OpenList()
    {
        return std::make_unique<TTaskListForm>(nullptr, StoreFolder());
    }

    // Returns the texts in row order, so comparing the result with a list checks the sorting as
    // well as the contents.
    static QStringList Column(const TTaskListForm &form, int column)
    {
        QStringList texts;
        for (int i = 0; i < form.ListView->topLevelItemCount(); ++i)
            texts << form.ListView->topLevelItem(i)->text(column);
        return texts;
    }

    // Sets the state of every row, so rows that are not named end up deselected. A name without a
    // row is passed over silently.
    static void Select(TTaskListForm &form, const QStringList &names)
    {
        form.ListView->clearSelection();
        for (int i = 0; i < form.ListView->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = form.ListView->topLevelItem(i);
            row->setSelected(names.contains(row->text(0)));
        }
    }

    // A click on the row of the task named name, as a user selects it (Ctrl adds it).
    static void ClickRow(TTaskListForm &form, const QString &name, Qt::KeyboardModifiers modifiers = {})
    {
        for (int i = 0; i < form.ListView->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = form.ListView->topLevelItem(i);
            if (row->text(0) == name) {
                // The row's rectangle is in viewport coordinates, so the click goes to the
                // viewport and not to the tree widget itself.
                QTest::mouseClick(form.ListView->viewport(), Qt::LeftButton, modifiers, form.ListView->visualItemRect(row).center());
                return;
            }
        }
        // Reached only when no row carried the name, since a hit returns from inside the loop.
        ADD_FAILURE() << "no row " << name.toStdString();
    }

    // A click on the tool bar button of action.
    static void ClickTool(TTaskListForm &form, QAction *action)
    {
        QWidget *button = form.ToolBar->widgetForAction(action);
        // A null button means that the action is not on the tool bar. ASSERT leaves only this
        // helper, not the test that called it, so the caller's next checks still run.
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << action->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    static void ClickTab(TPropsDlg *props, QWidget *tab)
    {
        QTabBar *bar = props->PageControl1->tabBar();
        // The tab may stand at any index, so its place is looked up from the page widget and the
        // click goes to the middle of its rectangle.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(props->PageControl1->indexOf(tab)).center());
        ASSERT_EQ(props->PageControl1->currentWidget(), tab);
    }

    // A click on a check box's own box, as a user ticks it.
    static void ClickCheckBox(QCheckBox *box)
    {
        // Qt accepts clicks on the box and its caption only. The middle of a wide widget may lie
        // beyond both, so the click goes 8 pixels from the left edge, onto the box.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }

    // Someone else saves the task with another comment while the window is open.
    void ChangeStoredComment(const QString &name, const QString &comment)
    {
        // The window may have written the task since this scheduler last read it, so it rereads
        // the store before it edits.
        FStoreScheduler->Refresh();
        TTaskItem *task = FStoreScheduler->ActivateTask(name);
        ASSERT_NE(task, nullptr);
        task->SetComment(comment);
        task->Deactivate(true);
    }

    std::unique_ptr<TTaskListForm> OpenShownList()
    {
        auto form = OpenList();
        form->show();
        // Clicks and measured positions need a window that is really on screen. This is EXPECT
        // because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
};

TEST_F(TaskListWindowTest, ListsTheTasksOfTheStore)
{
    // Saved in reverse alphabetical order, so the first check below also proves that the list
    // sorts by name.
    SaveDailyTask(QStringLiteral("Nightly load"));
    SaveDailyTask(QStringLiteral("Archive"));
    auto form = OpenList();

    EXPECT_EQ(Column(*form, 0), (QStringList{"Archive", "Nightly load"}));
    EXPECT_EQ(Column(*form, 1), (QStringList{"At 07:05:00 every day", "At 07:05:00 every day"}));
    // The next run is today at 07:05, or tomorrow once that moment has come: at 07:04 it is still
    // today, at 07:05 exactly it is tomorrow.
    QDateTime next(QDate::currentDate(), QTime(7, 5));
    if (next <= QDateTime::currentDateTime())
        next = next.addDays(1);
    EXPECT_EQ(Column(*form, 2), (QStringList{RunTimeText(next), RunTimeText(next)}));
    EXPECT_EQ(Column(*form, 3), (QStringList{"Never", "Never"}));
    EXPECT_EQ(Column(*form, 4), (QStringList{"Has not run", "Has not run"}));
    EXPECT_EQ(Column(*form, 5), (QStringList{"tester", "tester"}));
    EXPECT_EQ(form->pnlTarget->text(), QStringLiteral(" Scheduled tasks on %1").arg(QSysInfo::machineHostName()));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
}

TEST_F(TaskListWindowTest, ActionsFollowTheSelection)
{
    // Opened while the store is still empty: there is nothing to select, yet creating and
    // refreshing stay possible.
    auto empty = OpenList();
    EXPECT_EQ(empty->ListView->topLevelItemCount(), 0);
    EXPECT_TRUE(empty->acNew->isEnabled());
    EXPECT_TRUE(empty->acRefresh->isEnabled());
    EXPECT_FALSE(empty->acRun->isEnabled());
    EXPECT_FALSE(empty->acDelete->isEnabled());
    EXPECT_FALSE(empty->acProperties->isEnabled());

    SaveDailyTask(QStringLiteral("One"));
    SaveDailyTask(QStringLiteral("Two"));
    // The first window read the store before the tasks were saved, so a second one is opened to
    // list them.
    auto form = OpenList();
    // Properties needs exactly one selected row, while Run and Delete accept one or more.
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
    // A plain file takes the place of the folder that should contain the store, so the path
    // "blocker/store" cannot be created.
    QFile blocker(FDir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TTaskListForm form(nullptr, FDir.filePath(QStringLiteral("blocker/store")));
    EXPECT_EQ(form.ListView->topLevelItemCount(), 0);
    ASSERT_FALSE(Errors().isEmpty());
    // Other messages may come before it, so only the last one is compared.
    EXPECT_EQ(Errors().last(), QStringLiteral("Task Scheduler service is not running."));
}

TEST_F(TaskListWindowTest, NewTaskThroughTheWizardReachesStoreAndCrontab)
{
    auto form = OpenList();
    // The callback walks through the wizard while trigger() below is still waiting for it. The
    // pages are program, name and kind of schedule, schedule details, account and summary; each
    // click on Next moves on by one, and the fifth finishes.
    WhenModal<TNewTaskWizard>([](TNewTaskWizard *wizard) {
        wizard->edtApplicationName->setText(QStringLiteral("/usr/bin/true"));
        wizard->edtParameters->setText(QStringLiteral("--quiet"));
        wizard->btnNext->click();
        wizard->edtTaskName->setText(QStringLiteral("Nightly"));
        // This choice decides which panel the next page shows, here the one for daily schedules.
        wizard->ComboBox1->setCurrentText(QStringLiteral("Daily"));
        wizard->btnNext->click();
        EXPECT_EQ(wizard->PageControl->currentWidget(), wizard->tsTriggerDetails);
        // isHidden() reports the panel's own state, whereas isVisible() would also depend on its
        // parents being shown.
        EXPECT_FALSE(wizard->pnlDaily->isHidden());
        wizard->dtStartTimeDaily->setTime(QTime(3, 15));
        wizard->btnNext->click();
        EXPECT_EQ(wizard->PageControl->currentWidget(), wizard->tsAccountInfo);
        EXPECT_FALSE(wizard->edtAccount->text().isEmpty());
        wizard->btnNext->click();
        EXPECT_EQ(wizard->PageControl->currentWidget(), wizard->tsFinished);
        EXPECT_EQ(wizard->btnNext->text(), QStringLiteral("&Finish"));
        EXPECT_EQ(wizard->lblTaskResult->text(), QStringLiteral("Nightly"));
        // The summary describes the schedule before anything has been stored, in the same words
        // that the list uses afterwards.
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
    // Cron puts the minute before the hour, so 03:15 becomes "15 3".
    EXPECT_TRUE(Crontab().contains(QStringLiteral("15 3 * * *"))) << Crontab().toStdString();
    // The crontab line does not name the program: it has /bin/sh start the task's wrapper script.
    EXPECT_TRUE(Crontab().contains(QStringLiteral("/bin/sh '%1'").arg(FStoreScheduler->Store().WrapperOf(QStringLiteral("Nightly")))))
        << Crontab().toStdString();
}

TEST_F(TaskListWindowTest, NewTaskForApplicationPrefillsTheProgramAndAddsNoTaskName)
{
    auto form = OpenList();
    const QString batchFile = FDir.filePath(QStringLiteral("load.sh"));
    // Only the name is typed here. The five clicks accept the given program and the wizard's own
    // choices for schedule and account, then finish.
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
        // This moves on to the third page, so the wizard is cancelled after both program and name
        // were entered; neither may reach the store.
        wizard->btnNext->click();
        wizard->btnCancel->click();
    });
    form->acNew->trigger();

    EXPECT_FALSE(Stored(QStringLiteral("Dropped")).has_value());
    EXPECT_EQ(Column(*form, 0), QStringList{QStringLiteral("Existing")});
    Select(*form, {QStringLiteral("Existing")});
    // The row must still lead to a task object after the cancelled wizard, or later actions on it
    // would have nothing to work on.
    EXPECT_NE(form->TaskOfRow(form->ListView->topLevelItem(0)), nullptr);
}

TEST_F(TaskListWindowTest, RunStartsTheProgramAndRecordsTheRun)
{
    const QString marker = FDir.filePath(QStringLiteral("ran"));
    // The program is touch with the marker as its argument, so the file appears only if the
    // program ran with its parameters.
    SaveDailyTask(QStringLiteral("Touch"), QStringLiteral("/usr/bin/touch"), marker);
    auto form = OpenList();
    Select(*form, {QStringLiteral("Touch")});
    form->acRun->trigger();

    QElapsedTimer clock;
    clock.start();
    // The action need not wait for the program, so the marker is polled for up to 900 ms. qWait()
    // keeps the window's events running meanwhile.
    while (!QFileInfo::exists(marker) && clock.elapsed() < 900)
        QTest::qWait(20);
    EXPECT_TRUE(QFileInfo::exists(marker));
    // The wrapper records the end of the run in its own file.
    std::optional<TRunRecord> run;
    // A record can exist while the run is still going on, so the loop waits for one with a valid
    // end time and gives up after ten seconds.
    for (clock.start(); clock.elapsed() < 10000; QTest::qWait(20)) {
        run = FStoreScheduler->Store().LastRun(QStringLiteral("Touch"));
        if (run && run->End.isValid())
            break;
    }
    ASSERT_TRUE(run && run->End.isValid());
    EXPECT_EQ(run->ExitCode, 0);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
}

TEST_F(TaskListWindowTest, RunFailureIsReportedAndEndsTheLoop)
{
    SaveDailyTask(QStringLiteral("A"));
    SaveDailyTask(QStringLiteral("B"), QStringLiteral("/usr/bin/true"));
    {
        // A task without a program cannot run here.
        TTaskItem *a = FStoreScheduler->ActivateTask(QStringLiteral("A"));
        // The list is emptied directly in the definition; Deactivate(true) then stores the task
        // without any action.
        a->Definition().Actions.clear();
        a->Deactivate(true);
    }
    auto form = OpenList();
    Select(*form, {QStringLiteral("A"), QStringLiteral("B")});
    form->acRun->trigger();

    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors().front().startsWith(QStringLiteral("Task \"A\" cannot run here"))) << Errors().front().toStdString();
    // B has a working program, so the lack of a record shows that the loop ended at A's failure
    // and B was never started.
    EXPECT_FALSE(FStoreScheduler->Store().LastRun(QStringLiteral("B")).has_value());
}

TEST_F(TaskListWindowTest, DeleteAsksFirstAndNoChangesNothing)
{
    SaveDailyTask(QStringLiteral("Keep"));
    SaveDailyTask(QStringLiteral("Gone"));
    SaveDailyTask(QStringLiteral("Also gone"));
    auto form = OpenList();
    Select(*form, {QStringLiteral("Gone"), QStringLiteral("Also gone")});

    QString question;
    // The answer must be set up before Delete opens its question; the text of that question is
    // stored in the variable.
    AnswerMessage(QMessageBox::No, &question);
    form->acDelete->trigger();
    EXPECT_EQ(question, QStringLiteral("Are you sure you want to delete the selected task(s)?"));
    EXPECT_EQ(form->ListView->topLevelItemCount(), 3);
    EXPECT_TRUE(Stored(QStringLiteral("Gone")).has_value());

    // The first answer is used up, so the second question needs its own.
    AnswerMessage(QMessageBox::Yes);
    form->acDelete->trigger();
    EXPECT_EQ(Column(*form, 0), QStringList{QStringLiteral("Keep")});
    EXPECT_FALSE(Stored(QStringLiteral("Gone")).has_value());
    EXPECT_FALSE(Stored(QStringLiteral("Also gone")).has_value());
    EXPECT_TRUE(Stored(QStringLiteral("Keep")).has_value());
    // The name ending of the wrapper scripts is counted: only the line of the remaining daily task
    // may be left.
    EXPECT_EQ(Crontab().count(QStringLiteral(".run.sh'")), 1) << Crontab().toStdString();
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

    // Failure counts for the single row: the task that could be deleted loses its row, the other
    // one keeps it.
    EXPECT_EQ(Column(*form, 0), QStringList{QStringLiteral("Vanished")});
    EXPECT_FALSE(Stored(QStringLiteral("Other")).has_value());
    // Why it stayed is said.
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("The task \"Vanished\" does not exist.")});
    // The row that stayed stands for nothing and is not acted on.
    Select(*form, {QStringLiteral("Vanished")});
    form->acProperties->trigger();
    form->acRun->trigger();
    // Still the one error from before. No handler is waiting here either, so a properties dialog
    // that opened would have nobody to close it.
    EXPECT_EQ(Errors().size(), 1);
}

// A crontab whose BEGIN line of this system's block lost its END: no task can be deleted, since the
// block's lines are not sure to be ours. The user is told which line, once, and nothing is deleted;
// once the crontab is mended, Delete of the same row works.
TEST_F(TaskListWindowTest, DeleteWithADamagedCrontabShowsTheErrorAndDeletesNothing)
{
    SetCrontab(QStringLiteral("MAILTO=me\n0 1 * * * /bin/backup\n"));
    SaveDailyTask(QStringLiteral("First"));
    SaveDailyTask(QStringLiteral("Second"));
    // Kept to mend the crontab later without saving the tasks again, which would go through the
    // store.
    const QString sound = Crontab();
    QString damaged = sound;
    damaged.remove(CronBlockEnd + u'\n');
    // Makes sure that the END line was found and removed; otherwise the test would run on a sound
    // crontab.
    ASSERT_NE(damaged, sound);
    SetCrontab(damaged);
    // The line number is the count of line breaks before the BEGIN marker plus one: with two lines
    // ahead of it, 2 + 1 = 3.
    const QString beginLine = QString::number(damaged.left(damaged.indexOf(CronBlockBegin)).count(u'\n') + 1);

    auto form = OpenShownList();
    ClickRow(*form, QStringLiteral("First"));
    ClickRow(*form, QStringLiteral("Second"), Qt::ControlModifier);
    AnswerMessage(QMessageBox::Yes);
    ClickTool(*form, form->acDelete);

    // Two rows were selected, but one crontab fault stops both, so a single message is expected.
    ASSERT_EQ(Errors().size(), 1) << Errors().join(u'\n').toStdString();
    EXPECT_TRUE(Errors().front().startsWith(QStringLiteral("Crontab line %1: ").arg(beginLine))) << Errors().front().toStdString();
    EXPECT_EQ(Column(*form, 0), (QStringList{"First", "Second"}));
    EXPECT_TRUE(Stored(QStringLiteral("First")).has_value());
    EXPECT_TRUE(Stored(QStringLiteral("Second")).has_value());
    // The whole text is compared: a refused deletion must not rewrite even the user's own lines.
    EXPECT_EQ(Crontab(), damaged);

    SetCrontab(sound);
    // The same window goes on without a refresh. A plain click replaces the earlier selection of
    // two rows, so only First is deleted.
    ClickRow(*form, QStringLiteral("First"));
    AnswerMessage(QMessageBox::Yes);
    ClickTool(*form, form->acDelete);
    // The count includes the earlier error, so 1 means that the second attempt added none.
    EXPECT_EQ(Errors().size(), 1) << Errors().join(u'\n').toStdString();
    EXPECT_EQ(Column(*form, 0), QStringList{QStringLiteral("Second")});
    EXPECT_FALSE(Stored(QStringLiteral("First")).has_value());
    EXPECT_FALSE(Crontab().contains(QStringLiteral("# task: First"))) << Crontab().toStdString();
    EXPECT_TRUE(Crontab().contains(QStringLiteral("# task: Second"))) << Crontab().toStdString();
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
        // The box opens while the click on OK is being handled, so its answer has to be ready
        // before that click.
        AnswerMessage(QMessageBox::Ok); // the power conditions are not followed here
        props->btnOK->click();
    });
    form->acProperties->trigger();

    // Only the edited task moves to 05:40; the other row shows that saving does not touch its
    // neighbours.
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
    // Saved after the window read the store, so its row can only come from the reload that follows
    // the closed dialog.
    SaveDailyTask(QStringLiteral("Added meanwhile"));
    WhenModal<TPropsDlg>([](TPropsDlg *props) {
        props->dtStartTimeDaily->setTime(QTime(5, 40));
        props->btnCancel->click();
    });
    form->acProperties->trigger();

    EXPECT_EQ(Column(*form, 0), (QStringList{"Added meanwhile", "Edit me"}));
    // The edit to 05:40 went away with Cancel, and the file still holds the original 07:05.
    EXPECT_TRUE(Stored(QStringLiteral("Edit me"))->Definition.Triggers[0].StartBoundary.contains(QStringLiteral("T07:05")));
}

TEST_F(TaskListWindowTest, PropertiesAskForTheAccountWhenTheTaskNeedsNoLogon)
{
    SaveDailyTask(QStringLiteral("Account"));
    {
        // Saved to run with a password: the task needs no logon.
        TTaskItem *task = FStoreScheduler->ActivateTask(QStringLiteral("Account"));
        // LogonPassword is what the dialog shows as an unticked tfvNeedLogon flag, and it makes OK
        // ask for the account.
        task->Definition().LogonType = LogonPassword;
        task->Deactivate(true);
    }
    auto form = OpenList();
    Select(*form, {QStringLiteral("Account")});
    WhenModal<TPropsDlg>([](TPropsDlg *props) {
        EXPECT_EQ(props->ListVistaFlags->item(tfvNeedLogon)->checkState(), Qt::Unchecked);
        // The account dialog opens inside the click on OK further down, so its handler is
        // registered from within the handler of the properties dialog.
        WhenModal<TfrmTaskAccount>([](TfrmTaskAccount *account) {
            EXPECT_EQ(account->windowTitle(), QStringLiteral("Task Account Details"));
            // The user name can be edited only once the system account is no longer chosen.
            account->ckbUseSystem->setChecked(false);
            account->edUserName->setText(QStringLiteral("loader"));
            account->btOK->click();
            // The message box comes after the account dialog has closed, so its answer is set up
            // last.
            AnswerMessage(QMessageBox::Ok); // the power conditions are not followed here
        });
        props->btnOK->click();
    });
    form->acProperties->trigger();

    const auto stored = Stored(QStringLiteral("Account"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->Definition.UserId, QStringLiteral("loader"));
}

// Properties show the task as its file holds it when they open, not as the list read it. When the
// file changes while they are open, OK says so and asks: No keeps the form and its edits and
// replaces nothing; Yes saves what the form shows.
TEST_F(TaskListWindowTest, PropertiesAfterAChangeOnDiskAskAndNoReplacesNothing)
{
    SaveDailyTask(QStringLiteral("Shared"));
    auto form = OpenShownList();
    // The window has already listed the task with its old comment; the dialog must show this newer
    // one, which proves that it reads the file on opening.
    ChangeStoredComment(QStringLiteral("Shared"), QStringLiteral("from elsewhere"));
    ClickRow(*form, QStringLiteral("Shared"));

    QString question;
    bool keptOpen = false;
    QString keptEdits;
    WhenModal<TPropsDlg>([&](TPropsDlg *props) {
        ClickTab(props, props->TabSheet4);
        EXPECT_EQ(props->memComments->toPlainText(), QStringLiteral("from elsewhere"));
        // A second change while the dialog is open makes the copy it started from outdated, which
        // OK has to notice.
        ChangeStoredComment(QStringLiteral("Shared"), QStringLiteral("newer"));
        props->memComments->setFocus();
        // Moves the cursor to the end of the text so that the typed words are appended to it.
        QTest::keyClick(props->memComments, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(props->memComments, QStringLiteral(", and mine"));
        AnswerMessage(QMessageBox::No, &question);
        QTest::mouseClick(props->btnOK, Qt::LeftButton);
        // Noted inside the handler, because the dialog can no longer be asked once the click on
        // Properties has returned.
        keptOpen = props->isVisible();
        keptEdits = props->memComments->toPlainText();
        QTest::mouseClick(props->btnCancel, Qt::LeftButton);
    });
    ClickTool(*form, form->acProperties);
    EXPECT_TRUE(question.contains(QStringLiteral("The task \"Shared\" was changed"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("Replace"))) << question.toStdString();
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(keptEdits, QStringLiteral("from elsewhere, and mine"));
    // Neither the edit nor the first comment may win here: after No and Cancel the file keeps what
    // the other side wrote last.
    EXPECT_EQ(Stored(QStringLiteral("Shared"))->Definition.Description, QStringLiteral("newer"));

    WhenModal<TPropsDlg>([&](TPropsDlg *props) {
        ClickTab(props, props->TabSheet4);
        EXPECT_EQ(props->memComments->toPlainText(), QStringLiteral("newer"));
        ChangeStoredComment(QStringLiteral("Shared"), QStringLiteral("newest"));
        QTest::keyClick(props->memComments, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(props->memComments, QStringLiteral("!"));
        WhenModal<QMessageBox>([](QMessageBox *box) {
            // Yes closes the question and lets the save go on, which opens the note on unfollowed
            // settings; the answer to that second box is set up after the click.
            box->button(QMessageBox::Yes)->click();
            AnswerMessage(QMessageBox::Ok); // the settings not followed here
        });
        QTest::mouseClick(props->btnOK, Qt::LeftButton);
    });
    ClickRow(*form, QStringLiteral("Shared"));
    ClickTool(*form, form->acProperties);
    // The dialog opened with "newer" and "!" was typed. Yes writes that form as a whole, so
    // "newest" from the disk is replaced, not merged.
    EXPECT_EQ(Stored(QStringLiteral("Shared"))->Definition.Description, QStringLiteral("newer!"));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();

    // Nothing changed on disk: OK asks nothing (the one box is the note on the settings).
    int boxes = 0;
    WhenModal<TPropsDlg>([&](TPropsDlg *props) {
        // Counts the box and checks its wording, so a question about a changed file cannot pass
        // for the expected note.
        WhenModal<QMessageBox>([&boxes](QMessageBox *box) {
            ++boxes;
            EXPECT_FALSE(box->text().contains(QStringLiteral("was changed"))) << box->text().toStdString();
            box->button(QMessageBox::Ok)->click();
        });
        QTest::mouseClick(props->btnOK, Qt::LeftButton);
    });
    ClickRow(*form, QStringLiteral("Shared"));
    ClickTool(*form, form->acProperties);
    EXPECT_EQ(boxes, 1);
}

// The first entry of the stop and restart lists is a limit like any other: chosen, it leaves its
// box ticked and the list enabled, it is stored, and it shows so when the form opens again.
TEST_F(TaskListWindowTest, TheStopLimitOneHourShowsTicked)
{
    SaveDailyTask(QStringLiteral("Limited"));
    auto form = OpenShownList();
    ClickRow(*form, QStringLiteral("Limited"));
    WhenModal<TPropsDlg>([&](TPropsDlg *props) {
        ClickTab(props, props->TabSheet3);
        // A new task stops at three days and is not restarted.
        EXPECT_EQ(props->EditStopRuning->currentText(), QStringLiteral("3 days"));
        EXPECT_TRUE(props->CheckStopRuning->isChecked());
        EXPECT_FALSE(props->CheckTaskFails->isChecked());
        ClickCheckBox(props->CheckTaskFails);
        // Home picks the entry at index 0 in both lists. A key press also emits the signal for a
        // user's choice, which setCurrentIndex() would not do.
        for (QComboBox *list : {props->EditStopRuning, props->EditRestartTime}) {
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Home);
        }
        EXPECT_EQ(props->EditStopRuning->currentText(), QStringLiteral("1 hour"));
        EXPECT_EQ(props->EditRestartTime->currentText(), QStringLiteral("1 minute"));
        // A flag clicked on refreshes the settings: the boxes stay as chosen.
        QListWidget *flags = props->ListVistaFlags;
        QListWidgetItem *enabled = flags->item(tfvEnabled);
        // Space flips the check mark of the current item, so the item must be current and the list
        // must have the focus.
        flags->setCurrentItem(enabled);
        flags->setFocus();
        QTest::keyClick(flags, Qt::Key_Space);
        EXPECT_EQ(enabled->checkState(), Qt::Unchecked);
        // The second press turns the flag on again, so the task is saved as enabled and the
        // settings have been refreshed twice.
        QTest::keyClick(flags, Qt::Key_Space);
        EXPECT_EQ(enabled->checkState(), Qt::Checked);
        EXPECT_TRUE(props->CheckStopRuning->isChecked());
        EXPECT_TRUE(props->EditStopRuning->isEnabled());
        EXPECT_TRUE(props->CheckTaskFails->isChecked());
        EXPECT_TRUE(props->EditRestartTime->isEnabled());
        EXPECT_TRUE(props->EditRestartCount->isEnabled());
        AnswerMessage(QMessageBox::Ok); // the settings not followed here
        QTest::mouseClick(props->btnOK, Qt::LeftButton);
    });
    ClickTool(*form, form->acProperties);
    const auto stored = Stored(QStringLiteral("Limited"));
    ASSERT_TRUE(stored.has_value());
    // The stored text is exactly PT1H, not the longer PT1H0M that MinutesToISODuration() gives for
    // 60 minutes.
    EXPECT_EQ(stored->Definition.ExecutionTimeLimit, QStringLiteral("PT1H"));
    EXPECT_EQ(stored->Definition.RestartInterval, QStringLiteral("PT1M"));

    // The second opening only reads: it proves that the stored limits find their list entries and
    // tick their boxes again, then cancels.
    WhenModal<TPropsDlg>([&](TPropsDlg *props) {
        ClickTab(props, props->TabSheet3);
        EXPECT_EQ(props->EditStopRuning->currentText(), QStringLiteral("1 hour"));
        EXPECT_TRUE(props->CheckStopRuning->isChecked());
        EXPECT_TRUE(props->EditStopRuning->isEnabled());
        EXPECT_EQ(props->EditRestartTime->currentText(), QStringLiteral("1 minute"));
        EXPECT_TRUE(props->CheckTaskFails->isChecked());
        EXPECT_TRUE(props->EditRestartTime->isEnabled());
        QTest::mouseClick(props->btnCancel, Qt::LeftButton);
    });
    ClickRow(*form, QStringLiteral("Limited"));
    ClickTool(*form, form->acProperties);
}

TEST_F(TaskListWindowTest, FolderPathOfATreeNode)
{
    QTreeWidget tree;
    // The root's own text is a single backslash, so joining must not double it: root and "Task"
    // give \Task. The items belong to the tree, which deletes them.
    auto *root = new QTreeWidgetItem(&tree, {QStringLiteral("\\")});
    auto *child = new QTreeWidgetItem(root, {QStringLiteral("Rondelo")});
    auto *grandChild = new QTreeWidgetItem(child, {QStringLiteral("Nightly")});
    // The path is built from the root down, so the last case joins Rondelo, Nightly and Task. An
    // empty name gives the folder itself, without a closing backslash.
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
    // The texts are compared letter for letter, so a change of wording in the window needs the
    // same change here.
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
    // Qt sends this event when the mouse rests on an action. Sending it directly checks that the
    // window passes the text on to its status bar, without moving a mouse.
    QStatusTipEvent tip(QStringLiteral("Refreshes the task list"));
    QApplication::sendEvent(form.get(), &tip);
    EXPECT_EQ(form->StatusBar1->currentMessage(), QStringLiteral("Refreshes the task list"));
}

TEST_F(TaskListWindowTest, StatusesComeFromTheRunRecords)
{
    SaveDailyTask(QStringLiteral("Ran"));
    SaveDailyTask(QStringLiteral("Off"));
    SaveDailyTask(QStringLiteral("Missing program"), FDir.filePath(QStringLiteral("no-such-program")));
    SaveDailyTask(QStringLiteral("Idle only"));
    SaveDailyTask(QStringLiteral("Past"));
    {
        TTaskItem *off = FStoreScheduler->ActivateTask(QStringLiteral("Off"));
        off->Definition().Enabled = false;
        off->Deactivate(true);
        TTaskItem *idle = FStoreScheduler->ActivateTask(QStringLiteral("Idle only"));
        // The daily trigger is replaced by an idle trigger, which leaves no trigger that gives a
        // next run; the status column must say so.
        idle->Triggers()->Clear();
        idle->Triggers()->Add(ttOnIdle);
        idle->Triggers()->UpdateTriggers();
        idle->Deactivate(true);
        TTaskItem *past = FStoreScheduler->ActivateTask(QStringLiteral("Past"));
        past->Triggers()->Clear();
        TTrigger *once = past->Triggers()->Add(ttOnce);
        // A single run in 2020 lies in the past, so the trigger is sound but has no run to come.
        once->SetBeginDate(QDate(2020, 1, 1));
        once->SetStartTime(QTime(7, 5));
        past->Triggers()->UpdateTriggers();
        past->Deactivate(true);
    }
    // Each run goes through the wrapper that cron would start.
    for (const QString &name : {QStringLiteral("Ran"), QStringLiteral("Missing program")}) {
        // The wrapper is run to its end before the window opens, so the records are complete when
        // the list is first read.
        QProcess wrapper;
        wrapper.start(QStringLiteral("/bin/sh"), {FStoreScheduler->Store().WrapperOf(name)});
        ASSERT_TRUE(wrapper.waitForFinished(30000));
    }
    auto form = OpenList();
    EXPECT_EQ(Column(*form, 0), (QStringList{"Idle only", "Missing program", "Off", "Past", "Ran"}));
    // The statuses stand in the order of the names above. A program that is missing is told apart
    // from one that ran and failed.
    EXPECT_EQ(Column(*form, 4), (QStringList{"No valid triggers", "Could not start", "Disabled", "No more runs", "Ready"}));
    const auto ran = FStoreScheduler->Store().LastRun(QStringLiteral("Ran"));
    ASSERT_TRUE(ran.has_value());
    // "Ran" sorts last, so the last cell of the column belongs to it; the indices 2 and 3 below
    // are "Off" and "Past".
    EXPECT_EQ(Column(*form, 3).last(), RunTimeText(ran->Start));
    EXPECT_EQ(Column(*form, 2).at(2), QStringLiteral("Never")); // disabled
    EXPECT_EQ(Column(*form, 2).at(3), QStringLiteral("Never")); // once, in the past
    EXPECT_TRUE(form->ListView->topLevelItem(1)->toolTip(4).contains(QStringLiteral("no-such-program")))
        << form->ListView->topLevelItem(1)->toolTip(4).toStdString();
}

TEST_F(TaskListWindowTest, ADamagedTaskFileIsOneRowThatCanOnlyBeDeleted)
{
    SaveDailyTask(QStringLiteral("Good"));
    SaveDailyTask(QStringLiteral("Broken"));
    {
        QFile file(FStoreScheduler->Store().FileOf(QStringLiteral("Broken")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The text breaks off inside the JSON object, so the file exists but cannot be read as a
        // task.
        file.write("{ \"definition\": ");
    }
    // Saving another task keeps the damaged task's schedule: cron still runs it.
    SaveDailyTask(QStringLiteral("Later"));
    // Two lines of the block belong to the task, but the hint below speaks of one crontab line, as
    // only one of them starts the task.
    EXPECT_EQ(CronBlockLinesOf(Crontab(), QStringLiteral("Broken")).size(), 2) << Crontab().toStdString();
    auto form = OpenList();
    EXPECT_EQ(Column(*form, 0), (QStringList{"Broken", "Good", "Later"}));
    EXPECT_EQ(Column(*form, 4).first(), QStringLiteral("Damaged – still scheduled"));
    const QString hint = form->ListView->topLevelItem(0)->toolTip(4);
    EXPECT_TRUE(hint.startsWith(FStoreScheduler->Store().FileOf(QStringLiteral("Broken")) + QStringLiteral(": not a task file")))
        << hint.toStdString();
    EXPECT_TRUE(hint.contains(QStringLiteral("cron runs it from its 1 crontab line, kept as they were. Delete the task to stop it.")))
        << hint.toStdString();
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();

    Select(*form, {QStringLiteral("Broken")});
    EXPECT_TRUE(form->acDelete->isEnabled());
    // Run and Properties both need the task's definition, which cannot be read here; Delete can do
    // without it.
    EXPECT_FALSE(form->acRun->isEnabled());
    EXPECT_FALSE(form->acProperties->isEnabled());
    AnswerMessage(QMessageBox::Yes);
    form->acDelete->trigger();
    EXPECT_EQ(Column(*form, 0), (QStringList{"Good", "Later"}));
    // Deleting has to remove the unreadable file as well as the kept crontab lines, or cron would
    // go on running the task.
    EXPECT_FALSE(QFile::exists(FStoreScheduler->Store().FileOf(QStringLiteral("Broken"))));
    EXPECT_TRUE(Crontab().contains(QStringLiteral("# task: Good")));
    EXPECT_FALSE(Crontab().contains(QStringLiteral("Broken"))) << Crontab().toStdString();
}

TEST_F(TaskListWindowTest, ShowHiddenTasksFindsAHiddenTaskAgain)
{
    SaveDailyTask(QStringLiteral("Seen"));
    SaveDailyTask(QStringLiteral("Hidden one"));
    {
        TTaskItem *hidden = FStoreScheduler->ActivateTask(QStringLiteral("Hidden one"));
        hidden->Definition().Hidden = true;
        hidden->Deactivate(true);
    }
    auto form = OpenList();
    ASSERT_TRUE(form->popView->actions().contains(form->acShowHidden));
    EXPECT_EQ(form->acShowHidden->text(), QStringLiteral("Show Hidden Tasks"));
    EXPECT_TRUE(form->acShowHidden->isCheckable());
    EXPECT_FALSE(form->acShowHidden->isChecked());
    EXPECT_EQ(Column(*form, 0), QStringList{QStringLiteral("Seen")});
    // Triggering the checkable action flips its state and fills the list again at once, without
    // Refresh.
    form->acShowHidden->trigger();
    // The setting lives in the window's own scheduler, not in the one the test uses to save tasks.
    EXPECT_TRUE(form->Scheduler()->ShowHidden);
    EXPECT_EQ(Column(*form, 0), (QStringList{"Hidden one", "Seen"}));
    form->acShowHidden->trigger();
    EXPECT_EQ(Column(*form, 0), QStringList{QStringLiteral("Seen")});
}

TEST_F(TaskListWindowTest, ARunInProgressShowsRunning)
{
    // The script loops until this file exists, so the test decides when the run ends and does not
    // depend on timing.
    const QString release = FDir.filePath(QStringLiteral("release"));
    const QString script = FDir.filePath(QStringLiteral("wait.sh"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("while [ ! -f '%1' ]; do sleep 0.1; done\n").arg(release).toUtf8());
    }
    SaveDailyTask(QStringLiteral("Long"), QStringLiteral("/bin/sh"), script);
    QProcess run;
    run.start(QStringLiteral("/bin/sh"), {FStoreScheduler->Store().WrapperOf(QStringLiteral("Long"))});
    std::optional<TRunRecord> record;
    QElapsedTimer clock;
    // A process id in the record shows that the run has begun. The window is opened only after
    // that, as it might otherwise still find a task that has not run.
    for (clock.start(); clock.elapsed() < 10000; QTest::qWait(20)) {
        record = FStoreScheduler->Store().LastRun(QStringLiteral("Long"));
        if (record && record->Pid > 0)
            break;
    }
    ASSERT_TRUE(record && record->Pid > 0);
    auto form = OpenList();
    EXPECT_EQ(Column(*form, 4), QStringList{QStringLiteral("Running")});
    // Opening the file for writing creates it, which lets the script finish; the temporary object
    // closes it at the end of the statement.
    QFile(release).open(QIODevice::WriteOnly);
    ASSERT_TRUE(run.waitForFinished(30000));
    // The record now has an end, and reading it again must turn Running back into Ready.
    form->acRefresh->trigger();
    EXPECT_EQ(Column(*form, 4), QStringList{QStringLiteral("Ready")});
}

TEST_F(TaskListWindowTest, TheStatusTellsTheLastRunsResultWithoutARefresh)
{
    // The path holds a space and an apostrophe on purpose, so finding it again in the hint tests
    // the quoting.
    const QString log = FDir.filePath(QStringLiteral("run logs/it's nightly.log"));
    // The exit code decides the status: 0 is plain success, 1 a failure, 2 means that some rows
    // failed. The last case sleeps for 30 seconds under a limit of one second, so the limit ends
    // it; an empty limit sets none.
    const struct {
        const char *Name, *Body, *Limit, *Status, *Result;
    } cases[] = {
        {"Succeeds", "exit 0", "", "Ready", "succeeded (exit code 0)"},
        {"Fails", "exit 1", "", "Ready – last run failed (exit code 1)", "failed (exit code 1)"},
        {"Some rows", "exit 2", "", "Ready – some rows failed (exit code 2)", "some rows failed (exit code 2)"},
        {"Too long", "sleep 30", "PT1S", "Ready – stopped at the time limit", "stopped at the time limit"},
    };
    for (const auto &c : cases) {
        // A batch file as the windows write it, then the ending of the case.
        const QString batch = FDir.filePath(QString::fromUtf8(c.Name) + QStringLiteral(".sh"));
        QFile file(batch);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Inside single quotes the shell takes an apostrophe only as '\'' (close, escaped quote,
        // reopen), so it's is written as it'\''s.
        file.write(QStringLiteral("#!/bin/sh\n'/bin/true'  session='/data/nightly.xlf' logfile='%1'\n%2\n")
                       .arg(QString(log).replace(QStringLiteral("'"), QStringLiteral("'\\''")), QString::fromUtf8(c.Body))
                       .toUtf8());
        file.close();
        // The task starts the batch file itself as its program, so the owner needs the right to
        // execute it.
        file.setPermissions(file.permissions() | QFile::ExeOwner);
        SaveDailyTask(QString::fromUtf8(c.Name), batch);
        TTaskItem *task = FStoreScheduler->ActivateTask(QString::fromUtf8(c.Name));
        task->Definition().ExecutionTimeLimit = QString::fromUtf8(c.Limit);
        task->Deactivate(true);
    }
    auto form = OpenShownList();
    // The window is open before the first run, so each later status must come from the window's
    // own checks.
    EXPECT_EQ(Column(*form, 4), QStringList(4, QStringLiteral("Has not run")));

    // A QProcess can be neither copied nor moved, so the vector holds pointers. All runs start
    // before the first wait and go on side by side, so waiting takes as long as the slowest one.
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const auto &c : cases) {
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->start(QStringLiteral("/bin/sh"), {FStoreScheduler->Store().WrapperOf(QString::fromUtf8(c.Name))});
    }
    for (auto &run : runs)
        ASSERT_TRUE(run->waitForFinished(30000));
    // The list is open all the while; it follows the records on its own, looking once a second, so
    // each result shows within five seconds of its run's end.
    QElapsedTimer clock;
    clock.start();
    // The rows are sorted by name and the cases are not, so the expected statuses are put in row
    // order: Fails, Some rows, Succeeds, Too long.
    QStringList byName;
    for (const QString &name : Column(*form, 0)) {
        for (const auto &c : cases) {
            if (name == QString::fromUtf8(c.Name))
                byName << QString::fromUtf8(c.Status);
        }
    }
    // qWait() processes events, which the window needs to notice new records; a plain sleep would
    // hold it up as well.
    while (Column(*form, 4) != byName && clock.elapsed() < 5000)
        QTest::qWait(50);
    EXPECT_EQ(Column(*form, 4), byName) << "after " << clock.elapsed() << " ms";
    // At the window's own size each status is read whole: its column is as wide as the text, and
    // the column lies inside the list, not past its right edge.
    const QTreeWidget *list = form->ListView;
    // An item view keeps the style's focus margin plus one pixel free on both sides of a cell's
    // text, so the column must be wider than the text by this much.
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const QFontMetrics metrics(list->font());
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        const QRect cell = list->visualItemRect(row).intersected(list->visualRect(list->model()->index(i, 4)));
        SCOPED_TRACE(row->text(4).toStdString());
        EXPECT_GE(list->header()->sectionSize(4), metrics.horizontalAdvance(row->text(4)) + margins);
        EXPECT_GE(cell.left(), 0);
        // The position is counted from the left edge of the visible area, so position plus width
        // is the column's right edge, which must not pass that of the viewport.
        EXPECT_LE(list->header()->sectionViewportPosition(4) + list->header()->sectionSize(4), list->viewport()->width());
    }
    for (int i = 0; i < form->ListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = form->ListView->topLevelItem(i);
        // Rows and cases differ in order, so each row looks up its case by name.
        for (const auto &c : cases) {
            if (row->text(0) != QString::fromUtf8(c.Name))
                continue;
            const QString hint = row->toolTip(4);
            EXPECT_TRUE(hint.contains(QString::fromUtf8(c.Result))) << hint.toStdString();
            EXPECT_TRUE(hint.contains(QStringLiteral("Log file: ") + log)) << hint.toStdString();
        }
    }
}

TEST_F(TaskListWindowTest, RunIsRefusedForATaskNotToBeRunOnDemand)
{
    const QString marker = FDir.filePath(QStringLiteral("ran"));
    SaveDailyTask(QStringLiteral("Scheduled only"), QStringLiteral("/usr/bin/touch"), marker);
    {
        TTaskItem *task = FStoreScheduler->ActivateTask(QStringLiteral("Scheduled only"));
        // Only starting by hand is switched off; the daily schedule stays in force.
        task->Definition().AllowDemandStart = false;
        task->Deactivate(true);
    }
    auto form = OpenShownList();
    ClickRow(*form, QStringLiteral("Scheduled only"));
    // A refusal the task's settings ask for is a plain message, not an error report.
    QString said;
    AnswerMessage(QMessageBox::Ok, &said);
    // ClickTool() also asserts that the button is enabled, so the refusal must come as an answer
    // to the click and not as a greyed-out action.
    ClickTool(*form, form->acRun);

    EXPECT_EQ(said, QStringLiteral("Task \"Scheduled only\" may not be run on demand: "
                                   "\"Allow task to be run on demand\" is off in its settings."));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
    // A program started in spite of the refusal would need a moment to create the marker, so
    // looking at once would prove little.
    QTest::qWait(300);
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_FALSE(FStoreScheduler->Store().LastRun(QStringLiteral("Scheduled only")).has_value());
}
