/*
 * Drives TNewTaskWizard page by page and checks what each step lets through, what task it builds
 * and what ends up in the store and the crontab. The pages run from custom data over task name,
 * trigger details and account to the finish page; Next on the name page makes the task, and Back
 * to that page drops it again. TaskWizardTest sets widgets directly on a wizard that is not shown,
 * or lets a handler act on a modal one. TaskWizardByHandTest shows the wizard and sends it key and
 * mouse events. Both work on the fixture's FStoreScheduler.
 */
#include <QDir>
#include "TaskWindowsFixture.h"

#include "tasks/TaskWizard.h"
#include "tasks/UCronSchedule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimeEdit>

// The wizard driven without showing it modally: its buttons work the same.
class TaskWizardTest : public TaskWindowsFixture {
protected:
    void SetUp() override
    {
        TaskWindowsFixture::SetUp();
        FWizard = std::make_unique<TNewTaskWizard>();
        // The wizard gets a plain pointer; FStoreScheduler keeps ownership and is used again by
        // the tests to look at the results.
        FWizard->SetScheduler(FStoreScheduler.get());
        FWizard->UpdateButtons();
    }

    QWidget *Page() const { return FWizard->PageControl->currentWidget(); }

    // From "Custom Data" to the page after "Task Name" with the task name and kind given.
    void ThroughTaskName(const QString &name, const QString &kind, const QString &program = QStringLiteral("/usr/bin/true"))
    {
        FWizard->edtApplicationName->setText(program);
        FWizard->btnNext->click();
        // A failed ASSERT returns from this helper only, and the calling test carries on. Callers
        // therefore check Page() again before they rely on it.
        ASSERT_EQ(Page(), FWizard->tsTaskName);
        FWizard->edtTaskName->setText(name);
        FWizard->ComboBox1->setCurrentText(kind);
        // On a combo box that is not editable, setCurrentText does nothing when no item matches.
        // This check catches a misspelt kind, which would otherwise leave the former kind
        // selected.
        ASSERT_EQ(FWizard->ComboBox1->currentText(), kind);
        FWizard->btnNext->click();
    }

    std::unique_ptr<TNewTaskWizard> FWizard;
};

TEST_F(TaskWizardTest, StartsOnCustomDataWithTheUserAndTheProgramItself)
{
    EXPECT_EQ(Page(), FWizard->tsCustomData);
    EXPECT_FALSE(FWizard->btnBack->isEnabled());
    EXPECT_EQ(FWizard->btnNext->text(), QStringLiteral("&Next >"));
    EXPECT_EQ(FWizard->edtApplicationName->text(), QCoreApplication::applicationFilePath());
    EXPECT_FALSE(FWizard->edtAccount->text().isEmpty());
    EXPECT_EQ(FWizard->edtCreator->text(), FWizard->edtAccount->text());
    // Only the kinds this platform runs are offered.
    QStringList kinds;
    for (int i = 0; i < FWizard->ComboBox1->count(); ++i)
        kinds << FWizard->ComboBox1->itemText(i);
    EXPECT_EQ(kinds, (QStringList{"One time only", "Daily", "Weekly", "Monthly", "When my computer starts", "When I log on"}));
    // isHidden reports whether the widget itself was hidden, so it works on a wizard that is not
    // shown. isVisible would be false here for every child, whatever the wizard had decided.
    EXPECT_FALSE(FWizard->ckbVistaHighestPrivileges->isHidden());
}

TEST_F(TaskWizardTest, NextNeedsATaskName)
{
    FWizard->edtApplicationName->setText(QStringLiteral("/usr/bin/true"));
    FWizard->btnNext->click();
    // The name is still empty when the page opens, so Next starts disabled. It then follows each
    // change of the text, in both directions.
    EXPECT_FALSE(FWizard->btnNext->isEnabled());
    FWizard->edtTaskName->setText(QStringLiteral("x"));
    EXPECT_TRUE(FWizard->btnNext->isEnabled());
    FWizard->edtTaskName->clear();
    EXPECT_FALSE(FWizard->btnNext->isEnabled());
}

