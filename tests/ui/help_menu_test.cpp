// The Help menu and the logon form's Help: the pages shipped beside the program open in the help
// window; About names this build's platform.
#include "WindowsFixture.h"
#include "frame/base/URegUtil.h"
#include "mysql/UDBLogon.h"
#include "mysql/UDBLogonOption.h"
#include "ui/UAboutBoxDialog.h"
#include "ui/UHelpWindow.h"
#include "ui/UMainForm.h"
#include "ui/UMysqlLogonForm.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

// The macro must expand to a string literal, as it is joined to "/help" at compile time.
const QString HelpFolder = QStringLiteral(RONDELO_BINARY_DIR "/help");

// Gives each test the shipped help folder and a fresh logon key, and removes the help window
// afterwards, since window and folder are reached through static members that outlast a test.
class HelpMenuTest : public wintest::TDatabaseWindowTest {
protected:
    void SetUp() override
    {
        TDatabaseWindowTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before Factory is used.
        if (IsSkipped() || HasFatalFailure()) return;
        THelpWindow::SetHelpFolder(HelpFolder);
        // Logon options stored by an earlier run would otherwise carry over into the dialogs
        // opened here.
        RegDeleteKey(Factory->GetLogon()->GetLogonOption()->GetRegistryKey());
    }
    void TearDown() override
    {
        // A window left open would still be Current() in the next test, and the missing-page test
        // expects none.
        if (THelpWindow *help = THelpWindow::Current()) delete help;
        THelpWindow::SetHelpFolder(QString());
        TDatabaseWindowTest::TearDown();
    }

    // Opens the menu of the main window's menu bar and clicks the command in it, as a user does.
    static void ClickMenu(TMainForm &main, const QString &menuTitle, const QString &command)
    {
        // The assertions below leave only this helper, not the calling test, which goes on to its
        // own checks after a failure.
        QMenuBar *bar = main.menuBar();
        QAction *menuAction = nullptr;
        for (QAction *action : bar->actions())
            if (action->text() == menuTitle) menuAction = action;
        ASSERT_NE(menuAction, nullptr) << menuTitle.toStdString();
        // The click goes to the centre of the title's rectangle on the bar, so the main window
        // must be shown first.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menuAction).center());
        QMenu *menu = menuAction->menu();
        // The popup has to be open before one of its commands can be clicked at its position.
        ASSERT_TRUE(menu->isVisible());
        QAction *commandAction = nullptr;
        for (QAction *action : menu->actions())
            if (action->text() == command) commandAction = action;
        ASSERT_NE(commandAction, nullptr) << command.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(commandAction).center());
    }

    static void ExpectShown(const QString &topic, const QString &title)
    {
        THelpWindow *help = THelpWindow::Current();
        // Stops here when no window is open, because the checks below dereference it.
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isVisible());
        EXPECT_EQ(help->CurrentTopic(), topic);
        EXPECT_EQ(help->Browser()->documentTitle(), title);
    }
};

TEST_F(HelpMenuTest, ContentOpensTheIndexAndItsLinksOpenThePages)
{
    TMainForm main(Factory.get());
    main.show();  // the logon dialog is cancelled: help needs no connection
    ClickMenu(main, QStringLiteral("Help"), QStringLiteral("Content"));
    ExpectShown(QStringLiteral("index.html"), QStringLiteral("Rondelo Help"));
    EXPECT_TRUE(Prompts.Messages.isEmpty()) << Prompts.Messages.join(u'\n').toStdString();

    // A link followed inside the window, then Contents back to the index.
    THelpWindow *help = THelpWindow::Current();
    // Emits the browser's signal directly with a relative address, as a click on the link would,
    // so no link position in the page has to be found.
    emit help->Browser()->anchorClicked(QUrl(QStringLiteral("sessions.html")));
    ExpectShown(QStringLiteral("sessions.html"),
                QStringLiteral("Sessions, the command line, batch files and scheduled tasks"));
    EXPECT_TRUE(help->Browser()->toPlainText().contains(QStringLiteral("mysql_password")));
    QTest::mouseClick(help->findChild<QPushButton *>(QStringLiteral("btnContents")), Qt::LeftButton);
    ExpectShown(QStringLiteral("index.html"), QStringLiteral("Rondelo Help"));
}

