// Not a check: with RONDELO_SCREENSHOTS naming a folder (scripts/screenshots, under Xvfb), saves
// pictures of the logon form, the main window, the dialog that asks for the convert type, each
// wizard page, the Convert page after a run that refused some rows, an SQL window with a result and
// the task list with tasks whose last runs ended in different ways.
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
#include <QProcess>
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
        qunsetenv("RONDELO_CRONTAB_COMMAND");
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
    static void Place(QWidget *window, const QPoint &at = {0, 0})
    {
        // A window already shown is placed again by the window manager: moved while hidden, its
        // frame and title bar land on the screen too.
        window->hide();
        window->move(at);
        window->show();
        window->raise();
        window->activateWindow();
    }

    // Three daily tasks in a store of the test's own, each run once through its wrapper as cron runs
    // it: one succeeds, one ends with some rows refused, one has not run. The crontab they are
    // written to is a file of the test's, never the user's.
    QString ScheduleSampleTasks()
    {
        const QString crontab = Dir.filePath(QStringLiteral("crontab"));
        const QString fake = Dir.filePath(QStringLiteral("fake-crontab"));
        WriteScript(fake, QStringLiteral("case \"$1\" in\n"
                                         "-l) if [ -f '%1' ]; then cat '%1'; else echo 'no crontab for user' >&2; exit 1; fi ;;\n"
                                         "-) cat > '%1' ;;\n"
                                         "esac").arg(crontab));
        qputenv("RONDELO_CRONTAB_COMMAND", fake.toUtf8());
        const QString store = Dir.filePath(QStringLiteral("tasks"));
        TTaskScheduler scheduler(store);
        scheduler.SetActive(true);
        const struct {
            const char *Name, *Ending;
            int Hour;
            bool Run;
        } samples[] = {{"Nightly orders", "exit 0", 2, true}, {"Customers", "exit 2", 6, true}, {"Archive", "exit 0", 23, false}};
        for (const auto &sample : samples) {
            const QString batch = Dir.filePath(QString::fromUtf8(sample.Name).replace(u' ', u'-') + QStringLiteral(".sh"));
            WriteScript(batch, QString::fromUtf8(sample.Ending));
            TTaskItem *task = scheduler.CreateNewItem(QString::fromUtf8(sample.Name));
            task->SetApplicationName(batch);
            task->SetCreator(QStringLiteral("loader"));
            TTrigger *trigger = task->Triggers()->Add(ttDaily);
            trigger->SetBeginDate(QDate(2026, 1, 5));
            trigger->SetStartTime(QTime(sample.Hour, 30));
            task->Triggers()->UpdateTriggers();
            task->Deactivate(true);
            if (!sample.Run) continue;
            QProcess run;
            run.start(QStringLiteral("/bin/sh"), {scheduler.Store().WrapperOf(QString::fromUtf8(sample.Name))});
            EXPECT_TRUE(run.waitForFinished(30000)) << sample.Name;
        }
        return store;
    }
    static void WriteScript(const QString &path, const QString &body)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\n" + body + u'\n').toUtf8());
        file.close();
        file.setPermissions(file.permissions() | QFile::ExeOwner);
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

    TSelectSourceFileTypeDlg select(&main);
    // A dialog that has never been shown is placed by its client area: it goes below the main
    // window's title and menu, where its own title bar shows.
    Place(&select, {80, 80});
    Shoot(QStringLiteral("select-convert-type"));
    select.hide();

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

    const QString store = ScheduleSampleTasks();
    TTaskListForm tasks(&main, store);
    Place(&tasks);
    Shoot(QStringLiteral("task-list"));
}

} // namespace