TEST_F(TaskWizardTest, WeeklyNeedsADayAndMonthlyAMonth)
{
    ThroughTaskName(QStringLiteral("Weekly"), QStringLiteral("Weekly"));
    ASSERT_EQ(Page(), FWizard->tsTriggerDetails);
    EXPECT_FALSE(FWizard->pnlWeekly->isHidden());
    EXPECT_FALSE(FWizard->btnNext->isEnabled());
    // click() on a disabled button has no effect in Qt, so the wizard must still be on the same
    // page afterwards.
    FWizard->btnNext->click();
    EXPECT_EQ(Page(), FWizard->tsTriggerDetails);
    // The boxes count from Monday at 0, unlike the day masks in the trigger definitions, where bit
    // 0 is Sunday.
    FWizard->WeekDayBoxes[4]->setChecked(true); // Friday
    EXPECT_TRUE(FWizard->btnNext->isEnabled());

    FWizard->btnBack->click();
    ASSERT_EQ(Page(), FWizard->tsTaskName);
    // Next on the name page had made a weekly task; going back discards it, so that another kind
    // can be chosen without leaving the first task behind.
    EXPECT_EQ(FWizard->Task(), nullptr);
    FWizard->ComboBox1->setCurrentText(QStringLiteral("Monthly"));
    FWizard->btnNext->click();
    EXPECT_FALSE(FWizard->pnlMonthly->isHidden());
    EXPECT_FALSE(FWizard->btnNext->isEnabled());
    // One month is enough to enable Next; the day of the month is left at its initial value.
    FWizard->MonthBoxes[0]->setChecked(true);
    EXPECT_TRUE(FWizard->btnNext->isEnabled());
}

TEST_F(TaskWizardTest, BlankUserNameKeepsTheWizardOnTheAccountPage)
{
    ThroughTaskName(QStringLiteral("Account"), QStringLiteral("One time only"));
    // The details of a one-time task are acceptable as they open, so a single Next leads on to the
    // account page.
    FWizard->btnNext->click();
    ASSERT_EQ(Page(), FWizard->tsAccountInfo);
    FWizard->edtAccount->clear();
    EXPECT_FALSE(FWizard->btnNext->isEnabled());
    FWizard->edtAccount->setText(QStringLiteral("   "));
    // Two checks work in turn here. The button only needs some text, so three spaces enable it,
    // but the click then refuses a name that is blank and the page stays.
    EXPECT_TRUE(FWizard->btnNext->isEnabled());
    FWizard->btnNext->click();
    EXPECT_EQ(Page(), FWizard->tsAccountInfo);
    EXPECT_FALSE(Stored(QStringLiteral("Account")).has_value());
}

TEST_F(TaskWizardTest, ExistingNameAsksBeforeReplacing)
{
    SaveDailyTask(QStringLiteral("Twice"));
    FStoreScheduler->Refresh();
    QString question;
    // The answer is arranged before the click that brings up the message box, because a modal box
    // holds up the code that opened it.
    AnswerMessage(QMessageBox::No, &question);
    ThroughTaskName(QStringLiteral("Twice"), QStringLiteral("Daily"));
    EXPECT_EQ(question, QStringLiteral("A task with the name Twice already exists.  Do you want to replace it?"));
    EXPECT_EQ(Page(), FWizard->tsTaskName);
    EXPECT_EQ(FWizard->Task(), nullptr);

    // The page still holds the name and kind from the refused attempt, so answering Yes to the
    // same question is all that changes.
    AnswerMessage(QMessageBox::Yes);
    FWizard->btnNext->click();
    ASSERT_EQ(Page(), FWizard->tsTriggerDetails);
    ASSERT_NE(FWizard->Task(), nullptr);
    FWizard->dtStartTimeDaily->setTime(QTime(22, 30));
    // The three clicks go from trigger details to the account page, from there to the finish page,
    // and then press Finish.
    FWizard->btnNext->click();
    FWizard->btnNext->click();
    FWizard->btnNext->click();
    FWizard->Task()->Deactivate(true);

    const auto stored = Stored(QStringLiteral("Twice"));
    ASSERT_TRUE(stored.has_value());
    // The saved task already had a daily trigger. A size of 1 shows that the new trigger replaced
    // it and was not added beside it.
    ASSERT_EQ(stored->Definition.Triggers.size(), 1);
    EXPECT_TRUE(stored->Definition.Triggers[0].StartBoundary.contains(QStringLiteral("T22:30")));
    // The replaced task runs the one program chosen now.
    ASSERT_EQ(stored->Definition.Actions.size(), 1);
    EXPECT_EQ(stored->Definition.Actions[0].Path, QStringLiteral("/usr/bin/true"));
}

