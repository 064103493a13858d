// A server that goes away and comes back during a windowed session: the SQL window, the database
// tree and the import wizard tell the user while it is down and work again once it is back, without
// a new logon; a run the server leaves says so on its Convert page while it waits. The test stops
// and starts a MariaDB server of its own.
#include "UiTestSupport.h"
#include "WindowsFixture.h"
#include "frame/UConvertApp.h"
#include "frame/UConvertTypeOptions.h"
#include "frame/UDBConvertApp.h"
#include "frame/UFenmarqSessionObjectFactory.h"
#include "mysql/UDBConvertObjectFactory.h"
#include "mysql/UMysqlConvertClassInit.h"
#include "mysql/UMysqlTableClasses.h"
#include "spreadsheet/USpreadsheetClasses.h"
#include "support/ThrowawayMariaDb.h"
#include "ui/UConvertSessionExecuteController.h"
#include "ui/UConvertWizard.h"
#include "ui/UImportWizardInstall.h"
#include "ui/UMainForm.h"
#include "ui/UMysqlLogonForm.h"
#include "mysql/db/UUniQuery.h"
#include "ui/UQueryGridModel.h"
#include "ui/USqlForm.h"
#include "ui/UStartTaskDlg.h"
#include "ui/UWizardDlg.h"
#include "ui/UWizardEntryPoints.h"
#include "ui/UWizardPages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

namespace {

class ConnectionLostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RONDELO_REQUIRE_OWN_MARIADB(Db)
        Prompts.Install();
        Prompts.OnDialog = [this](QDialog &dialog) { return Answer(dialog); };
        RegisterSpreadsheetClasses();
        RegisterMysqlDBClasses();
        RegisterMysqlConvertClasses();
        InitMysqlTableClasses();
        RegisterWindowClasses();
        Factory = std::make_unique<TDBObjectFactory>(QStringLiteral("Mysql"));
        ConvertFactory = std::make_unique<TDBConvertObjectFactory>();
        ConvertFactory->SetConnection(Factory->GetConnection());
        SessionFactory = std::make_unique<TFenmarqSessionObjectFactory>();
        GSessionObjectFactory = SessionFactory.get();
        GDestDBObjectFactory = Factory.get();
        GDestConvertObjectFactory = ConvertFactory.get();
        SavedEntryPoints = TWizardEntryPoints::Installed();
        InstallImportWizards();
        Admin(QStringLiteral("create table orders (id int)"));
        Admin(QStringLiteral("insert into orders values (1), (2)"));
        Main = std::make_unique<TMainForm>(Factory.get());
        Main->show();
    }

    void TearDown() override
    {
        Main.reset();
        TWizardEntryPoints::Installed() = SavedEntryPoints;
        GDestDBObjectFactory = nullptr;
        GDestConvertObjectFactory = nullptr;
        GSessionObjectFactory = nullptr;
        Factory.reset();
        TUserPrompts::RestoreDefaults();
    }

    // The logon dialog is filled and its Connect button clicked; the start dialog is closed.
    int Answer(QDialog &dialog)
    {
        if (dynamic_cast<TMysqlLogonForm *>(&dialog)) {
            const testenv::MariaDbServer &server = Db.Server();
            dialog.findChild<QLineEdit *>(QStringLiteral("edServer"))->setText(server.host);
            dialog.findChild<QSpinBox *>(QStringLiteral("edPort"))->setValue(server.port);
            dialog.findChild<QLineEdit *>(QStringLiteral("edUsername"))->setText(server.user);
            dialog.findChild<QLineEdit *>(QStringLiteral("edPassword"))->setText(server.password);
            dialog.findChild<QComboBox *>(QStringLiteral("cbbDatabase"))->setEditText(server.database);
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnConnect")), Qt::LeftButton);
            return dialog.result();
        }
        return QDialog::Rejected;
    }

    void Admin(const QString &sql)
    {
        TUniConnection admin;
        wintest::ConfigureTestConnection(admin, Db.Server(), Db.Server().database);
        admin.Connect();
        admin.ExecSQL(sql);
    }

    // A new SQL window from the tool bar, with the text typed in.
    TSqlForm *NewSqlWindow(const QString &text)
    {
        QTest::mouseClick(Main->findChild<QToolButton *>(QStringLiteral("btnQuery")), Qt::LeftButton);
        QMdiSubWindow *child = Main->MdiArea()->activeSubWindow();
        EXPECT_NE(child, nullptr);
        auto *form = child ? dynamic_cast<TSqlForm *>(child->widget()) : nullptr;
        EXPECT_NE(form, nullptr);
        if (form) QTest::keyClicks(form->Editor(), text);
        return form;
    }

    void PressF5(TSqlForm *form)
    {
        // Shortcuts reach the focused widget of the active window, as with a user at the keyboard.
        Main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Main.get()));
        form->Editor()->setFocus();
        QTest::keyClick(form->Editor(), Qt::Key_F5);
    }

    // Opens "Import From 1 File To 1 Table" from the tool bar and answers what shows: OK on the
    // source type question, then the wizard's first page is noted and cancelled. Answers the
    // first page's caption and the schemas its Target page offers; empty when no wizard showed.
    QPair<QString, QStringList> OpenWizard()
    {
        QString firstPage;
        QStringList schemas;
        QTimer watcher;
        watcher.setInterval(20);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *select = dynamic_cast<TSelectSourceFileTypeDlg *>(modal)) {
                QTest::mouseClick(select->findChild<QPushButton *>(QStringLiteral("btnNext")), Qt::LeftButton);
                return;
            }
            auto *page = dynamic_cast<TWizardDlg *>(modal);
            if (!page || !firstPage.isEmpty()) return;
            firstPage = page->windowTitle();
            for (QWidget *window : QApplication::topLevelWidgets())
                if (auto *combo = window->findChild<QComboBox *>(QStringLiteral("cbbDestSchema")))
                    for (int i = 0; i < combo->count(); ++i) schemas << combo->itemText(i);
            QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
        });
        watcher.start();
        Main->findChild<QToolButton *>(QStringLiteral("btnImport"))->click();
        watcher.stop();
        return {firstPage, schemas};
    }

    QStringList TreeTables() const
    {
        QStringList names;
        auto *tree = Main->findChild<QTreeWidget *>(QStringLiteral("tvDB"));
        const QList<QTreeWidgetItem *> branches = tree->findItems(QStringLiteral("Tables"), Qt::MatchExactly | Qt::MatchRecursive);
        if (branches.isEmpty()) return names;
        for (int i = 0; i < branches.first()->childCount(); ++i) names << branches.first()->child(i)->text(0);
        return names;
    }

    void RefreshTree()
    {
        auto *popup = Main->findChild<QMenu *>(QStringLiteral("pmTree"));
        for (QAction *action : popup->actions())
            if (action->text() == QStringLiteral("Refresh")) action->trigger();
    }

    testenv::TThrowawayMariaDb Db;
    wintest::TPromptRecorder Prompts;
    uitest::TMessageCatcher WizardMessages;
    std::unique_ptr<TDBObjectFactory> Factory;
    std::unique_ptr<TDBConvertObjectFactory> ConvertFactory;
    std::unique_ptr<TFenmarqSessionObjectFactory> SessionFactory;
    TWizardEntryPoints SavedEntryPoints;
    std::unique_ptr<TMainForm> Main;
};

