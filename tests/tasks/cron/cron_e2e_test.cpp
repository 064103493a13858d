// End to end with the real cron daemon that scripts/test starts: a task made through the wizard
// imports a workbook into the test MariaDB from the crontab of a throwaway account, the task list
// then tells its last run, "Ready" and its next run, and the rows stored by cron under a day-first
// LANG equal those of the same session run in this process under that LANG. Beside it, in the same
// minute, three imports that do not succeed: a missing workbook (exit code 1), a row the table
// refuses (exit code 2) and one held by a table lock until its one-minute time limit ends it; the
// list, open all the while, shows each result within 5 seconds of its record, without Refresh.
#include "mysql/WriterFixtures.h"
#include "tasks/TaskWindowsFixture.h"

#include "frame/UConvertMiscOptions.h"
#include "frame/UConvertSession.h"
#include "frame/UConvertTypeOptions.h"
#include "frame/UDestSetOptions.h"
#include "frame/UFenmarqSessionObjectFactory.h"
#include "frame/USourceSetOptions.h"
#include "frame/base/UFormatSettings.h"
#include "mysql/UDestSchemaOptions.h"
#include "mysql/UDestTableOptions.h"
#include "mysql/UMysqlAppServices.h"
#include "mysql/UMysqlDBLogonOption.h"
#include "mysql/UTableDestOptions.h"
#include "spreadsheet/UExcelSourceOptions.h"
#include "spreadsheet/USpreadsheetClasses.h"
#include "tasks/TaskList.h"
#include "tasks/TaskWizard.h"
#include "tasks/UTaskWindowUtil.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QThread>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QComboBox>
#include <QDir>
#include <map>

using namespace writertest;

namespace {
// Dates under the built-in short date format (id 14), which every locale renders its own way, and
// decimals with grouping.
const char *kWorkbookScript = R"(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Data'
ws.append(['id', 'day', 'amount'])
for i in range(1, 13):
    ws.append([i, datetime.date(2023, i, 15), 1234.5 * i])
    ws.cell(row=i + 1, column=2).number_format = 'mm-dd-yy'
    ws.cell(row=i + 1, column=3).number_format = '#,##0.00'
wb.save(sys.argv[1])
)";