TEST_F(TaskWizardTest, TriggerKindShowsItsGroups)
{
    FWizard->edtApplicationName->setText(QStringLiteral("/usr/bin/true"));
    FWizard->btnNext->click();
    const struct {
        const char *Kind;
        bool UserGroup, ConnectionGroup;
    } cases[] = {{"When I log on", true, false},
                 {"Daily", false, false},
                 {"When my computer starts", false, false}};
    for (const auto &c : cases) {
        // Picking the kind is enough to switch the groups; no Next is needed between the cases.
        FWizard->ComboBox1->setCurrentText(QString::fromUtf8(c.Kind));
        EXPECT_EQ(!FWizard->GroupBox1->isHidden(), c.UserGroup) << c.Kind;
        EXPECT_EQ(!FWizard->GroupBox2->isHidden(), c.ConnectionGroup) << c.Kind;
    }
    FWizard->ComboBox1->setCurrentText(QStringLiteral("When I log on"));
    EXPECT_FALSE(FWizard->edUser->isEnabled());
    FWizard->rbSpecificUser->setChecked(true);
    EXPECT_TRUE(FWizard->edUser->isEnabled());
}

TEST_F(TaskWizardTest, EventKindSkipsTheDetailsAndBackReturnsToTheName)
{
    FWizard->rbSpecificUser->setChecked(true);
    FWizard->edUser->setText(QStringLiteral("operator"));
    ThroughTaskName(QStringLiteral("At logon"), QStringLiteral("When I log on"));
    // A logon trigger has no date or time to fill in, so Next on the name page goes past
    // tsTriggerDetails.
    ASSERT_EQ(Page(), FWizard->tsAccountInfo);
    ASSERT_NE(FWizard->Task(), nullptr);
    TTrigger *trigger = FWizard->Task()->Triggers()->Items(0);
    EXPECT_EQ(trigger->TriggerType(), ttAtLogon);
    EXPECT_EQ(trigger->UserName(), QStringLiteral("operator"));
    // The user has reached the definition as well as the trigger object, without a call to
    // UpdateTriggers from the test.
    EXPECT_EQ(FWizard->Task()->Definition().Triggers[0].UserId, QStringLiteral("operator"));

    FWizard->btnBack->click();
    EXPECT_EQ(Page(), FWizard->tsTaskName);
    // A name changed now is the name of the task made by the next Next.
    FWizard->edtTaskName->setText(QStringLiteral("At startup"));
    FWizard->ComboBox1->setCurrentText(QStringLiteral("When my computer starts"));
    FWizard->btnNext->click();
    ASSERT_EQ(Page(), FWizard->tsAccountInfo);
    // This is a different task from the one checked above: Back dropped the logon task and the
    // second Next built a new one from the changed fields.
    EXPECT_EQ(FWizard->Task()->Name(), QStringLiteral("At startup"));
    FWizard->btnNext->click();
    FWizard->btnNext->click();
    FWizard->Task()->Deactivate(true);
    const auto stored = Stored(QStringLiteral("At startup"));
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->Definition.Triggers.size(), 1);
    EXPECT_EQ(stored->Definition.Triggers[0].Type, int(TTriggerKind::Boot));
    // The dropped logon task must leave nothing behind under its own name.
    EXPECT_FALSE(Stored(QStringLiteral("At logon")).has_value());
    // A startup task has no clock time, so its crontab entry uses the @reboot keyword in place of
    // the five time fields.
    EXPECT_TRUE(Crontab().contains(QStringLiteral("@reboot"))) << Crontab().toStdString();
}

