// The main window: logon at first showing, the commands a connection enables, the SQL windows as
// tabs, logoff, and the start dialog.
#include "WindowsFixture.h"
#include "frame/base/URegUtil.h"
#include "mysql/UDBLogon.h"
#include "mysql/UDBLogonOption.h"
#include "ui/UAppSettings.h"
#include "ui/UDBObjectView.h"
#include "ui/UFormManager.h"
#include "ui/UMDIPager.h"
#include "ui/UMainForm.h"
#include "ui/UMysqlLogonForm.h"
#include "ui/UStartTaskDlg.h"
#include "ui/USqlForm.h"
#include "ui/UWizardEntryPoints.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Runs the main window on a live connection while code answers its dialogs. SetUp builds the
// window without showing it, so a test can still change LogonSucceeds, the registry or the wizard
// entry points; Main->show() then opens the logon dialog, which Prompts.OnDialog hands to Answer.
// After that the tests trigger actions by name and check tabs, tree, title and enabled commands,
// with the names listed here expected to be enabled exactly while logged on. Registry values and
// wizard entry points outlast a single test, so they are reset in SetUp or put back by the test
// that changes them.
const char *const ConnectedCommands[] = {"actLogoff", "actQuery", "actOpen1To1Session", "actOpenNTo1Session",
                                         "actOpenSql", "act1To1", "actNTo1", "actCreateBatchFile", "btnTaskList"};

class MainWindowTest : public wintest::TDatabaseWindowTest {
protected:
    void SetUp() override
    {
        TDatabaseWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Created before the window is shown, because the tree is filled at logon. Other tests
        // count on this being the only table and on its two rows.
        Exec({QStringLiteral("create table %1 (id int)").arg(Qualified(QStringLiteral("orders"))),
              QStringLiteral("insert into %1 values (1),(2)").arg(Qualified(QStringLiteral("orders")))});
        RegDeleteKey(Factory->GetLogon()->GetLogonOption()->GetRegistryKey());
        // Deleting the value is not enough: ShowLaunch is held in memory and would keep what an
        // earlier test loaded, so it is read again.
        RegDeleteValue(TAppSettings::RegistryKey, QStringLiteral("NotShowLaunch"));
        TAppSettings::LoadShowLaunch();
        // Installed before the window exists, so that the logon dialog at the first showing
        // already finds its answer.
        Prompts.OnDialog = [this](QDialog &dialog) { return Answer(dialog); };
        Main = std::make_unique<TMainForm>(Factory.get());
    }
    void TearDown() override
    {
        // The window holds a plain pointer to the factory, so it has to go before the base class
        // takes its fixture down.
        Main.reset();
        TDatabaseWindowTest::TearDown();
    }

    // The logon dialog connects when LogonSucceeds, otherwise it is cancelled; the start dialog
    // is counted and closed.
    int Answer(QDialog &dialog)
    {
        if (auto *logon = dynamic_cast<TMysqlLogonForm *>(&dialog)) {
            // Counted before LogonSucceeds is looked at, so a cancelled logon counts as a dialog
            // shown too.
            ++LogonDialogs;
            if (!LogonSucceeds) return QDialog::Rejected;
            FillLogonForm(dialog);
            logon->Connect();
            // Connect has set the result by now; a failed connection therefore does not count as
            // accepted.
            return dialog.result();
        }
        if (dynamic_cast<TStartTaskDlg *>(&dialog)) {
            ++StartDialogs;
            return QDialog::Rejected;
        }
        // Any other dialog is dismissed, so an unexpected one cannot hold up the test.
        return QDialog::Rejected;
    }

    // The Logon command is the mirror image of the others: enabled only while logged off. The name
    // in the message tells which command was wrong.
    void ExpectLoggedOn(bool loggedOn)
    {
        EXPECT_EQ(Main->Action(QStringLiteral("actLogon"))->isEnabled(), !loggedOn);
        for (const char *name : ConnectedCommands)
            EXPECT_EQ(Main->Action(QLatin1String(name))->isEnabled(), loggedOn) << name;
    }
    QTreeWidget *Tree() const { return Main->findChild<QTreeWidget *>(QStringLiteral("tvDB")); }

    std::unique_ptr<TMainForm> Main;
    bool LogonSucceeds = true;
    int LogonDialogs = 0;
    int StartDialogs = 0;
};