// Sets the variables a session's locale comes from, and puts the old values back.
class TLocaleEnvironment {
public:
    // The XDG folders of the saving session go with the task; here they must be folders the
    // throwaway account may write, since it is not the account that saves.
    TLocaleEnvironment(const QByteArray &lang, const QString &xdgFolder)
    {
        for (const char *name : {"LANG", "LANGUAGE", "LC_ALL", "LC_TIME", "LC_NUMERIC", "LC_CTYPE", "LC_MESSAGES",
                                 "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
            FOld.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qunsetenv(name);
        }
        qputenv("LANG", lang);
        for (const char *name : {"XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const QString folder = xdgFolder + u'/' + QString::fromLatin1(name);
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
            qputenv(name, folder.toUtf8());
        }
    }
    ~TLocaleEnvironment()
    {
        for (const auto &[name, value, set] : FOld) {
            if (set)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }

private:
    struct TOld { const char *name; QByteArray value; bool set; };
    QList<TOld> FOld;
};

// What a missed run needs to be told apart: whether a cron daemon still runs (another test run on
// the machine may have stopped the one this run relied on) and, when this run started the daemon,
// the end of its log.
std::string CronDaemonState()
{
    QProcess ps;
    ps.start(QStringLiteral("ps"), {QStringLiteral("-C"), QStringLiteral("cron"), QStringLiteral("-o"), QStringLiteral("pid=,stat=,lstart=")});
    ps.waitForFinished(10000);
    const QByteArray daemons = ps.readAllStandardOutput().trimmed();
    std::string state = "\ncron daemons: " + (daemons.isEmpty() ? std::string("none") : daemons.toStdString());
    QFile log(qEnvironmentVariable("RONDELO_TEST_CRON_LOG"));
    if (!log.fileName().isEmpty() && log.open(QIODevice::ReadOnly))
        state += "\ncron log:\n" + log.readAll().right(4000).toStdString();
    return state;
}
}

class CronEndToEnd : public DestinationTest {
protected:
    QString MakeSession(const QString &folder, const QString &table, const QString &loadType = QStringLiteral("Replace"),
                        const QString &workbook = QStringLiteral("dates.xlsx"))
    {
        TFenmarqSessionObjectFactory sessions;
        auto session = sessions.NewSession(TConvertTypeOptions::CreateFromConvertType(QStringLiteral("ExcelToTable")));
        auto *source = dynamic_cast<TExcelSourceOptions *>(session->GetSourceSetOptions()->GetItemOptions());
        source->SetSourceFile(folder + u'/' + workbook);
        source->SetSheet(QStringLiteral("Data"));
        source->HasHeader = true;
        auto *dest = dynamic_cast<TTableDestOptions *>(session->GetDestSetOptions()->GetItemOptions());
        dest->SchemaOptions->Schema = Server->database;
        dest->TableOptions->TableName = table;
        dest->TableOptions->LoadType = loadType;
        dest->ParseFieldList(QStringLiteral("id*int**|day*varchar(40)**|amount*varchar(40)**"));
        session->GetConvertMiscOptions()->ErrorsToAllow = 0;
        const QString file = folder + u'/' + table + QStringLiteral(".xlf");
        session->SaveToFile(file);
        TMysqlDBLogonOption logon;
        logon.Server = Server->host;
        logon.Port = QString::number(Server->port);
        logon.Username = Server->user;
        logon.Password = Server->password;
        logon.Database = Server->database;
        logon.SaveIni(file, QStringLiteral("TargetDB"));
        return file;
    }

    // The session run in this process, converting values under locale.
    void RunHere(const QString &sessionFile, const QString &logFile, const QLocale &locale)
    {
        const TFormatSettings before = DefaultFormatSettings();
        SetDefaultFormatSettings(TFormatSettings::FromLocale(locale));
        TFenmarqSessionObjectFactory sessions;
        TDBObjectFactory runFactory(QStringLiteral("Mysql"));
        TDBConvertObjectFactory runConvertFactory;
        runConvertFactory.SetConnection(runFactory.GetConnection());
        GDestDBObjectFactory = &runFactory;
        GDestConvertObjectFactory = &runConvertFactory;
        TDBCmdLineContext context;
        context.Arguments = {QStringLiteral("session=") + sessionFile, QStringLiteral("logfile=") + logFile};
        context.DestDBObjectFactory = &runFactory;
        context.DestConvertObjectFactory = &runConvertFactory;
        context.SessionObjectFactory = &sessions;
        TMysqlAppServices().RunCommandLine(context);
        GDestDBObjectFactory = Factory.get();
        GDestConvertObjectFactory = ConvertFactory.get();
        SetDefaultFormatSettings(before);
    }

    QStringList TableRows(const QString &table) { return Rows(QStringLiteral("select * from `%1` order by id").arg(table)); }

    // A task that runs the session every day at due, as the batch-file dialog would make it.
    static void ScheduleImport(TTaskScheduler &scheduler, const QString &name, const QString &session, const QString &log,
                               const QDateTime &due, const QString &timeLimit = QStringLiteral("PT72H"))
    {
        TTaskItem *task = scheduler.CreateNewItem(name);
        task->SetApplicationName(QStringLiteral(RONDELO_BINARY_DIR "/rondelo"));
        task->SetParameters(QStringLiteral("session=%1 logfile=%2").arg(session, log));
        task->Definition().ExecutionTimeLimit = timeLimit;
        TTrigger *trigger = task->Triggers()->Add(ttDaily);
        trigger->SetBeginDate(due.date());
        trigger->SetStartTime(due.time());
        task->Triggers()->UpdateTriggers();
        task->Deactivate(true);
    }
};

namespace {
// Holds a table locked from a session of its own, so an import into it waits; lets go however the
// test ends, before the tables are dropped.
class TTableLock {
public:
    TTableLock(TUniConnection &connection, const QString &table) : FConnection(connection)
    {
        FConnection.ExecSQL(QStringLiteral("lock tables `%1` write").arg(table));
    }
    ~TTableLock() { Release(); }
    void Release()
    {
        if (FHeld) {
            FHeld = false;
            FConnection.ExecSQL(QStringLiteral("unlock tables"));
        }
    }

private:
    TUniConnection &FConnection;
    bool FHeld = true;
};

// What the list's Status column shows for each task once its run has ended.
struct TExpectedRun {
    QString Task, Status;
    QDateTime EndSeen;
};
}

TEST_F(CronEndToEnd, WizardTaskRunsFromCronAsTheListShows)
{
    const QString crontab = qEnvironmentVariable("RONDELO_TEST_CRONTAB");
    const QString cronDir = qEnvironmentVariable("RONDELO_TEST_CRON_DIR");
    if (crontab.isEmpty() || cronDir.isEmpty()) {
        if (testenv::underCi())
            FAIL() << "the cron test account is not configured (run the tests with scripts/test)";
        GTEST_SKIP() << "the cron test account is not configured (run the tests with scripts/test)";
    }
    const QString program = QStringLiteral(RONDELO_BINARY_DIR "/rondelo");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    ASSERT_TRUE(testenv::pythonHasModule(QStringLiteral("openpyxl")));
    RegisterSpreadsheetClasses();

    // Everything the scheduled run reads or writes lies where the throwaway account may write.
    QTemporaryDir dir(cronDir + QStringLiteral("/e2e-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QFileDevice::Permissions open(0x7777);
    QFile::setPermissions(dir.path(), open);
    const QString store = dir.filePath(QStringLiteral("store"));
    ASSERT_TRUE(QDir().mkpath(store));
    QFile::setPermissions(store, open);
    QProcess python;
    python.start(testenv::systemPython(), {QStringLiteral("-c"), QString::fromLatin1(kWorkbookScript), dir.filePath(QStringLiteral("dates.xlsx"))});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    const QString definition = QStringLiteral("(id int primary key, day varchar(40), amount varchar(40)) engine=InnoDB");
    const QString byCron = CreateTable(QStringLiteral("cron"), definition);
    const QString here = CreateTable(QStringLiteral("here"), definition);
    const QString american = CreateTable(QStringLiteral("us"), definition);
    // The table's check refuses the row with id 5, and only that one.
    const QString refusing = CreateTable(
        QStringLiteral("refusing"),
        QStringLiteral("(id int primary key, day varchar(40), amount varchar(40), constraint not_five check (id <> 5)) engine=InnoDB"));
    const QString locked = CreateTable(QStringLiteral("locked"), definition);
    const QString unread = CreateTable(QStringLiteral("unread"), definition);
    // Made before the scheduled runs' own configuration folder is chosen, so that the throwaway
    // account creates it.
    const QString cronSession = MakeSession(dir.path(), byCron);
    const QString lockedSession = MakeSession(dir.path(), locked);
    const QString unreadSession = MakeSession(dir.path(), unread, QStringLiteral("Replace"), QStringLiteral("missing.xlsx"));
    const QString refusingSession = MakeSession(dir.path(), refusing, QStringLiteral("Append"));
    const QString logFile = dir.filePath(QStringLiteral("cron.log"));
    const QString lockedTask = QStringLiteral("Import held by a lock");
    std::vector<TExpectedRun> expected = {
        {lockedTask, QStringLiteral("Ready – stopped at the time limit"), {}},
        {QStringLiteral("Import of a missing workbook"), QStringLiteral("Ready – last run failed (exit code 1)"), {}},
        {QStringLiteral("Import with a refused row"), QStringLiteral("Ready – some rows failed (exit code 2)"), {}},
        {QStringLiteral("Nightly import"), QStringLiteral("Ready"), {}}};

    qputenv("RONDELO_CRONTAB_COMMAND", crontab.toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    QDateTime due = QDateTime::currentDateTime().addSecs(180);
    due.setTime(QTime(due.time().hour(), due.time().minute()));
    {
        // Saved under a day-first LANG, which the task keeps for its runs.
        TLocaleEnvironment british("en_GB.UTF-8", dir.path());
        TTaskListForm list(nullptr, store);
        WhenModal<TNewTaskWizard>([&](TNewTaskWizard *wizard) {
            wizard->edtApplicationName->setText(program);
            wizard->edtParameters->setText(QStringLiteral("session=%1 logfile=%2").arg(cronSession, logFile));
            wizard->btnNext->click();
            wizard->edtTaskName->setText(QStringLiteral("Nightly import"));
            wizard->ComboBox1->setCurrentText(QStringLiteral("Daily"));
            wizard->btnNext->click();
            wizard->rbEveryDay->setChecked(true);
            wizard->dtStartTimeDaily->setTime(due.time());
            wizard->dtStartDateDaily->setDate(due.date());
            wizard->btnNext->click();
            wizard->btnNext->click(); // account
            EXPECT_EQ(wizard->PageControl->currentWidget(), wizard->tsFinished);
            wizard->btnNext->click(); // Finish
        }, 20000);
        list.acNew->trigger();
        ScheduleImport(*list.Scheduler(), expected[0].Task, lockedSession, dir.filePath(QStringLiteral("locked.log")), due,
                       QStringLiteral("PT1M"));
        ScheduleImport(*list.Scheduler(), expected[1].Task, unreadSession, dir.filePath(QStringLiteral("missing.log")), due);
        ScheduleImport(*list.Scheduler(), expected[2].Task, refusingSession, dir.filePath(QStringLiteral("refusing.log")), due);
    }
    TTableLock lock(*Factory->GetConnection(), locked);
    QProcess listing;
    listing.start(crontab, {QStringLiteral("-l")});
    listing.waitForFinished(30000);
    const QString cronText = QString::fromLocal8Bit(listing.readAllStandardOutput());
    for (const TExpectedRun &run : expected)
        ASSERT_TRUE(cronText.contains(QStringLiteral("# task: ") + run.Task)) << cronText.toStdString();

    // cron runs them at the due minute; the wrapper records each start and end, and the list, open
    // all the while, follows the records by itself. A run that has started is given longer to end,
    // since a loaded machine may be slow to finish it; the one held by the lock ends at its limit.
    TTaskStore records(store);
    TTaskListForm watching(nullptr, store);
    auto statusOf = [&watching](const QString &task) {
        for (int i = 0; i < watching.ListView->topLevelItemCount(); ++i) {
            if (watching.ListView->topLevelItem(i)->text(0) == task)
                return watching.ListView->topLevelItem(i)->text(4);
        }
        return QString();
    };
    std::map<QString, qint64> shownAfter;
    const QDateTime startBy = due.addSecs(180), endBy = due.addSecs(360);
    for (;;) {
        const QDateTime now = QDateTime::currentDateTime();
        bool waiting = false, started = true;
        for (TExpectedRun &run : expected) {
            const auto record = records.LastRun(run.Task);
            started = started && record.has_value();
            if (!record || !record->End.isValid()) {
                waiting = true;
                continue;
            }
            if (!run.EndSeen.isValid())
                run.EndSeen = now;
            if (run.Task == lockedTask)
                lock.Release();
            if (!shownAfter.count(run.Task) && statusOf(run.Task) == run.Status)
                shownAfter[run.Task] = run.EndSeen.msecsTo(now);
            waiting = waiting || (!shownAfter.count(run.Task) && run.EndSeen.msecsTo(now) <= 5000);
        }
        if (!waiting || now >= endBy || (now >= startBy && !started))
            break;
        QTest::qWait(200);
    }
    lock.Release();
    for (const TExpectedRun &run : expected) {
        const auto record = records.LastRun(run.Task);
        ASSERT_TRUE(record && record->End.isValid())
            << run.Task.toStdString() << ": "
            << (record ? "started at " + record->Start.toString().toStdString() + " but did not end by " + endBy.toString().toStdString()
                       : "cron did not run the task by " + startBy.toString().toStdString())
            << "\n" << cronText.toStdString() << CronDaemonState();
        EXPECT_GE(record->Start, due) << run.Task.toStdString();
        EXPECT_TRUE(shownAfter.count(run.Task)) << run.Task.toStdString() << ": the list shows \"" << statusOf(run.Task).toStdString()
                                                << "\" 5 seconds after the run ended (exit code " << record->ExitCode << ")";
    }
    const auto held = records.LastRun(lockedTask);
    EXPECT_TRUE(held->StoppedAtLimit);
    EXPECT_GE(held->Start.secsTo(held->End), 60);
    EXPECT_EQ(Rows(QStringLiteral("select count(*), sum(id = 5) from `%1`").arg(refusing)), QStringList{QStringLiteral("11|0")});
    const auto run = records.LastRun(QStringLiteral("Nightly import"));
    const QStringList cronRows = TableRows(byCron);
    QFile log(logFile);
    log.open(QIODevice::ReadOnly);
    ASSERT_EQ(cronRows.size(), 12) << "exit code " << run->ExitCode << " " << run->Error.toStdString() << "\n"
                                   << log.readAll().toStdString();

    {
        TTaskListForm list(nullptr, store);
        ASSERT_EQ(list.ListView->topLevelItemCount(), 4);
        const QTreeWidgetItem *row = list.ListView->topLevelItem(3);
        ASSERT_EQ(row->text(0), QStringLiteral("Nightly import"));
        EXPECT_EQ(row->text(3), RunTimeText(run->Start));
        EXPECT_EQ(row->text(4), QStringLiteral("Ready"));
        EXPECT_EQ(row->text(2), RunTimeText(QDateTime(due.date().addDays(1), due.time())));
        for (const TExpectedRun &expectedRun : expected)
            list.Scheduler()->DeleteTask(expectedRun.Task);
    }

    // The same session in this process under the same LANG stores the same rows; under en_US the
    // dates read differently, so the equality is the locale's doing.
    RunHere(MakeSession(dir.path(), here), dir.filePath(QStringLiteral("here.log")), QLocale(QStringLiteral("en_GB")));
    RunHere(MakeSession(dir.path(), american), dir.filePath(QStringLiteral("us.log")), QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(cronRows, TableRows(here));
    EXPECT_NE(cronRows, TableRows(american));
}