TEST_F(TaskWizardTest, TheProgramItselfNeedsAnExistingSessionFile)
{
    const QString session = FDir.filePath(QStringLiteral("nightly.xlf"));
    const struct { QString parameters; bool passes; } cases[] = {
        {QString(), false},                                             // only the window would open
        {QStringLiteral("logfile=x.log"), false},
        {QStringLiteral("session=") + FDir.filePath(QStringLiteral("missing.xlf")), false},
        {QStringLiteral("session=\"%1\" logfile=x.log").arg(session), true},
    };
    // An empty file will do, since the case that names it passes. It has to exist before the loop
    // runs, while missing.xlf is not created at all.
    QFile file(session);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.parameters.toStdString());
        // Without this, value(0) below could return a message left by an earlier case.
        Errors().clear();
        FWizard->edtApplicationName->setText(QCoreApplication::applicationFilePath());
        FWizard->edtParameters->setText(c.parameters);
        FWizard->btnNext->click();
        // One comparison covers both outcomes: a passing case must reach the name page and a
        // failing one must not.
        EXPECT_EQ(Page() == FWizard->tsTaskName, c.passes);
        EXPECT_EQ(Errors().isEmpty(), c.passes) << Errors().join(u'\n').toStdString();
        if (!c.passes) {
            // value(0) gives an empty string when there is no message, so a missing error fails
            // the check without reading past the end of the list.
            EXPECT_TRUE(Errors().value(0).startsWith(QStringLiteral("Parameters: "))) << Errors().value(0).toStdString();
        }
        // A case that passed has moved on a page, and Back returns it to the start for the next
        // case. A refused case is still there.
        if (Page() != FWizard->tsCustomData)
            FWizard->btnBack->click();
    }
    // The parameters run as given: the task name is not added to them.
    FWizard->btnNext->click();
    // The fields still hold the last case, the one that passes, so the Next just above has led to
    // the name page.
    FWizard->edtTaskName->setText(QStringLiteral("Nightly"));
    FWizard->ComboBox1->setCurrentText(QStringLiteral("Daily"));
    FWizard->btnNext->click();
    ASSERT_NE(FWizard->Task(), nullptr);
    EXPECT_EQ(FWizard->Task()->Parameters(), QStringLiteral("session=\"%1\" logfile=x.log").arg(session));
}

TEST_F(TaskWizardTest, MonthlyOnAWeekdayOfAWeek)
{
    ThroughTaskName(QStringLiteral("Monthly"), QStringLiteral("Monthly"));
    FWizard->rbMonthlyDow->setChecked(true);
    // The two ways to name a day exclude each other: choosing the weekday form enables the week
    // list and disables the day number.
    EXPECT_TRUE(FWizard->cbWhichWeek->isEnabled());
    EXPECT_FALSE(FWizard->seMonthDay->isEnabled());
    FWizard->cbWhichWeek->setCurrentText(QStringLiteral("Second"));
    FWizard->cbDaysOfTheWeek->setCurrentText(QStringLiteral("Friday"));
    FWizard->MonthBoxes[2]->setChecked(true);
    FWizard->btnNext->click();
    ASSERT_EQ(Page(), FWizard->tsAccountInfo);

    TTrigger *trigger = FWizard->Task()->Triggers()->Items(0);
    EXPECT_EQ(trigger->TriggerType(), ttMonthlyDow);
    EXPECT_EQ(trigger->Details().MonthlyDOW.wWhichWeek, 2);
    // Bit 0 is Sunday, so Friday is bit 5 and 1 << 5 gives 32.
    EXPECT_EQ(trigger->Details().MonthlyDOW.rgfDaysOfTheWeek, 32);
    const TTriggerDefinition &stored = FWizard->Task()->Definition().Triggers[0];
    // The definition holds a mask of weeks where the trigger's wWhichWeek holds a number. The
    // second week is 1 << 1 = 2, equal to its number only by coincidence; the third would be 4.
    EXPECT_EQ(stored.WeeksOfMonth, 2);
    EXPECT_EQ(stored.DaysOfWeek, 32);
    // MonthBoxes[2] is March, and 1 << 2 gives 4.
    EXPECT_EQ(stored.MonthsOfYear, 4);
}