TEST_F(MainWindowTest, FirstShowingLogsOnEnablesTheCommandsFillsTheTreeAndShowsTheStartDialogOnce)
{
    // The window exists but has not been shown, so no logon has been tried yet.
    ExpectLoggedOn(false);
    Main->show();
    EXPECT_EQ(LogonDialogs, 1);
    ExpectLoggedOn(true);
    EXPECT_EQ(Main->windowTitle(), QStringLiteral("Rondelo"));
    ASSERT_EQ(Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(Tree()->topLevelItem(0)->text(0), Schema);
    EXPECT_EQ(StartDialogs, 1);
    // Showing the window again and logging on a second time are the two occasions on which the
    // start dialog could wrongly return; the count has to stay at 1 through both.
    Main->hide();
    Main->show();
    Main->Action(QStringLiteral("actLogoff"))->trigger();
    Main->Action(QStringLiteral("actLogon"))->trigger();
    EXPECT_EQ(StartDialogs, 1) << "the start dialog shows at most once per run";
}

TEST_F(MainWindowTest, ACancelledLogonChangesNothing)
{
    // Has to be set before show(), which opens the logon dialog.
    LogonSucceeds = false;
    Main->show();
    EXPECT_EQ(LogonDialogs, 1);
    ExpectLoggedOn(false);
    // The title stays the plain one after a cancelled first logon; the "Not Logged On" title is
    // expected only after a logoff.
    EXPECT_EQ(Main->windowTitle(), QStringLiteral("Rondelo"));
    EXPECT_EQ(StartDialogs, 0);
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
}

TEST_F(MainWindowTest, NotShowLaunchSuppressesTheStartDialog)
{
    // A stored "-1" means the dialog is not wanted, which loads as ShowLaunch being false. SetUp
    // has already loaded the settings, so they must be loaded again after the write.
    RegWriteString(TAppSettings::RegistryKey, QStringLiteral("NotShowLaunch"), QStringLiteral("-1"));
    TAppSettings::LoadShowLaunch();
    EXPECT_FALSE(TAppSettings::ShowLaunch);
    Main->show();
    EXPECT_EQ(LogonDialogs, 1);
    EXPECT_EQ(StartDialogs, 0);
}

TEST_F(MainWindowTest, LogoffClosesEverySqlWindowAndLogonDoesNotReopenThem)
{
    Main->show();
    for (int i = 0; i < 3; ++i) Main->Action(QStringLiteral("actQuery"))->trigger();
    EXPECT_EQ(Main->PageControl()->count(), 3);
    // Tab texts begin with a space, which belongs to the expected value here and in the tests
    // below.
    EXPECT_EQ(Main->PageControl()->tabText(0), QStringLiteral(" Query"));
    Main->Action(QStringLiteral("actLogoff"))->trigger();
    EXPECT_EQ(Main->windowTitle(), QStringLiteral("Rondelo -- Not Logged On"));
    ExpectLoggedOn(false);
    EXPECT_EQ(Main->PageControl()->count(), 0);
    EXPECT_FALSE(Main->PageControl()->isVisible());
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
    Main->Action(QStringLiteral("actLogon"))->trigger();
    ExpectLoggedOn(true);
    EXPECT_EQ(Main->windowTitle(), QStringLiteral("Rondelo"));
    // The new logon starts with no SQL windows; the three from before must not come back.
    EXPECT_EQ(Main->PageControl()->count(), 0);
}

TEST_F(MainWindowTest, OpeningASqlFileNamesTheTabAfterTheFile)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("orders.sql"));
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("select * from orders");
    // Closing writes the buffered text to disk before the window reads the file.
    file.close();
    Main->show();
    // Stands for the file the user would choose when the command asks for one.
    Prompts.FileAnswer = fileName;
    Main->Action(QStringLiteral("actOpenSql"))->trigger();
    ASSERT_EQ(Main->PageControl()->count(), 1);
    // Only the file name appears on the tab, without the directory.
    EXPECT_EQ(Main->PageControl()->tabText(0), QStringLiteral(" orders.sql"));
    auto *form = dynamic_cast<TSqlForm *>(Main->MdiArea()->activeSubWindow()->widget());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->SqlText(), QStringLiteral("select * from orders"));
}

TEST_F(MainWindowTest, ViewTableDataOpensTheRowsOfTheSelectedObject)
{
    Main->show();
    // Nothing is selected in the tree yet, so the command must answer with a message and open no
    // tab.
    Main->Action(QStringLiteral("actViewTableData"))->trigger();
    EXPECT_EQ(Prompts.Messages, QStringList{QStringLiteral("Please select a table or view.")});
    EXPECT_EQ(Main->PageControl()->count(), 0);

    // The tree goes from the schema to its folders to the objects, so the first child of the top
    // item is the "Tables" folder and its only child is orders.
    QTreeWidgetItem *tables = Tree()->topLevelItem(0)->child(0);
    ASSERT_EQ(tables->text(0), QStringLiteral("Tables"));
    ASSERT_EQ(tables->childCount(), 1);
    Tree()->setCurrentItem(tables->child(0));
    // The signal is emitted directly in place of a real double click. The item is made current
    // first, because the command works on the selected object.
    emit Tree()->itemDoubleClicked(tables->child(0), 0);
    ASSERT_EQ(Main->PageControl()->count(), 1);
    EXPECT_TRUE(Main->PageControl()->tabText(0).startsWith(QStringLiteral(" select * from ")));
    auto *form = dynamic_cast<TSqlForm *>(Main->MdiArea()->activeSubWindow()->widget());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->GridShown()) << form->InfoText().toStdString();
    // "2 record(s)" has 11 characters and the two spaces make 13, so left(13) compares the row
    // count and leaves out whatever follows it.
    EXPECT_EQ(form->StatusText().left(13), QStringLiteral("2 record(s)  "));
}