TEST_F(ConnectionLostTest, AfterARestartQueriesTheTreeAndTheWizardWorkWithoutANewLogon)
{
    ASSERT_TRUE(Factory->GetConnection()->Connected()) << Prompts.Messages.join(QLatin1Char('|')).toStdString();
    TSqlForm *form = NewSqlWindow(QStringLiteral("select id from orders"));
    ASSERT_NE(form, nullptr);
    PressF5(form);
    ASSERT_TRUE(form->GridShown()) << form->InfoText().toStdString();
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("2 record(s)"))) << form->StatusText().toStdString();
    EXPECT_EQ(OpenWizard().first, QStringLiteral("Source"));
    Prompts.Messages.clear();

    // While the server is down each command says so once, naming the logon's server and port,
    // and the wizard stays closed.
    Db.Stop();
    const QString where = QStringLiteral("Server: 127.0.0.1, port %1").arg(Db.Server().port);
    struct Step {
        const char *what;
        std::function<void()> act;
    };
    const Step whileDown[] = {{"F5 in the SQL window", [&] { PressF5(form); }},
                              {"the tree's Refresh", [&] { RefreshTree(); }},
                              {"the import command", [&] { EXPECT_TRUE(OpenWizard().first.isEmpty()); }}};
    for (const Step &step : whileDown) {
        Prompts.Messages.clear();
        step.act();
        ASSERT_EQ(Prompts.Messages.size(), 1) << step.what;
        EXPECT_TRUE(Prompts.Messages[0].endsWith(where)) << step.what << ": " << Prompts.Messages[0].toStdString();
    }
    EXPECT_TRUE(WizardMessages.Messages.isEmpty()) << WizardMessages.Messages.join(QLatin1Char('|')).toStdString();

    // Back again: everything works in the same session.
    ASSERT_TRUE(Db.Start()) << Db.Error().toStdString();
    Admin(QStringLiteral("create table returns (id int)"));
    Admin(QStringLiteral("insert into orders values (3)"));
    Prompts.Messages.clear();
    PressF5(form);
    ASSERT_TRUE(form->GridShown()) << form->InfoText().toStdString();
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("3 record(s)"))) << form->StatusText().toStdString();

    RefreshTree();
    EXPECT_EQ(TreeTables(), (QStringList{QStringLiteral("orders"), QStringLiteral("returns")}));

    const auto [firstPage, schemas] = OpenWizard();
    EXPECT_EQ(firstPage, QStringLiteral("Source"));
    EXPECT_TRUE(schemas.contains(Db.Server().database)) << schemas.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(Prompts.Messages.isEmpty()) << Prompts.Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(WizardMessages.Messages.isEmpty()) << WizardMessages.Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Main->Action(QStringLiteral("actLogoff"))->isEnabled()) << "still logged on";
}