TEST_F(TaskWizardTest, DailyEveryFewDaysAndMonthlyOnADay)
{
    // Fill works on the details page once it is open, and Check reads the definition after Next
    // has left that page. The kind also serves as the task name.
    const struct {
        const char *Kind;
        std::function<void(TNewTaskWizard *)> Fill;
        std::function<void(const TTriggerDefinition &)> Check;
    } cases[] = {
        {"Daily",
         [](TNewTaskWizard *w) {
             w->rbEvery->setChecked(true);
             w->seIntervalDaily->setValue(3);
         },
         [](const TTriggerDefinition &t) { EXPECT_EQ(t.DaysInterval, 3); }},
        {"Monthly",
         [](TNewTaskWizard *w) {
             w->seMonthDay->setValue(15);
             w->MonthBoxes[11]->setChecked(true);
         },
         [](const TTriggerDefinition &t) {
             // Day n is bit n - 1, so day 15 is bit 14.
             EXPECT_EQ(t.DaysOfMonth, 1u << 14);
             // The last box, index 11, is December: 1 << 11 = 2048.
             EXPECT_EQ(t.MonthsOfYear, 2048);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Kind);
        // Each case gets a new wizard, so no choice or task from the case before can affect it.
        FWizard = std::make_unique<TNewTaskWizard>();
        FWizard->SetScheduler(FStoreScheduler.get());
        ThroughTaskName(QString::fromUtf8(c.Kind), QString::fromUtf8(c.Kind));
        c.Fill(FWizard.get());
        FWizard->btnNext->click();
        ASSERT_EQ(Page(), FWizard->tsAccountInfo);
        c.Check(FWizard->Task()->Definition().Triggers[0]);
    }
}

TEST_F(TaskWizardTest, ExecuteCancelDropsTheUnsavedTask)
{
    TTaskItem *task = nullptr;
    // The handler is set up first because ExecuteNewTaskWizard does not return until the wizard
    // closes. The checks inside run while that call is still waiting.
    WhenModal<TNewTaskWizard>([](TNewTaskWizard *wizard) {
        EXPECT_TRUE(wizard->btnAdvanced->isHidden());
        wizard->edtApplicationName->setText(QStringLiteral("/usr/bin/true"));
        wizard->btnNext->click();
        wizard->edtTaskName->setText(QStringLiteral("Unsaved"));
        wizard->btnNext->click();
        // By now the second Next has built a task, so Cancel has something to discard.
        wizard->btnCancel->click();
    });
    EXPECT_FALSE(ExecuteNewTaskWizard(FStoreScheduler.get(), task, {}));
    EXPECT_EQ(task, nullptr);
    // ActivateTask returns null for a name it cannot find, so the cancelled task is not left in
    // the scheduler.
    EXPECT_EQ(FStoreScheduler->ActivateTask(QStringLiteral("Unsaved")), nullptr);
    EXPECT_FALSE(Stored(QStringLiteral("Unsaved")).has_value());
}

TEST_F(TaskWizardTest, FirstGenerationListsSixKindsAndOffersAdvanced)
{
    // Set before the wizard is opened. It swaps two controls, showing Advanced and hiding the
    // highest privileges box, while the list keeps six kinds with logon last.
    FStoreScheduler->UseTaskScheduler1Only = true;
    TTaskItem *task = nullptr;
    WhenModal<TNewTaskWizard>([](TNewTaskWizard *wizard) {
        EXPECT_EQ(wizard->ComboBox1->count(), 6);
        EXPECT_EQ(wizard->ComboBox1->itemText(5), QStringLiteral("When I log on"));
        EXPECT_FALSE(wizard->btnAdvanced->isHidden());
        EXPECT_TRUE(wizard->ckbVistaHighestPrivileges->isHidden());
        wizard->btnCancel->click();
    });
    EXPECT_FALSE(ExecuteNewTaskWizard(FStoreScheduler.get(), task, {}));
}

TEST_F(TaskWizardTest, TextsSayWhatThisPlatformDoes)
{
    QStringList texts;
    // findChildren searches the whole widget tree, so labels on pages that are not current are
    // collected as well.
    for (const QLabel *label : FWizard->findChildren<QLabel *>())
        texts << label->text();
    const QString all = texts.join(u'\n');
    // contains on the list needs a label with exactly this text, while contains on the joined
    // string, used for the unwanted words below, finds them anywhere inside a label.
    EXPECT_TRUE(texts.contains(QStringLiteral("cron will perform this task:"))) << all.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("The task runs as the user who saves it; no password is stored."))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Windows"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Click Advanced"))) << all.toStdString();
}

