// The main window never drops a user's SQL text without asking: Exit, Logoff, Window > Close and
// the window's own close ask Save / Discard / Cancel for every SQL window whose text changed, all
// questions first, and Cancel calls off the whole command. Also the Window menu's three layouts.
// Driven as a user drives it: text typed into the editors, the real question boxes answered by
// clicking their buttons.
#include "UiTestSupport.h"
#include "WindowsFixture.h"
#include "frame/base/URegUtil.h"
#include "mysql/UDBLogon.h"
#include "mysql/UDBLogonOption.h"
#include "ui/UAppSettings.h"
#include "ui/UMainForm.h"
#include "ui/UMysqlLogonForm.h"
#include "ui/USqlForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

namespace {

class MainWindowClosingTest : public wintest::TDatabaseWindowTest {
protected:
    void SetUp() override
    {
        TDatabaseWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RegDeleteKey(Factory->GetLogon()->GetLogonOption()->GetRegistryKey());
        RegWriteString(TAppSettings::RegistryKey, QStringLiteral("NotShowLaunch"), QStringLiteral("-1"));
        TAppSettings::LoadShowLaunch();
        Prompts.OnDialog = [this](QDialog &dialog) { return Logon(dialog); };
        // The questions about changed text are the real boxes, answered by clicks.
        TUserPrompts::AskSaveChanges = [](QWidget *parent, const QString &text) {
            const TSaveAnswer answers[] = {TSaveAnswer::Save, TSaveAnswer::Discard, TSaveAnswer::Cancel};
            const QMessageBox::StandardButton buttons[] = {QMessageBox::Save, QMessageBox::Discard, QMessageBox::Cancel};
            QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), text,
                            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
            const int clicked = box.exec();
            for (int i = 0; i < 3; ++i)
                if (clicked == buttons[i]) return answers[i];
            return TSaveAnswer::Cancel;
        };
        Main = std::make_unique<TMainForm>(Factory.get());
        Main->resize(1000, 700);
        Main->show();
        ASSERT_TRUE(Factory->GetConnection()->Connected());
    }
    void TearDown() override
    {
        Main.reset();
        TDatabaseWindowTest::TearDown();
    }

    int Logon(QDialog &dialog)
    {
        auto *logon = dynamic_cast<TMysqlLogonForm *>(&dialog);
        if (!logon) return QDialog::Rejected;
        FillLogonForm(dialog);
        logon->Connect();
        return dialog.result();
    }

    // A new SQL window from the tool bar, with the text typed in (none: left as it opened).
    TSqlForm *NewSqlWindow(const QString &typed)
    {
        QTest::mouseClick(Main->findChild<QToolButton *>(QStringLiteral("btnQuery")), Qt::LeftButton);
        QMdiSubWindow *child = Main->MdiArea()->activeSubWindow();
        auto *form = child ? dynamic_cast<TSqlForm *>(child->widget()) : nullptr;
        EXPECT_NE(form, nullptr);
        if (form && !typed.isEmpty()) QTest::keyClicks(form->Editor(), typed);
        return form;
    }

    QAction *WindowCommand(const QString &text) const
    {
        for (QAction *menu : Main->menuBar()->actions())
            if (menu->text() == QStringLiteral("Window"))
                for (QAction *action : menu->menu()->actions())
                    if (action->text() == text) return action;
        ADD_FAILURE() << "no Window command " << text.toStdString();
        return nullptr;
    }

    int SqlWindowCount() const { return Main->PageControl()->count(); }

    std::unique_ptr<TMainForm> Main;
};

TEST_F(MainWindowClosingTest, ExitWithEditedSqlAsksAndCancelKeepsTheProgramAndTheText)
{
    TSqlForm *edited = NewSqlWindow(QStringLiteral("select * from orders where id = 42"));
    NewSqlWindow(QString());
    {
        uitest::TMessageBoxAnswerer answerer({QMessageBox::Cancel});
        Main->Action(QStringLiteral("actExit"))->trigger();
        ASSERT_EQ(answerer.Texts.size(), 1) << "only the window whose text changed asks";
        EXPECT_EQ(answerer.Texts[0], QStringLiteral("The SQL text of \"Query\" has changed. Save it?"));
    }
    EXPECT_TRUE(Main->isVisible());
    EXPECT_EQ(SqlWindowCount(), 2);
    EXPECT_EQ(edited->SqlText(), QStringLiteral("select * from orders where id = 42"));
    EXPECT_TRUE(Factory->GetConnection()->Connected());

    // Discard: the program closes (and here, where no event loop runs, it must not quit the test).
    QGuiApplication::setQuitOnLastWindowClosed(false);
    {
        uitest::TMessageBoxAnswerer answerer({QMessageBox::Discard});
        Main->Action(QStringLiteral("actExit"))->trigger();
        EXPECT_EQ(answerer.Texts.size(), 1);
    }
    QGuiApplication::setQuitOnLastWindowClosed(true);
    EXPECT_FALSE(Main->isVisible());
}