TEST_F(HelpMenuTest, TheLogonFormsHelpOpensTheLogonPage)
{
    bool clicked = false;
    // Runs while the logon dialog is open and plays the user; the value it returns becomes the
    // dialog's result.
    Prompts.OnDialog = [&](QDialog &dialog) {
        auto *button = dialog.findChild<QPushButton *>(QStringLiteral("btnHelp"));
        // The lambda returns a value, so a fatal assertion, which returns nothing, cannot be used;
        // the explicit return below guards the null button instead.
        EXPECT_NE(button, nullptr);
        if (!button) return QDialog::Rejected;
        QTest::mouseClick(button, Qt::LeftButton);
        clicked = true;
        ExpectShown(QStringLiteral("logon/mysql_logon.html"), QStringLiteral("Logging on"));
        // The page belongs to the dialog, so it takes input while the dialog is open.
        EXPECT_EQ(THelpWindow::Current()->parentWidget(), &dialog);
        EXPECT_TRUE(THelpWindow::Current()->Browser()->toPlainText().contains(QStringLiteral("SSH Host Address")));
        return QDialog::Rejected;
    };
    EXPECT_FALSE(Factory->GetLogon()->LogonByDialog());
    // Without this flag the test would also pass if the dialog never opened, as none of the checks
    // inside the lambda would have run.
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(Prompts.Messages.isEmpty()) << Prompts.Messages.join(u'\n').toStdString();
}

TEST_F(HelpMenuTest, AMissingPageIsToldNotIgnored)
{
    // Replaces the folder set in SetUp with one that is expected not to exist, so the index cannot
    // be found.
    THelpWindow::SetHelpFolder(QDir::temp().filePath(QStringLiteral("rondelo-no-help-here")));
    TMainForm main(Factory.get());
    main.show();
    ClickMenu(main, QStringLiteral("Help"), QStringLiteral("Content"));
    // The failure leaves no empty help window behind; the user gets one message that names the
    // missing page.
    EXPECT_EQ(THelpWindow::Current(), nullptr);
    ASSERT_EQ(Prompts.Messages.size(), 1);
    EXPECT_TRUE(Prompts.Messages[0].contains(QStringLiteral("rondelo-no-help-here/index.html")));
}

TEST_F(HelpMenuTest, AboutNamesTheProcessorFamilyOfThisBuild)
{
    QString shown;
    Prompts.OnDialog = [&](QDialog &dialog) {
        // Other dialogs, such as the logon dialog, come through the same hook. The cast picks out
        // the About box, and every dialog is closed by rejecting it.
        if (auto *about = dynamic_cast<TAboutBox *>(&dialog)) shown = about->ProductName->text();
        return QDialog::Rejected;
    };
    TMainForm main(Factory.get());
    main.show();
    ClickMenu(main, QStringLiteral("Help"), QStringLiteral("About Rondelo"));
    // On a 64-bit x86 build, for example, the text is "Rondelo (x86_64)".
    EXPECT_EQ(shown, QStringLiteral("Rondelo (") + QSysInfo::buildCpuArchitecture() + u')');
}

// Every page the build ships is reached from the index, and every link between pages leads to a
// page that exists.
TEST(HelpPagesTest, EveryLinkLeadsToAShippedPageAndEveryPageIsReachable)
{
    QStringList pages;
    // Subfolders are searched too, and paths are kept relative to the help folder, as in
    // "logon/mysql_logon.html", so they can be compared with link targets.
    QDirIterator it(HelpFolder, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) pages << QDir(HelpFolder).relativeFilePath(it.next());
    ASSERT_TRUE(pages.contains(QStringLiteral("index.html")));
    ASSERT_TRUE(pages.contains(QStringLiteral("logon/mysql_logon.html")));

    // The closing quote must follow directly, so a link containing "#" or ":" does not match at
    // all: fragments and addresses with a scheme are left out.
    const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+)\""));
    QStringList reached{QStringLiteral("index.html")};
    // The list is both the queue and the record of pages seen. It grows during the loop, so its
    // size is read again on each pass.
    for (int i = 0; i < reached.size(); ++i) {
        QFile file(QDir(HelpFolder).filePath(reached[i]));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << reached[i].toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = link.globalMatch(text); match.hasNext();) {
            // Links are relative to the page that holds them: "../index.html" in
            // "logon/mysql_logon.html" gives "logon/../index.html", cleaned to "index.html".
            // Without the cleaning, one page could be listed under several names.
            const QString target = QDir::cleanPath(QFileInfo(reached[i]).path() + u'/' + match.next().captured(1));
            EXPECT_TRUE(QFileInfo::exists(QDir(HelpFolder).filePath(target)))
                << reached[i].toStdString() << " links to " << target.toStdString();
            // Other targets, such as style sheets or pictures, need only exist. The check for
            // known pages ends the walk when pages link back to each other.
            if (target.endsWith(QStringLiteral(".html")) && !reached.contains(target)) reached << target;
        }
    }
    // Pages were found in link order on one side and directory order on the other, so both are
    // sorted first. A shipped page that no link reaches then shows up as a difference.
    reached.sort();
    pages.sort();
    EXPECT_EQ(reached, pages);
}

} // namespace