TEST_F(TaskWizardTest, BrowseOffersAllFilesThenShellScripts)
{
    // Started from the desktop, the working directory is "/": the dialog must not open there.
    const QString workingDirectory = QDir::currentPath();
    // The working directory belongs to the whole process, so it is put back after the click,
    // before the checks, to keep later tests unaffected.
    QDir::setCurrent(QStringLiteral("/"));
    QStringList filters;
    QString folder;
    WhenModal<QFileDialog>([&filters, &folder](QFileDialog *dialog) {
        filters = dialog->nameFilters();
        folder = dialog->directory().absolutePath();
        dialog->reject();
    });
    // Returns only after the handler has rejected the dialog, so filters and folder are filled in
    // by the time they are compared.
    FWizard->btnBrowse->click();
    QDir::setCurrent(workingDirectory);
    // The order matters, as QFileDialog starts with the first filter selected.
    EXPECT_EQ(filters, (QStringList{"All Files (*)", "Shell scripts (*.sh)"}));
    EXPECT_NE(folder, QStringLiteral("/"));
}

TEST_F(TaskWizardTest, LabelsAreSpeltRight)
{
    QStringList weeks;
    for (int i = 0; i < FWizard->cbWhichWeek->count(); ++i)
        weeks << FWizard->cbWhichWeek->itemText(i);
    EXPECT_EQ(weeks, (QStringList{"First", "Second", "Third", "Fourth", "Last"}));
    // findText returns -1 when no item has the text.
    EXPECT_NE(FWizard->ComboBox1->findText(QStringLiteral("When my computer starts")), -1);
}

// The wizard as a user drives it: shown, typed into and clicked.
class TaskWizardByHandTest : public TaskWizardTest {
protected:
    // A new wizard on the test's scheduler, on the screen.
    void OpenWizard()
    {
        // Replaces the wizard made in SetUp, or the one from an earlier round when a test opens
        // several.
        FWizard = std::make_unique<TNewTaskWizard>();
        FWizard->SetScheduler(FStoreScheduler.get());
        FWizard->UpdateButtons();
        FWizard->show();
        // Key and mouse events need a window that is really on the screen, so nothing is typed or
        // clicked before it is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FWizard.get()));
    }

