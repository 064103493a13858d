// The MySQL logon dialog, driven the way a user drives it, against the real server.
#include "LocalHttpServer.h"
#include "UiTestSupport.h"
#include "WindowsFixture.h"
#include "frame/base/URegUtil.h"
#include "mysql/UDBLogon.h"
#include "mysql/UDBLogonOption.h"
#include "ui/UExceptionReportDlg.h"
#include "ui/UMysqlLogonForm.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

// Drives the logon dialog through its real widgets while LogonByDialog runs. Every test installs a
// Prompts.OnDialog handler that plays the user: it fills or inspects the form by object name, may
// try to connect, and returns the dialog's result, which decides what LogonByDialog reports. The
// checks afterwards look at the connection, the stored logon options and the collected messages.
// SetUp clears those options first, because the tests share one registry key and several rely on
// an empty list of recent logons.
class LogonFormTest : public wintest::TDatabaseWindowTest {
protected:
    void SetUp() override
    {
        TDatabaseWindowTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so it has
        // to be asked for here before Factory is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // Logons remembered by an earlier test would otherwise fill the form and add to the server
        // list.
        RegDeleteKey(Factory->GetLogon()->GetLogonOption()->GetRegistryKey());
    }

    // Looks a widget up by class and object name together, at any depth in the form, so a renamed
    // control is reported by the name that was asked for. EXPECT is used because ASSERT cannot
    // stand in a function that returns a value.
    template <class T>
    static T *Control(QWidget &form, const char *name)
    {
        T *control = form.findChild<T *>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    // Fills the MySQL tab with the test server's logon.
    void FillServer(QWidget &form, const QString &password, const QString &database)
    {
        Control<QLineEdit>(form, "edServer")->setText(Server->host);
        Control<QSpinBox>(form, "edPort")->setValue(Server->port);
        Control<QLineEdit>(form, "edUsername")->setText(Server->user);
        Control<QLineEdit>(form, "edPassword")->setText(password);
        // The name goes into the edit line, so it need not be among the items of the list.
        Control<QComboBox>(form, "cbbDatabase")->setEditText(database);
    }
};

TEST_F(LogonFormTest, WithoutRecentLogonsTheDialogOpensWithTheDefaults)
{
    // The expectations sit inside the handler and would pass unnoticed if no dialog opened; this
    // flag proves that the handler ran.
    bool shown = false;
    Prompts.OnDialog = [&](QDialog &dialog) {
        shown = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Logon - Rondelo"));
        EXPECT_EQ(Control<QLineEdit>(dialog, "edUsername")->text(), QStringLiteral("root"));
        EXPECT_EQ(Control<QLineEdit>(dialog, "edServer")->text(), QStringLiteral("localhost"));
        EXPECT_EQ(Control<QSpinBox>(dialog, "edPort")->value(), 3306);
        EXPECT_TRUE(Control<QComboBox>(dialog, "cbbDatabase")->currentText().isEmpty());
        EXPECT_TRUE(Control<QCheckBox>(dialog, "chkUseUnicode")->isChecked());
        EXPECT_EQ(Control<QLabel>(dialog, "lblConnect")->text(), QStringLiteral("Not Connected."));
        EXPECT_FALSE(Control<QLineEdit>(dialog, "edSSHHost")->isEnabled());
        return QDialog::Rejected;
    };
    EXPECT_FALSE(Factory->GetLogon()->LogonByDialog());
    EXPECT_TRUE(shown);
}

TEST_F(LogonFormTest, ASuccessfulLogonIsRememberedAndShownFirstNextTime)
{
    Prompts.OnDialog = [&](QDialog &dialog) {
        FillServer(dialog, Server->password, Schema);
        // Connect runs to its end before the label is read, and the result it leaves in the dialog
        // is what the handler returns.
        dynamic_cast<TMysqlLogonForm &>(dialog).Connect();
        EXPECT_EQ(Control<QLabel>(dialog, "lblConnect")->text(), QStringLiteral("Connected."));
        return dialog.result();
    };
    ASSERT_TRUE(Factory->GetLogon()->LogonByDialog());
    EXPECT_EQ(Factory->GetConnection()->Database(), Schema);
    TDBLogonOption &option = *Factory->GetLogon()->GetLogonOption();
    QStringList remembered;
    option.GetServerList(remembered);
    // Exactly one entry is expected: SetUp emptied the list and a single logon has succeeded
    // since.
    ASSERT_EQ(remembered.size(), 1);
    EXPECT_EQ(option.GetLastServer(), remembered.first());

    // The first connection is closed so that the second dialog starts from the stored options.
    // Nothing is typed into that one: whatever its fields show was filled in from the remembered
    // logon.
    Factory->GetLogon()->Logoff();
    Prompts.OnDialog = [&](QDialog &dialog) {
        EXPECT_EQ(Control<QComboBox>(dialog, "cbbRecentDatabases")->currentText(), remembered.first());
        EXPECT_EQ(Control<QLineEdit>(dialog, "edServer")->text(), Server->host);
        EXPECT_EQ(Control<QSpinBox>(dialog, "edPort")->value(), Server->port);
        EXPECT_EQ(Control<QComboBox>(dialog, "cbbDatabase")->currentText(), Schema);
        return QDialog::Rejected;
    };
    EXPECT_FALSE(Factory->GetLogon()->LogonByDialog());
}

// One way for a logon to fail. Only one input is wrong in a row, either the password or the port,
// so the message can be traced to it. Says lists fragments that must all appear in the text, not
// the complete text.
struct FailedLogonCase {
    const char *What;
    bool WrongPassword;  // else a port where no server listens
    QStringList Says;
};

// A refused password and a server that is not there are the user's to mend: a plain message box
// says what happened and what to check, Enter there only closes it, and no error report opens or
// reaches the web service. The form stays open with "Cannot Connect." and remembers nothing.
TEST_F(LogonFormTest, AFailedLogonShowsAPlainMessageAndEnterThereSendsNothing)
{
    // Requests for the service go to this local server, so a report sent by mistake would be
    // recorded in Requests. Both objects live outside the loop and cover all the cases.
    webtest::TLocalHttpServer service;
    webtest::TServiceUrlOverride url(service.BaseUrl());
    // The real message box is put in place of the prompt here, so its text, its icon and the key
    // press that closes it are part of the test.
    TUserPrompts::ShowError = [](QWidget *parent, const QString &caption, const QString &text) {
        QMessageBox::critical(parent, caption, text);
    };
    // A port held bound but never listening: a connect there is refused at once, and no other
    // program can take the port while the test runs.
    QTcpSocket portHolder;
    // Port 0 lets the system choose a free port. It is read back before the table below is built,
    // because the expected texts contain it.
    ASSERT_TRUE(portHolder.bind(QHostAddress::LocalHost, 0));
    const int closedPort = portHolder.localPort();
    const FailedLogonCase cases[] = {
        {"wrong password", true,
         {QStringLiteral("refused the logon"), QStringLiteral("Access denied"), QStringLiteral("Check the user name and the password.")}},
        {"no server", false,
         {QStringLiteral("No MySQL server answered at %1:%2").arg(Server->host).arg(closedPort),
          QStringLiteral("Check that a MySQL server runs at %1:%2").arg(Server->host).arg(closedPort)}},
    };
    for (const FailedLogonCase &c : cases) {
        SCOPED_TRACE(c.What);
        QString status;
        bool stillOpen = false;
        int reports = 0;
        // Made anew for each case, so Texts holds only the boxes of this case and a size of 1
        // means exactly one box.
        uitest::TMessageBoxAnswerer answerer({QMessageBox::NoButton});
        Prompts.OnDialog = [&](QDialog &dialog) -> int {
            // An error report dialog would arrive at this same handler. It is counted and
            // dismissed before the code below could take it for the logon form.
            if (dynamic_cast<TExceptionReportDlg *>(&dialog)) {
                ++reports;
                return QDialog::Rejected;
            }
            // stillOpen is read from isVisible(), which tells nothing about a dialog that was
            // never shown.
            dialog.show();
            FillServer(dialog, c.WrongPassword ? QStringLiteral("wrong-password") : Server->password, Schema);
            // Has to follow FillServer, which has just set the port of the real server.
            if (!c.WrongPassword) Control<QSpinBox>(dialog, "edPort")->setValue(closedPort);
            // Enter in the password field starts the logon as a user would. The key press is
            // handled before keyClick returns, message box included, so the status and visibility
            // read next are final.
            QTest::keyClick(Control<QLineEdit>(dialog, "edPassword"), Qt::Key_Return);
            status = Control<QLabel>(dialog, "lblConnect")->text();
            stillOpen = dialog.isVisible();
            dialog.hide();
            return dialog.result();
        };
        EXPECT_FALSE(Factory->GetLogon()->LogonByDialog());
        // Fatal on purpose, since Texts[0] is read right after it.
        ASSERT_EQ(answerer.Texts.size(), 1);
        for (const QString &part : c.Says) EXPECT_TRUE(answerer.Texts[0].contains(part)) << answerer.Texts[0].toStdString();
        EXPECT_EQ(answerer.Icons.value(0), QMessageBox::Critical);
        EXPECT_EQ(status, QStringLiteral("Cannot Connect."));
        EXPECT_TRUE(stillOpen) << "the user mends the logon in the same form";
        EXPECT_EQ(reports, 0);
        // Gives a request that is already on its way the chance to arrive; without this the empty
        // list could merely mean that nothing had been processed yet.
        QCoreApplication::processEvents();
        EXPECT_TRUE(service.Requests.isEmpty());
        QStringList remembered;
        Factory->GetLogon()->GetLogonOption()->GetServerList(remembered);
        EXPECT_TRUE(remembered.isEmpty());
    }
}

// Logs on with an empty database field and checks that a user schema is picked. The result is not
// compared with Schema, because the account may see the open "test" schema as well; it only must
// not be empty or one of the two system schemas named below.
TEST_F(LogonFormTest, WithoutADatabaseTheFirstUserSchemaIsChosen)
{
    // An account that sees only this test's schema (and the server's open "test" schema): the
    // other tests' schemas come and go beside this one, and the first of them could be gone
    // before the logon uses it.
    const QString user = QStringLiteral("rondelo_one_%1").arg(QRandomGenerator::global()->bounded(1000000000));
    const QString password = QStringLiteral("One-Pw-1");
    // MySQL prefers the more specific host when it matches accounts, so an anonymous 'localhost'
    // account could win over '%' for a local connection. Creating both makes the logon work either
    // way.
    for (const char *host : {"%", "localhost"})
        Exec({QStringLiteral("create user '%1'@'%2' identified by '%3'").arg(user, QLatin1String(host), password),
              QStringLiteral("grant all privileges on `%1`.* to '%2'@'%3'").arg(Schema, user, QLatin1String(host))});
    // Drops both accounts when the test body ends, also when an ASSERT leaves it early. It borrows
    // the Admin connection, which must still be open then; that holds because the destructor runs
    // before TearDown.
    struct TDropUser {
        TUniConnection *Admin;
        QString User;
        ~TDropUser()
        {
            for (const char *host : {"%", "localhost"})
                Admin->ExecSQL(QStringLiteral("drop user if exists '%1'@'%2'").arg(User, QLatin1String(host)));
        }
    } dropUser{Admin.get(), user};
    Prompts.OnDialog = [&](QDialog &dialog) {
        FillServer(dialog, password, QString());
        // Replaces the user name that FillServer has just entered.
        Control<QLineEdit>(dialog, "edUsername")->setText(user);
        dynamic_cast<TMysqlLogonForm &>(dialog).Connect();
        // The form has to show the database that was picked, not stay empty while the connection
        // uses one.
        EXPECT_EQ(Control<QComboBox>(dialog, "cbbDatabase")->currentText(), Factory->GetConnection()->Database());
        return dialog.result();
    };
    ASSERT_TRUE(Factory->GetLogon()->LogonByDialog());
    const QString chosen = Factory->GetConnection()->Database();
    EXPECT_FALSE(chosen.isEmpty());
    EXPECT_NE(chosen, QStringLiteral("information_schema"));
    EXPECT_NE(chosen, QStringLiteral("mysql"));
}

TEST_F(LogonFormTest, TheDatabaseListComesFromTheServer)
{
    Prompts.OnDialog = [&](QDialog &dialog) {
        FillServer(dialog, Server->password, Schema);
        dynamic_cast<TMysqlLogonForm &>(dialog).FillDatabaseList();
        auto *databases = Control<QComboBox>(dialog, "cbbDatabase");
        // findText returns -1 for a name that is not in the list, so 0 or more means the schema
        // was found.
        EXPECT_GE(databases->findText(Schema), 0);
        // Filling the list must not replace the name already typed.
        EXPECT_EQ(databases->currentText(), Schema);
        // The list drops down as wide as its longest name, so none shows cut.
        int widest = 0;
        // Measured in the font of the list itself: with names 40 and 95 pixels wide, widest ends
        // at 95 and the view must be at least that wide.
        for (int i = 0; i < databases->count(); ++i)
            widest = std::max(widest, databases->view()->fontMetrics().horizontalAdvance(databases->itemText(i)));
        EXPECT_GE(databases->view()->minimumWidth(), widest);
        EXPECT_EQ(databases->view()->textElideMode(), Qt::ElideNone);
        EXPECT_FALSE(Factory->GetConnection()->Connected()) << "the list is read on a connection closed afterwards";
        return QDialog::Rejected;
    };
    Factory->GetLogon()->LogonByDialog();
    EXPECT_TRUE(Prompts.Errors.isEmpty());
}

// One tunnel logon with a single blank field, the message it must give and the object name of the
// field that must receive the focus.
struct SSHFieldCase {
    const char *host;
    const char *user;
    const char *password;
    QString message;
    const char *focused;
};

class LogonFormSSHTest : public LogonFormTest, public ::testing::WithParamInterface<SSHFieldCase> {};

// Connect must stop at the blank field, name it in one message and put the cursor there. The
// dialog is never accepted, so LogonByDialog returns false.
TEST_P(LogonFormSSHTest, MissingTunnelFieldsAreRefusedOneAtATime)
{
    Prompts.OnDialog = [&](QDialog &dialog) {
        dialog.show();
        FillServer(dialog, Server->password, Schema);
        Control<QCheckBox>(dialog, "chkUseSSH")->setChecked(true);
        Control<QLineEdit>(dialog, "edSSHHost")->setText(QLatin1String(GetParam().host));
        Control<QLineEdit>(dialog, "edSSHUserName")->setText(QLatin1String(GetParam().user));
        Control<QLineEdit>(dialog, "edSSHPassword")->setText(QLatin1String(GetParam().password));
        dynamic_cast<TMysqlLogonForm &>(dialog).Connect();
        // Tabs count from 0, so 1 is the second tab; the form has to turn to it for the user to
        // see the refused field.
        EXPECT_EQ(Control<QTabWidget>(dialog, "pgc1")->currentIndex(), 1);
        // Without a focus widget the name compares as empty, so the check fails with a readable
        // difference.
        EXPECT_EQ(dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString(), QLatin1String(GetParam().focused));
        dialog.hide();
        return dialog.result();
    };
    EXPECT_FALSE(Factory->GetLogon()->LogonByDialog());
    // Comparing the whole list also proves that no second message followed.
    EXPECT_EQ(Prompts.Messages, QStringList{GetParam().message});
}

// The host is one space and the password two, so blanks must count as missing just like the empty
// user name. In the first row " " gives the host message and moves the focus to edSSHHost,
// although "u" and "p" are filled in.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogonFormSSHTest,
    ::testing::Values(SSHFieldCase{" ", "u", "p", QStringLiteral("Please input SSH Host Address."), "edSSHHost"},
                      SSHFieldCase{"h", "", "p", QStringLiteral("Please input SSH Username."), "edSSHUserName"},
                      SSHFieldCase{"h", "u", "  ", QStringLiteral("Please input SSH Password."), "edSSHPassword"}));

} // namespace