TEST_F(MainWindowTest, TheImportCommandsOpenTheInstalledWizards)
{
    QStringList opened;
    TWizardEntryPoints &entryPoints = TWizardEntryPoints::Installed();
    // Installed() returns a reference to shared entry points, so a copy is kept to put them back.
    // The replacements capture the local list opened and must not stay installed after this test.
    const TWizardEntryPoints saved = entryPoints;
    entryPoints.Run1To1 = [&](QWidget *) { opened << QStringLiteral("1to1"); };
    entryPoints.RunNTo1 = [&](QWidget *) { opened << QStringLiteral("nto1"); };
    entryPoints.OpenSession1To1 = [&](QWidget *, const QString &file) { opened << QStringLiteral("s1:") + file; };
    entryPoints.OpenSessionNTo1 = [&](QWidget *, const QString &file) { opened << QStringLiteral("sn:") + file; };
    Main->show();
    Main->Action(QStringLiteral("act1To1"))->trigger();
    Main->Action(QStringLiteral("actNTo1"))->trigger();
    // The file need not exist: the replaced entry point only records the path it is given, as
    // "s1:/tmp/a.xlf".
    Prompts.FileAnswer = QStringLiteral("/tmp/a.xlf");
    Main->Action(QStringLiteral("actOpen1To1Session"))->trigger();
    Prompts.FileAnswer = QString();  // cancelled: nothing opens
    Main->Action(QStringLiteral("actOpenNTo1Session"))->trigger();
    // Restored before the check, so a failing expectation cannot leave the replacements behind.
    entryPoints = saved;
    EXPECT_EQ(opened, (QStringList{QStringLiteral("1to1"), QStringLiteral("nto1"), QStringLiteral("s1:/tmp/a.xlf")}));
}

// One starting state for the three windows and the one to pick. Picked is the place in the order
// of opening and, as the test expects, also the index of the tab.
struct WindowPickCase {
    const char *What;
    std::vector<int> Minimised;  // the windows minimised before the pick, by their place in the list
    bool MinimiseAll;            // "Minimize All" from the Window menu instead
    int Picked;
};

