/*
 * Drives the account dialog and the task properties dialog the way a caller does. The account
 * tests hand WhenModal a callback before the call that opens the dialog; the callback inspects the
 * open dialog and clicks a button to end it, after which the caller's strings are checked. The
 * properties tests need a scheduler and a stored task, so they use the window fixture.
 */
#include "TaskWindowsFixture.h"

#include "tasks/AccountDetails.h"
#include "tasks/saDialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TEST(TaskAccountDialogTest, SystemAccountIsPreselectedForNoNameOrTheNameSystem)
{
    // An empty name alone is not enough: with the password "pw" the dialog treats it as a user
    // account. The name SYSTEM selects the system account in both spellings, even with a password.
    const struct {
        const char *Name, *Password;
        bool System;
    } cases[] = {{"", "", true}, {"SYSTEM", "", true}, {"System", "pw", true}, {"alice", "", false}, {"", "pw", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QString name = QString::fromUtf8(c.Name), password = QString::fromUtf8(c.Password);
        WhenModal<TfrmTaskAccount>([&c](TfrmTaskAccount *dialog) {
            EXPECT_EQ(dialog->ckbUseSystem->isChecked(), c.System);
            EXPECT_EQ(dialog->edUserName->isEnabled(), !c.System);
            EXPECT_EQ(dialog->edPassword->isEnabled(), !c.System);
            EXPECT_EQ(dialog->ckbShowPassword->isEnabled(), !c.System);
            EXPECT_EQ(dialog->labUserName->isEnabled(), !c.System);
            EXPECT_EQ(dialog->edUserName->text(), QString::fromUtf8(c.Name));
            dialog->btOK->click();
        });
        EXPECT_TRUE(ExecuteTaskAccountDialog(name, password));
        // Accepting the system account empties both strings, so "System" with "pw" comes back as
        // two empty strings.
        EXPECT_EQ(name, c.System ? QString() : QString::fromUtf8(c.Name));
        EXPECT_EQ(password, c.System ? QString() : QString::fromUtf8(c.Password));
    }
}

TEST(TaskAccountDialogTest, OkReturnsTheTypedAccount)
{
    QString name = QStringLiteral("alice"), password;
    WhenModal<TfrmTaskAccount>([](TfrmTaskAccount *dialog) {
        dialog->edUserName->setText(QStringLiteral("bob"));
        dialog->edPassword->setText(QStringLiteral("secret"));
        EXPECT_EQ(dialog->edPassword->echoMode(), QLineEdit::Password);
        // The box starts unticked with the password masked; each click flips the echo mode.
        dialog->ckbShowPassword->click();
        EXPECT_EQ(dialog->edPassword->echoMode(), QLineEdit::Normal);
        dialog->ckbShowPassword->click();
        EXPECT_EQ(dialog->edPassword->echoMode(), QLineEdit::Password);
        dialog->btOK->click();
    });
    EXPECT_TRUE(ExecuteTaskAccountDialog(name, password));
    EXPECT_EQ(name, QStringLiteral("bob"));
    EXPECT_EQ(password, QStringLiteral("secret"));
}

TEST(TaskAccountDialogTest, CancelLeavesTheAccountUnchanged)
{
    QString name = QStringLiteral("alice"), password = QStringLiteral("pw");
    WhenModal<TfrmTaskAccount>([](TfrmTaskAccount *dialog) {
        dialog->edUserName->setText(QStringLiteral("bob"));
        // The edit made above must stay in the dialog: the caller's strings are written only on
        // OK.
        dialog->btCancel->click();
    });
    EXPECT_FALSE(ExecuteTaskAccountDialog(name, password));
    EXPECT_EQ(name, QStringLiteral("alice"));
    EXPECT_EQ(password, QStringLiteral("pw"));
}

class TaskPropertiesDialogTest : public TaskWindowsFixture {};

TEST_F(TaskPropertiesDialogTest, RefusesBadSettings)
{
    // The cases share this dialog and depend on their order: the second needs it without a
    // scheduler, and the third then sets one and asks for a task that is not stored.
    TTaskPropertiesDialog dialog;
    EXPECT_EQ(dialog.Pages(), ptSchedule | ptSettings);
    const struct {
        std::function<void()> Call;
        const char *Message;
    } cases[] = {
        {[&] { dialog.SetPages(0); }, "At least one page must be specified."},
        {[&] { dialog.Execute(); }, "Task Scheduler not found."},
        {[&] {
             dialog.SetTaskScheduler(FStoreScheduler.get());
             dialog.SetTaskName(QStringLiteral("Missing"));
             dialog.Execute();
         },
         "Could not activate the task \"Missing\"."},
    };
    for (const auto &c : cases) {
        try {
            c.Call();
            // Reached only when the call did not throw; the expected message tells which case it
            // was.
            ADD_FAILURE() << c.Message;
        } catch (const ETaskDialogError &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
        }
    }
    // The refused SetPages(0) must not have altered the page set.
    EXPECT_EQ(dialog.Pages(), ptSchedule | ptSettings);
}

TEST_F(TaskPropertiesDialogTest, ShowsNothingAndReportsNoChanges)
{
    SaveDailyTask(QStringLiteral("Shown"));
    TTaskPropertiesDialog dialog;
    dialog.SetTaskScheduler(FStoreScheduler.get());
    dialog.SetTaskName(QStringLiteral("Shown"));
    bool applied = false;
    // Applying would set this flag, so it tells a silent run from one that changed something.
    dialog.OnApply = [&](QObject *, TTaskItem *) { applied = true; };
    EXPECT_FALSE(dialog.Execute());
    // The same stored task is tried again with the flag set; the outcome must not differ.
    FStoreScheduler->UseTaskScheduler1Only = true;
    EXPECT_FALSE(dialog.Execute());
    EXPECT_FALSE(applied);
}
