// Not a check: with RONDELO_SCREENSHOTS naming a folder (scripts/screenshots, under Xvfb), saves
// pictures of the logon form, the main window, each wizard page, the Convert page after a run that
// refused some rows, an SQL window with a result and the task list.
// Without it the test is skipped at once.
#include "ui/WindowsFixture.h"
#include "ui/WizardFixture.h"

#include "tasks/TaskList.h"
#include "ui/UMainForm.h"
#include "ui/UMysqlLogonForm.h"
#include "ui/UWizardPages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <Qsci/qsciscintilla.h>

namespace {

class Screenshots : public uitest::WizardTest {
protected:
    void SetUp() override
    {
        Folder = QString::fromLocal8Bit(qgetenv("RONDELO_SCREENSHOTS"));
        if (Folder.isEmpty()) GTEST_SKIP() << "RONDELO_SCREENSHOTS is not set";
        Prompts.Install();
        uitest::WizardTest::SetUp();
        RegisterWindowClasses();
    }
    void TearDown() override
    {
        if (Folder.isEmpty()) return;
        uitest::WizardTest::TearDown();
        TUserPrompts::RestoreDefaults();
    }

    // The whole screen, as the user sees it.
    void Shoot(const QString &name)
    {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        QTest::qWait(200);
        const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0);
        ASSERT_TRUE(picture.save(Folder + u'/' + name + QStringLiteral(".png"), "PNG")) << name.toStdString();
    }
    static void Place(QWidget *window)
    {
        // A window already shown is placed again by the window manager: moved while hidden, its
        // frame and title bar land on the screen too.
        window->hide();
        window->move(0, 0);
        window->show();
        window->raise();
        window->activateWindow();
    }

    QString Folder;
    wintest::TPromptRecorder Prompts;
};

TEST_F(Screenshots, MainWindowWizardPagesSqlWindowAndTaskList)
{
    // Named like the sheet, so the Target page chooses it by itself; the workbook is a copy, so its
    // bad-rows file cannot land beside the sample.
    const QString book = Dir.filePath(QStringLiteral("orders.xlsx"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(RONDELO_SOURCE_DIR "/examples/orders.xlsx"), book));
    const QString table = CreateTable(QStringLiteral("Orders"),
                                      QStringLiteral("(order_id int primary key, customer varchar(40), city varchar(40),"
                                                     " quantity int, unit_price decimal(10,2), order_date date,"
                                                     " shipped_at datetime, note varchar(100))"));
    // The logon dialog is answered as a user does; the start dialog is closed.
    Prompts.OnDialog = [this](QDialog &dialog) {
        auto *logon = dynamic_cast<TMysqlLogonForm *>(&dialog);
        if (!logon) return int(QDialog::Rejected);
        dialog.findChild<QLineEdit *>(QStringLiteral("edServer"))->setText(Server->host);
        dialog.findChild<QSpinBox *>(QStringLiteral("edPort"))->setValue(Server->port);
        dialog.findChild<QLineEdit *>(QStringLiteral("edUsername"))->setText(Server->user);
        dialog.findChild<QLineEdit *>(QStringLiteral("edPassword"))->setText(Server->password);
        dialog.findChild<QComboBox *>(QStringLiteral("cbbDatabase"))->setEditText(Server->database);
        Place(&dialog);
        Shoot(QStringLiteral("logon"));
        dialog.hide();
        logon->Connect();
        return dialog.result();
    };
    TDBObjectFactory windowFactory(QStringLiteral("Mysql"));
    TMainForm main(&windowFactory);
    main.resize(1280, 800);
    Place(&main);
    Shoot(QStringLiteral("main-window"));

    main.Action(QStringLiteral("actQuery"))->trigger();
    auto *editor = main.findChild<QsciScintilla *>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("select table_name, table_rows, engine from information_schema.tables\n"
                                          "where table_schema = database() order by table_name"));
    QTest::keyClick(editor, Qt::Key_F5);
    Shoot(QStringLiteral("sql-window"));

    NewWizard();
    QWidget *source = Wizard->Pages()[0].get();
    Place(source);
    uitest::EnterFileName(source->findChild<QLineEdit *>(QStringLiteral("edtDataFile")),
                          book);
    Shoot(QStringLiteral("wizard-1-source"));
    source->findChild<QPushButton *>(QStringLiteral("btnNext"))->click();
    QWidget *target = Wizard->DestPage();
    EXPECT_EQ(target->findChild<QComboBox *>(QStringLiteral("cbbDestTable"))->currentText(), table);
    Shoot(QStringLiteral("wizard-2-target"));
    target->findChild<QPushButton *>(QStringLiteral("btnNext"))->click();
    Shoot(QStringLiteral("wizard-3-summary"));
    Wizard->SummaryPage()->findChild<QPushButton *>(QStringLiteral("btnNext"))->click();
    Shoot(QStringLiteral("wizard-4-convert"));
    // Run again into a table whose note column is too short for some notes: those rows are refused
    // and the page says so.
    Admin->ExecSQL(QStringLiteral("delete from `%1`").arg(table));
    Admin->ExecSQL(QStringLiteral("alter table `%1` modify note varchar(10)").arg(table));
    Wizard->ConvertPage()->findChild<QPushButton *>(QStringLiteral("btnBack"))->click();
    Wizard->SummaryPage()->findChild<QPushButton *>(QStringLiteral("btnNext"))->click();
    Shoot(QStringLiteral("wizard-5-convert-partly"));
    Wizard.reset();

    TTaskListForm tasks(&main);
    Place(&tasks);
    Shoot(QStringLiteral("task-list"));
}

} // namespace