// The Window menu's list of windows, used with the mouse: the picked window comes back from its
// minimised state, is the active one, and its tab is the marked one.
TEST_F(MainWindowTest, AWindowPickedFromTheWindowMenuIsRestoredActiveAndItsTabMarked)
{
    const WindowPickCase cases[] = {
        {"the first of three, minimised by itself", {0}, false, 0},
        {"the second after Minimize All", {}, true, 1},
        {"an active one that was not minimised, while another is", {2}, false, 1},
    };
    Main->resize(900, 700);
    Main->show();
    Main->activateWindow();
    // The menus are used with real mouse events, so the window has to be active before the first
    // click.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
    QMenu *windowMenu = nullptr;
    for (QAction *entry : Main->menuBar()->actions())
        if (entry->text() == QStringLiteral("Window")) windowMenu = entry->menu();
    ASSERT_NE(windowMenu, nullptr);
    // Opens the Window menu from the menu bar and clicks the entry with that text.
    auto chooseFromWindowMenu = [&](const std::function<QAction *()> &entry) {
        // The title is hit at the centre of its rectangle, which is in the menu bar's own
        // coordinates, as mouseClick expects.
        QTest::mouseClick(Main->menuBar(), Qt::LeftButton, Qt::NoModifier,
                          Main->menuBar()->actionGeometry(windowMenu->menuAction()).center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return windowMenu->isVisible(); }, 2000)) << "the Window menu opened";
        // The entry is looked up only once the menu is open, so it is taken from the actions the
        // menu holds at that moment.
        QAction *item = entry();
        // Inside the lambda this leaves only the lambda; the checks on the picked window still run
        // and fail on their own.
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(windowMenu, Qt::LeftButton, Qt::NoModifier, windowMenu->actionGeometry(item).center());
        // Lets events still pending from the click run before the windows are inspected.
        QTest::qWait(0);
    };
    for (const WindowPickCase &c : cases) {
        SCOPED_TRACE(c.What);
        for (int i = 0; i < 3; ++i) Main->Action(QStringLiteral("actQuery"))->trigger();
        // The default order of this list is creation order, so children[1] is the second window
        // opened and should match tab 1.
        const QList<QMdiSubWindow *> children = Main->MdiArea()->subWindowList();
        ASSERT_EQ(children.size(), 3);
        for (int i : c.Minimised) children[i]->showMinimized();
        if (c.MinimiseAll)
            chooseFromWindowMenu([&] {
                for (QAction *item : windowMenu->actions())
                    if (item->text() == QStringLiteral("&Minimize All")) return item;
                // The cast gives both returns the same type, which the lambda needs to deduce its
                // result.
                return static_cast<QAction *>(nullptr);
            });
        // The list follows the window commands' separator, in the order the windows opened.
        chooseFromWindowMenu([&]() -> QAction * {
            // The last separator marks the start of the window list. With it at index 7 and Picked
            // at 1, the entry is item 9. No separator, or too short a list, gives a null pointer,
            // which chooseFromWindowMenu reports as a failure.
            const QList<QAction *> items = windowMenu->actions();
            int separator = -1;
            for (int i = 0; i < items.size(); ++i)
                if (items[i]->isSeparator()) separator = i;
            return separator >= 0 && separator + 1 + c.Picked < items.size() ? items[separator + 1 + c.Picked] : nullptr;
        });
        QMdiSubWindow *picked = children[c.Picked];
        EXPECT_FALSE(picked->isMinimized());
        EXPECT_TRUE(picked->isVisible());
        EXPECT_EQ(Main->MdiArea()->activeSubWindow(), picked);
        EXPECT_EQ(Main->PageControl()->currentIndex(), c.Picked);
        // Every case starts with no windows, so the count of three at the top of the loop holds
        // again.
        ASSERT_TRUE(Main->FormManager().Pager().CloseAll());
        // Objects released with deleteLater go only when this event is delivered, and no event
        // loop is running here to do it. Windows left over would be counted in the next case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(MainWindowTest, UncheckingDoNotShowOnStartWritesZero)
{
    RegWriteString(TAppSettings::RegistryKey, QStringLiteral("NotShowLaunch"), QStringLiteral("-1"));
    TAppSettings::LoadShowLaunch();
    // Built directly, without showing the main window, so neither a logon nor the once-per-run
    // rule comes into play.
    TStartTaskDlg dialog(Main->StartTaskCommands());
    QCheckBox *check = dialog.chkNotShow;
    EXPECT_TRUE(check->isChecked());
    // The box has the opposite sense of ShowLaunch: clearing it makes ShowLaunch true and writes
    // "0", and the second click checks it again and writes "-1". Both clicks must reach the
    // registry at once, with the dialog still open.
    check->click();
    EXPECT_TRUE(TAppSettings::ShowLaunch);
    EXPECT_EQ(RegReadString(TAppSettings::RegistryKey, QStringLiteral("NotShowLaunch")), QStringLiteral("0"));
    check->click();
    EXPECT_EQ(RegReadString(TAppSettings::RegistryKey, QStringLiteral("NotShowLaunch")), QStringLiteral("-1"));
}

} // namespace

// Checks that the tree is read again after the wizard returns. The replaced entry point creates
// the table while the command is still running, so the tree filled at logon knows only orders and
// a missing refresh shows up as one name too few.
TEST_F(MainWindowTest, ATableMadeWhileAWizardWasOpenShowsInTheTree)
{
    TWizardEntryPoints &entryPoints = TWizardEntryPoints::Installed();
    const TWizardEntryPoints saved = entryPoints;
    // What the Target page's "Create New Table" leaves behind: a table the tree has not read yet.
    entryPoints.Run1To1 = [&](QWidget *) {
        Exec({QStringLiteral("create table %1 (id int)").arg(Qualified(QStringLiteral("made_in_wizard")))});
    };
    Main->show();
    Main->Action(QStringLiteral("act1To1"))->trigger();
    // Put back before the first ASSERT, which could otherwise leave the test with the replacement
    // still installed.
    entryPoints = saved;
    QTreeWidgetItem *tables = Tree()->topLevelItem(0)->child(0);
    ASSERT_EQ(tables->text(0), QStringLiteral("Tables"));
    QStringList names;
    for (int i = 0; i < tables->childCount(); ++i)
        names << tables->child(i)->text(0);
    // Sorted so that the check does not depend on the order in which the tree lists its tables.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("made_in_wizard"), QStringLiteral("orders")}));
}