// All questions come first: a Cancel on the second window keeps both windows, the first one's
// Discard included, and the logon.
TEST_F(MainWindowClosingTest, LogoffAsksEveryChangedWindowFirstAndCancelKeepsTheLogon)
{
    TSqlForm *first = NewSqlWindow(QStringLiteral("select 1"));
    TSqlForm *second = NewSqlWindow(QStringLiteral("select 2"));
    {
        uitest::TMessageBoxAnswerer answerer({QMessageBox::Discard, QMessageBox::Cancel});
        Main->Action(QStringLiteral("actLogoff"))->trigger();
        EXPECT_EQ(answerer.Texts.size(), 2);
    }
    EXPECT_TRUE(Factory->GetConnection()->Connected());
    EXPECT_TRUE(Main->Action(QStringLiteral("actLogoff"))->isEnabled());
    ASSERT_EQ(SqlWindowCount(), 2);
    EXPECT_EQ(first->SqlText(), QStringLiteral("select 1"));
    EXPECT_EQ(second->SqlText(), QStringLiteral("select 2"));

    {
        uitest::TMessageBoxAnswerer answerer({QMessageBox::Discard, QMessageBox::Discard});
        Main->Action(QStringLiteral("actLogoff"))->trigger();
        EXPECT_EQ(answerer.Texts.size(), 2) << "a called-off logoff asks again next time";
    }
    EXPECT_FALSE(Factory->GetConnection()->Connected());
    EXPECT_EQ(SqlWindowCount(), 0);
}

// Window > Close and the window's own close ask too; Save writes the file before the window goes,
// and a text loaded or saved since its last change closes without a question.
TEST_F(MainWindowClosingTest, ClosingOneSqlWindowAsksAndSaveKeepsTheTextInAFile)
{
    QTemporaryDir dir;
    Prompts.FileAnswer = dir.filePath(QStringLiteral("kept.sql"));
    NewSqlWindow(QStringLiteral("select 'kept'"));
    {
        uitest::TMessageBoxAnswerer answerer({QMessageBox::Save});
        WindowCommand(QStringLiteral("C&lose"))->trigger();
        EXPECT_EQ(answerer.Texts.size(), 1);
    }
    EXPECT_EQ(SqlWindowCount(), 0);
    QFile kept(Prompts.FileAnswer);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("select 'kept'"));

    TSqlForm *saved = NewSqlWindow(QStringLiteral("select 3"));
    saved->findChild<QAction *>(QStringLiteral("tbSave"))->trigger();
    EXPECT_FALSE(saved->TextChanged());
    {
        uitest::TMessageBoxAnswerer answerer({});
        Main->MdiArea()->activeSubWindow()->close();
        EXPECT_TRUE(answerer.Texts.isEmpty());
    }
    EXPECT_EQ(SqlWindowCount(), 0);
}

// Tile Horizontally stacks the open windows, each as wide as the area; Tile Vertically sets them
// side by side, each as tall as the area; Arrange lines the minimised ones up along the bottom.
TEST_F(MainWindowClosingTest, TheThreeWindowCommandsGiveThreeLayouts)
{
    for (int i = 0; i < 3; ++i) NewSqlWindow(QString());
    QMdiArea *area = Main->MdiArea();
    const QRect space = area->viewport()->rect();
    const QList<QMdiSubWindow *> windows = area->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(windows.size(), 3);

    WindowCommand(QStringLiteral("Tile &Horizontally"))->trigger();
    for (int i = 0; i < 3; ++i) {
        const QRect at = windows[i]->geometry();
        EXPECT_FALSE(windows[i]->isMaximized());
        EXPECT_EQ(at.left(), space.left());
        EXPECT_EQ(at.width(), space.width());
        EXPECT_NEAR(at.height(), space.height() / 3, 2);
        if (i > 0) {
            EXPECT_EQ(at.top(), windows[i - 1]->geometry().bottom() + 1) << "one below the other";
        }
    }

    WindowCommand(QStringLiteral("&Tile Vertically"))->trigger();
    for (int i = 0; i < 3; ++i) {
        const QRect at = windows[i]->geometry();
        EXPECT_EQ(at.top(), space.top());
        EXPECT_EQ(at.height(), space.height());
        EXPECT_NEAR(at.width(), space.width() / 3, 2);
        if (i > 0) {
            EXPECT_EQ(at.left(), windows[i - 1]->geometry().right() + 1) << "side by side";
        }
    }

    const QRect open = windows[0]->geometry();
    windows[1]->showMinimized();
    windows[2]->showMinimized();
    windows[1]->move(space.center());  // an icon the user dragged away
    WindowCommand(QStringLiteral("&Arrange"))->trigger();
    const QRect one = windows[1]->geometry();
    const QRect two = windows[2]->geometry();
    EXPECT_EQ(one.bottom(), space.bottom());
    EXPECT_EQ(two.bottom(), space.bottom());
    EXPECT_EQ(one.left(), space.left());
    EXPECT_EQ(two.left(), one.right() + 1) << "in a row, without overlapping";
    EXPECT_EQ(windows[0]->geometry(), open) << "a window that is not minimised stays where it is";
}

}  // namespace