// An edit waiting for Post while the server restarts: the Post button opens the connection again,
// as a run does, and stores the edit once (a trigger counts the updates the row gets).
TEST_F(ConnectionLostTest, PostAfterAServerRestartStoresTheEdit)
{
    ASSERT_TRUE(Factory->GetConnection()->Connected()) << Prompts.Messages.join(QLatin1Char('|')).toStdString();
    Admin(QStringLiteral("create table people (id int primary key, name varchar(20), edits int not null default 0)"));
    Admin(QStringLiteral("insert into people (id, name) values (1, 'ann'), (2, 'bob')"));
    Admin(QStringLiteral("create trigger people_edits before update on people for each row set new.edits = old.edits + 1"));
    TSqlForm *form = NewSqlWindow(QStringLiteral("select id, name from people order by id"));
    ASSERT_NE(form, nullptr);
    PressF5(form);
    ASSERT_TRUE(form->GridShown()) << form->InfoText().toStdString();

    // bob becomes bea in the grid: a click on the cell, Edit, the new name typed in.
    QTableView *grid = form->Grid();
    const QRect cell = grid->visualRect(form->GridModel().index(1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseClick(form->findChild<QWidget *>(QStringLiteral("nbEditButton")), Qt::LeftButton);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "the cell opened for typing";
    QTest::keyClicks(editor, QStringLiteral("bea"));
    auto *post = form->findChild<QWidget *>(QStringLiteral("nbPostButton"));
    ASSERT_NE(post, nullptr);
    ASSERT_TRUE(post->isEnabled()) << "the record waits in edit for Post";

    Db.Stop();
    ASSERT_TRUE(Db.Start()) << Db.Error().toStdString();
    Prompts.Messages.clear();
    QTest::mouseClick(post, Qt::LeftButton);

    TUniConnection admin;
    wintest::ConfigureTestConnection(admin, Db.Server(), Db.Server().database);
    admin.Connect();
    TUniQuery stored(&admin);
    stored.SetSQL(QStringLiteral("select name, edits from people where id = 2"));
    stored.Open();
    EXPECT_EQ(stored.Fields(0).AsString(), QStringLiteral("bea")) << form->InfoText().toStdString();
    EXPECT_EQ(stored.Fields(1).AsString(), QStringLiteral("1")) << "posted once";
    EXPECT_FALSE(form->InfoIsError()) << form->InfoText().toStdString();
    EXPECT_FALSE(post->isEnabled()) << "the record is saved";
    EXPECT_EQ(form->GridModel().Text(1, 1), QStringLiteral("bea"));
    EXPECT_TRUE(Prompts.Messages.isEmpty()) << Prompts.Messages.join(QLatin1Char('|')).toStdString();
}

// A window run whose server stops: while the writer waits for it to come back, the Convert page
// already shows the writer's "connecting again" line; the bar never goes back, though the rows the
// lost transaction held leave the converted count; and once the run has given up, no remaining
// time is left on the page. The server stays down, so the run waits out the writer's whole wait.
TEST_F(ConnectionLostTest, TheConvertPageShowsTheReconnectWhileTheServerIsAwayAndNeverGoesBack)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl")))
        GTEST_SKIP() << "python3-openpyxl is missing";
    ASSERT_TRUE(Factory->GetConnection()->Connected()) << Prompts.Messages.join(QLatin1Char('|')).toStdString();
    constexpr int kRows = 20000;
    Admin(QStringLiteral("create table lost_rows (id int, name varchar(40))"));
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("lost_rows.xlsx"));
    QProcess python;
    python.start(testenv::systemPython(),
                 {QStringLiteral("-c"),
                  QStringLiteral("import openpyxl, sys\nwb = openpyxl.Workbook(write_only=True)\nws = wb.create_sheet('lost_rows')\n"
                                 "ws.append(['id', 'name'])\nfor i in range(1, %1 + 1):\n    ws.append([i, 'row %d' % i])\n"
                                 "wb.save(sys.argv[1])\n")
                      .arg(kRows),
                  book});
    ASSERT_TRUE(python.waitForFinished(120000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    T1To1Wizard wizard(TConvertTypeOptions::CreateFromConvertType(QStringLiteral("ExcelToTable")));
    wizard.ShowFirstPage();
    QWidget *source = wizard.Pages()[0].get();
    uitest::EnterFileName(source->findChild<QLineEdit *>(QStringLiteral("edtDataFile")), book);
    source->findChild<QPushButton *>(QStringLiteral("btnNext"))->click();
    ASSERT_EQ(wizard.VisiblePage(), wizard.DestPage()) << WizardMessages.Messages.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(wizard.DestPage()->findChild<QComboBox *>(QStringLiteral("cbbDestTable"))->currentText(), QStringLiteral("lost_rows"));
    wizard.DestPage()->findChild<QPushButton *>(QStringLiteral("btnNext"))->click();
    ASSERT_EQ(wizard.VisiblePage(), wizard.SummaryPage()) << WizardMessages.Messages.join(QLatin1Char('|')).toStdString();

    TWizardDlg *convert = wizard.ConvertPage();
    auto *bar = convert->findChild<QProgressBar *>(QStringLiteral("pbConvert"));
    auto *memo = convert->findChild<QPlainTextEdit *>(QStringLiteral("memOutput"));
    auto *status = convert->findChild<QLabel *>(QStringLiteral("lblMessage"));
    ASSERT_TRUE(bar && memo && status);
    QList<int> barValues;
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int value) { barValues << value; });

    // The server stops once the bar is on its way; from then on every paint of the memo is noted
    // with the time it came and whether the reconnect line was among the lines it showed.
    QElapsedTimer sinceStop;
    qint64 reconnectShownAfterMs = -1;
    uitest::TPaintWatcher painted(memo->viewport(), [&] {
        if (!sinceStop.isValid() || reconnectShownAfterMs >= 0)
            return;
        const QTextBlock last = memo->cursorForPosition(QPoint(0, memo->viewport()->height() - 1)).block();
        for (QTextBlock block = memo->cursorForPosition(QPoint(0, 0)).block(); block.isValid(); block = block.next()) {
            if (block.text().contains(QStringLiteral("connecting again"))) {
                reconnectShownAfterMs = sinceStop.elapsed();
                return;
            }
            if (block == last)
                break;
        }
    });
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (sinceStop.isValid() || bar->maximum() <= 0 || bar->value() < bar->maximum() / 5)
            return;
        Db.Stop();
        sinceStop.start();
    });
    watcher.start();
    wizard.SummaryPage()->findChild<QPushButton *>(QStringLiteral("btnNext"))->click();
    watcher.stop();
    const qint64 runAfterStopMs = sinceStop.isValid() ? sinceStop.elapsed() : -1;

    ASSERT_TRUE(sinceStop.isValid()) << "the run ended before the server could be stopped";
    ASSERT_GE(runAfterStopMs, 25000) << "the run waited for the server, as the writer does";
    EXPECT_TRUE(memo->toPlainText().contains(QStringLiteral("connecting again"))) << memo->toPlainText().toStdString();
    ASSERT_GE(reconnectShownAfterMs, 0) << "the reconnect line was never painted while the server was away";
    EXPECT_LT(reconnectShownAfterMs, 10000) << "the reconnect line shows when it comes, not after the wait";
    for (int i = 1; i < barValues.size(); ++i)
        EXPECT_GE(barValues[i], barValues[i - 1]) << "the bar went back at change " << i;
    EXPECT_FALSE(status->text().contains(QStringLiteral("Remaining"))) << status->text().toStdString();
    EXPECT_TRUE(status->text().contains(QStringLiteral("Elapsed"))) << "[" << status->text().toStdString() << "] " << memo->toPlainText().toStdString();
    wizard.CloseOthers(nullptr);
}

}  // namespace