    // Sends a press and a release to the middle of the button, the way a user's click arrives,
    // where click() would call the button directly.
    void Click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    // From "Custom Data" to "Finish": program /usr/bin/true, the comments typed, the name, and the
    // trigger kind picked with kindKey in the kind list (Home and Down for "Daily", End for logon).
    void ToFinish(const QString &name, QList<Qt::Key> kindKeys, const QString &comments = {})
    {
        FWizard->edtApplicationName->setFocus();
        // The field opens with the path of the running program. Selecting it all makes the typed
        // path replace it; otherwise the two would be run together.
        QTest::keyClick(FWizard->edtApplicationName, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(FWizard->edtApplicationName, QStringLiteral("/usr/bin/true"));
        FWizard->memComments->setFocus();
        QTest::keyClicks(FWizard->memComments, comments);
        Click(FWizard->btnNext);
        ASSERT_EQ(Page(), FWizard->tsTaskName);
        QTest::keyClicks(FWizard->edtTaskName, name);
        FWizard->ComboBox1->setFocus();
        for (const Qt::Key key : kindKeys)
            QTest::keyClick(FWizard->ComboBox1, key);
        Click(FWizard->btnNext);
        if (Page() == FWizard->tsTriggerDetails)
            Click(FWizard->btnNext);
        ASSERT_EQ(Page(), FWizard->tsAccountInfo);
        Click(FWizard->btnNext);
        ASSERT_EQ(Page(), FWizard->tsFinished);
    }

    QStringList FinishPageTexts() const
    {
        QStringList texts;
        for (const QLabel *label : FWizard->tsFinished->findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }
};

// Nothing is scheduled before Finish, so the last page must not say it is; and a logon task is
// started by the desktop session's autostart, not by cron.
TEST_F(TaskWizardByHandTest, TheFinishPageSaysWhatFinishWillDoAndWhoRunsTheTask)
{
    const struct {
        const char *Name;
        QList<Qt::Key> KindKeys;
        const char *Summary, *PerformedBy;
    } cases[] = {
        {"Nightly", {Qt::Key_Home, Qt::Key_Down}, "every day", "cron will perform this task:"},
        {"At logon", {Qt::Key_End}, "At logon", "Your desktop session's autostart will perform this task when you log on:"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        OpenWizard();
        // Taken anew in each round, because the first round's Finish has already put "Nightly"
        // into the crontab.
        const QString crontab = Crontab();
        ToFinish(QString::fromUtf8(c.Name), c.KindKeys);
        const QStringList texts = FinishPageTexts();
        EXPECT_TRUE(texts.contains(QStringLiteral("The following task will be scheduled when you press Finish:")))
            << texts.join(u'\n').toStdString();
        EXPECT_FALSE(texts.join(u'\n').contains(QStringLiteral("successfully"))) << texts.join(u'\n').toStdString();
        EXPECT_EQ(FWizard->lblPerformedBy->text(), QString::fromUtf8(c.PerformedBy));
        EXPECT_TRUE(FWizard->lblTaskNextTime->text().contains(QString::fromUtf8(c.Summary)))
            << FWizard->lblTaskNextTime->text().toStdString();
        EXPECT_EQ(FWizard->btnNext->text(), QStringLiteral("&Finish"));
        // What the page promises: nothing is stored yet.
        EXPECT_FALSE(Stored(QString::fromUtf8(c.Name)).has_value());
        EXPECT_EQ(Crontab(), crontab);
        Click(FWizard->btnNext);
        EXPECT_EQ(FWizard->result(), QDialog::Accepted);
        EXPECT_TRUE(Stored(QString::fromUtf8(c.Name)).has_value());
    }
    // The two tasks end up in different places: the logon task as an autostart file, the daily one
    // as a crontab entry.
    EXPECT_TRUE(QFile::exists(FStoreScheduler->Store().AutostartOf(QStringLiteral("At logon"))));
    EXPECT_TRUE(Crontab().contains(QStringLiteral("# task: Nightly"))) << Crontab().toStdString();
}

TEST_F(TaskWizardByHandTest, CommentsHintIsNeverSavedAsTheDescription)
{
    OpenWizard();
    // The hint is the editor's placeholder, which is not part of its text. That is why toPlainText
    // is empty while the hint shows.
    EXPECT_EQ(FWizard->memComments->placeholderText(), QStringLiteral("Type your comments here..."));
    EXPECT_TRUE(FWizard->memComments->toPlainText().isEmpty());
    const struct {
        const char *Name, *Typed;
    } cases[] = {{"Untouched", ""}, {"Commented", "Loads the orders workbook"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        OpenWizard();
        // For "Untouched" the typed text is empty, so no key is sent to the comments and the
        // stored description must be empty too.
        ToFinish(QString::fromUtf8(c.Name), {Qt::Key_End}, QString::fromUtf8(c.Typed));
        Click(FWizard->btnNext);
        const auto stored = Stored(QString::fromUtf8(c.Name));
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->Definition.Description, QString::fromUtf8(c.Typed));
    }
}

// A crontab whose block of ours has lost its END line cannot be rewritten without risk to the
// user's lines: Finish says which line, and the wizard stays open with the task unsaved.
TEST_F(TaskWizardByHandTest, ACrontabBlockWithoutItsEndKeepsTheWizardOpenAndTheCrontabUnchanged)
{
    const QString crontab = QStringLiteral("MAILTO=me\n") + CronBlockBegin + QStringLiteral("\n0 4 * * * /bin/mine\n");
    SetCrontab(crontab);
    OpenWizard();
    ToFinish(QStringLiteral("Nightly"), {Qt::Key_Home, Qt::Key_Down});
    Click(FWizard->btnNext);
    // This has to be an ASSERT, since first() below must not be called on an empty list.
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors().first().startsWith(QStringLiteral("Crontab line 2: \"%1\" has no \"%2\" after it").arg(CronBlockBegin, CronBlockEnd)))
        << Errors().first().toStdString();
    // isVisible is meaningful here because this wizard was really shown; it would be false if
    // Finish had closed it.
    EXPECT_TRUE(FWizard->isVisible());
    EXPECT_EQ(Page(), FWizard->tsFinished);
    EXPECT_EQ(Crontab(), crontab);
    // The failed crontab write must not leave a stored task that nothing would start.
    EXPECT_FALSE(Stored(QStringLiteral("Nightly")).has_value());

    Click(FWizard->btnCancel);
    EXPECT_EQ(FWizard->result(), QDialog::Rejected);
    EXPECT_EQ(Crontab(), crontab);
}
