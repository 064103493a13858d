// The program started from a shell: what each kind of call prints on standard error (and the usage
// on standard output for --help) and its exit code, against the test server.
#include "CmdLineFixtures.h"
#include "CommitCutter.h"
#include "support/SmallDisk.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

using namespace cmdlinetest;

namespace {

// Four rows under a header; the name of row 3 is too long for varchar(5), so the server refuses it.
const char *kWorkbookScript = R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Data'
ws.append(['id', 'name'])
for i, name in enumerate(['ann', 'bob', 'far too long', 'dee'], 1):
    ws.append([i, name])
wb.save(sys.argv[1])
)";

class CmdLineStderrTest : public CmdLineTest {
protected:
    // A session file that loads the columns id and name of the workbook's sheet "Data", with the
    // target's own entries `load`.
    QString WriteSession(const QString &name, const QString &workbook, const QStringList &load)
    {
        const QString session = Path(name);
        WriteText(session, SessionText(QStringList{QStringLiteral("ConvertType=ExcelToTable"), QStringLiteral("SourceType=Excel"),
                                                   QStringLiteral("DestType=Table"), QStringLiteral("SourceFile=") + workbook,
                                                   QStringLiteral("Columns=1|2"), QStringLiteral("SelectedColumnNames=id|name"),
                                                   QStringLiteral("MapColumns=1"), QStringLiteral("Sheet=Data"),
                                                   QStringLiteral("Header=-1"), QStringLiteral("DestSchema=") + Database()} +
                                       load));
        return session;
    }
};

TEST_F(CmdLineStderrTest, EachCallSaysWhatHappenedOnStandardErrorAndExits)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    const QString workbook = Path(QStringLiteral("rows.xlsx"));
    ASSERT_EQ(RunPython(kWorkbookScript, {workbook}), QString());
    Exec(QStringLiteral("create table t (id int primary key, name varchar(5) not null)"));
    const QString session = WriteSession(QStringLiteral("run.xlf"), workbook,
                                         {QStringLiteral("DestTable=t"), QStringLiteral("LoadType=0"),
                                          QStringLiteral("DestFields=id*int**|name*varchar(5)**"), QStringLiteral("ErrorsToAllow=0")});
    // The same rows into names of two characters, one failure allowed: the second row passes the limit.
    Exec(QStringLiteral("create table short_names (id int primary key, name varchar(2) not null)"));
    const QString limited = WriteSession(QStringLiteral("limited.xlf"), workbook,
                                         {QStringLiteral("DestTable=short_names"), QStringLiteral("LoadType=0"),
                                          QStringLiteral("DestFields=id*int**|name*varchar(2)**"), QStringLiteral("ErrorsToAllow=1")});
    const QString script = Path(QStringLiteral("one.sql"));
    WriteText(script, QStringLiteral("select 1;"));
    const QString missing = Path(QStringLiteral("no/such.xlf"));
    const QString folder = Path(QStringLiteral("folder.xlf"));
    QDir().mkpath(folder);
    const QString logfile = QStringLiteral("logfile=") + Path(QStringLiteral("run.log"));
    const QString usage = QStringLiteral("Usage: rondelo name=value");

    struct Case {
        const char *name;
        QStringList arguments;
        int exitCode;
        QStringList err;     // texts standard error holds
        QStringList notErr;  // texts it must not hold
        QStringList log;     // texts the log file holds
    };
    const Case cases[] = {
        {"--help", {QStringLiteral("--help")}, 0, {}, {QStringLiteral("Usage")}, {}},
        {"-h", {QStringLiteral("-h")}, 0, {}, {QStringLiteral("Usage")}, {}},
        {"bare word", {QStringLiteral("orders.xlf")}, 1, {QStringLiteral("Not a name=value argument: orders.xlf"), usage}, {}, {}},
        // A misspelt name runs nothing, not even the logon, whatever else the call holds.
        {"sesion", Logon() << logfile << QStringLiteral("sesion=") + session, 1,
         {QStringLiteral("Unknown argument: sesion"), usage}, {QStringLiteral("Start Convert")},
         {QStringLiteral("[error]\tUnknown argument: sesion")}},
        {"sesssion", Logon() << QStringLiteral("sesssion=") + session, 1, {QStringLiteral("Unknown argument: sesssion"), usage},
         {QStringLiteral("Start Convert")}, {}},
        {"logfle", Logon() << QStringLiteral("session=") + session << QStringLiteral("logfle=") + Path(QStringLiteral("run.log")), 1,
         {QStringLiteral("Unknown argument: logfle"), usage}, {QStringLiteral("Start Convert")}, {}},
        {"mysql_sever", Logon() << QStringLiteral("session=") + session << QStringLiteral("mysql_sever=127.0.0.1"), 1,
         {QStringLiteral("Unknown argument: mysql_sever"), usage}, {QStringLiteral("Start Convert")}, {}},
        // A name with "server" in it that the logon does not read is a misspelling, not a logon argument.
        {"my_server beside the logon", Logon() << QStringLiteral("my_server=x") << QStringLiteral("sql=") + script, 1,
         {QStringLiteral("Unknown argument: my_server"), usage}, {}, {}},
        // Port 1 of the loopback refuses at once: the logon came from the arguments, not the session file.
        {"server makes the logon come from the arguments",
         {QStringLiteral("session=") + session, QStringLiteral("server=127.0.0.1"), QStringLiteral("port=1")}, 1,
         {QStringLiteral("Can not via cmd login database")},
         {QStringLiteral("Unknown argument"), usage, QStringLiteral("Can not logon Target DB"), QStringLiteral("End Convert")}, {}},
        {"logon arguments only", Logon() << logfile, 1, {QStringLiteral("Nothing to run: give session=, workspace= or sql=")},
         {usage, QStringLiteral("Can not")}, {QStringLiteral("[error]\tNothing to run: give session=, workspace= or sql=")}},
        {"missing session file", {QStringLiteral("session=") + missing, logfile}, 1,
         {QStringLiteral("session file: %1 not exists.").arg(missing), QStringLiteral("Can not logon Target DB")}, {},
         {QStringLiteral("[error]\tsession file: %1 not exists.").arg(missing)}},
        {"unreadable session file", Logon() << QStringLiteral("session=") + folder, 1,
         {QStringLiteral("session file: %1 can not be read").arg(folder)}, {}, {}},
        {"refused logon", LogonArguments(*FServer, Database(), QStringLiteral("wrong")) << QStringLiteral("session=") + session, 1,
         {QStringLiteral("Can not via cmd login database")}, {QStringLiteral("End Convert")}, {}},
        {"partly failed run", Logon() << logfile << QStringLiteral("session=") + session, 2,
         {QStringLiteral("3 records"), QStringLiteral("1 rows can not convert."),
          QStringLiteral("Please see the Bad File: %1.").arg(Path(QStringLiteral("rows_bad.csv"))),
          QStringLiteral("Stored 3, duplicate keys skipped 0, no row matched 0, refused 1"),
          QStringLiteral("Total Convert Records: 3"), QStringLiteral("End Convert")},
         {QStringLiteral("Start Convert"), QStringLiteral("Data too long"), QStringLiteral("far too long")},
         {QStringLiteral("Data too long")}},
        {"error limit passed", Logon() << QStringLiteral("session=") + limited, 1,
         {QStringLiteral("Maxinum error count (1) exceeded. The workbook was not imported from Sheet Data Row 4 on."),
          QStringLiteral("Stored 0, duplicate keys skipped 0, no row matched 0, refused 2"), QStringLiteral("End Convert")},
         {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Path(QStringLiteral("run.log")));
        const TCall call = StartProgram(c.arguments);
        EXPECT_EQ(call.ExitCode, c.exitCode) << call.Err.toStdString();
        for (const QString &text : c.err)
            EXPECT_TRUE(call.Err.contains(text)) << text.toStdString() << " in:\n" << call.Err.toStdString();
        for (const QString &text : c.notErr)
            EXPECT_FALSE(call.Err.contains(text)) << text.toStdString() << " in:\n" << call.Err.toStdString();
        const QString log = ReadText(Path(QStringLiteral("run.log")));
        for (const QString &text : c.log) EXPECT_TRUE(log.contains(text)) << text.toStdString() << " in:\n" << log.toStdString();
    }
    EXPECT_EQ(Rows(QStringLiteral("select id from t order by id")), (QStringList{"1", "2", "4"}));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from short_names")), QStringList{"0"});
}

// Only the names the logon reads are logon arguments. A name that merely contains "server" or
// "database" is a misspelling: it stops the call before anything runs, where it used to switch the
// logon to the arguments and leave out what it meant to give. Each call gives a session file without
// a logon section and port 1, which refuses at once, so a name that is read shows by the logon
// trying the arguments ("Can not via cmd login database"), and the database name when it is given.
TEST_F(CmdLineStderrTest, OnlyTheNamesTheLogonReadsAreLogonArguments)
{
    const QString session = Path(QStringLiteral("no_logon.xlf"));
    WriteText(session, SessionText({QStringLiteral("ConvertType=ExcelToTable")}));
    const QString usage = QStringLiteral("Usage: rondelo name=value");
    const QString refused = QStringLiteral("Can not via cmd login database");
    struct Case {
        const char *argument;
        int exitCode;
        QStringList err;
        QStringList notErr;
    };
    const Case cases[] = {
        {"my_server=127.0.0.1", 1, {QStringLiteral("Unknown argument: my_server"), usage}, {refused}},
        {"mysql_databasee=bench", 1, {QStringLiteral("Unknown argument: mysql_databasee"), usage}, {refused}},
        {"mysql_server_port=1", 1, {QStringLiteral("Unknown argument: mysql_server_port"), usage}, {refused}},
        {"servername=127.0.0.1", 1, {QStringLiteral("Unknown argument: servername"), usage}, {refused}},
        {"mysql_server=127.0.0.1", 1, {refused}, {QStringLiteral("Unknown argument"), usage, QStringLiteral("Can not logon Target DB")}},
        {"server=127.0.0.1", 1, {refused}, {QStringLiteral("Unknown argument"), usage, QStringLiteral("Can not logon Target DB")}},
        {"mysql_database=bench", 1, {refused + QStringLiteral(" bench")},
         {QStringLiteral("Unknown argument"), usage, QStringLiteral("Can not logon Target DB")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument);
        const TCall call = StartProgram({QStringLiteral("session=") + session, QString::fromUtf8(c.argument), QStringLiteral("port=1")});
        EXPECT_EQ(call.ExitCode, c.exitCode) << call.Err.toStdString();
        for (const QString &text : c.err)
            EXPECT_TRUE(call.Err.contains(text)) << text.toStdString() << " in:\n" << call.Err.toStdString();
        for (const QString &text : c.notErr)
            EXPECT_FALSE(call.Err.contains(text)) << text.toStdString() << " in:\n" << call.Err.toStdString();
    }

    // The short names log on as the long ones do: the whole logon by them runs a script, exit 0.
    const QString script = Path(QStringLiteral("one.sql"));
    WriteText(script, QStringLiteral("select 1;"));
    QStringList shortNames = Logon();
    shortNames.replaceInStrings(QRegularExpression(QStringLiteral("^mysql_(server|database)=")), QStringLiteral("\\1="));
    ASSERT_TRUE(shortNames.filter(QRegularExpression(QStringLiteral("^(server|database)="))).size() == 2) << shortNames.join(u' ').toStdString();
    const TCall call = StartProgram(shortNames << QStringLiteral("sql=") + script);
    EXPECT_EQ(call.ExitCode, 0) << call.Err.toStdString();
    EXPECT_FALSE(call.Err.contains(QStringLiteral("Unknown argument"))) << call.Err.toStdString();
}

// The server goes away for good in the middle of a run (a relay between the program and the test
// server is pulled): the run ends with the lost server's message and exit code 1, and its counts
// line adds up to the rows read before the first one it names as not imported.
TEST_F(CmdLineStderrTest, ServerGoneForGoodExitsOneAndItsCountsAddUp)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    constexpr int kRows = 20000;
    const QString workbook = Path(QStringLiteral("rows.xlsx"));
    ASSERT_EQ(RunPython(kNumberedRowsScript, {workbook, QString::number(kRows)}), QString());
    // An auto-increment column the run does not write keeps the Upsert row by row, 50 rows to a
    // COMMIT: slow enough to be caught in the middle.
    Exec(QStringLiteral("create table gone (id int primary key, name varchar(20), serial int auto_increment unique) engine=InnoDB"));
    const QString session = WriteSession(QStringLiteral("gone.xlf"), workbook,
                                         {QStringLiteral("DestTable=gone"), QStringLiteral("LoadType=3"),
                                          QStringLiteral("UpdateKey=id"), QStringLiteral("DestFields=id*int**|name*varchar(20)**"),
                                          QStringLiteral("ErrorsToAllow=0")});
    writertest::TCommitCutter relay(FServer->port, writertest::TCommitCutter::cmAfterAnswer, 0);
    QStringList arguments = LogonArguments(*FServer, Database(), FServer->password);
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^mysql_server=.*")), QStringLiteral("mysql_server=127.0.0.1"));
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^mysql_port=.*")),
                               QStringLiteral("mysql_port=%1").arg(relay.Port()));
    QProcess program;
    program.start(QStringLiteral(RONDELO_BINARY_DIR "/rondelo"), arguments << QStringLiteral("session=") + session);
    ASSERT_TRUE(program.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    while (Rows(QStringLiteral("select count(*) from gone")).value(0).toInt() < 1000 && clock.elapsed() < 120000 &&
           program.state() == QProcess::Running)
        QThread::msleep(20);
    relay.Pull();
    ASSERT_TRUE(program.waitForFinished(180000));
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("The server 127.0.0.1:%1 could not be reached again").arg(relay.Port())))
        << err.toStdString();
    const QRegularExpressionMatch counts =
        QRegularExpression(QStringLiteral("Stored (\\d+), duplicate keys skipped 0, no row matched 0, refused (\\d+)\n")).match(err);
    const QRegularExpressionMatch from =
        QRegularExpression(QStringLiteral("not imported from Sheet Data Row (\\d+) on\\.")).match(err);
    ASSERT_TRUE(counts.hasMatch()) << err.toStdString();
    ASSERT_TRUE(from.hasMatch()) << err.toStdString();
    const int stored = counts.captured(1).toInt();
    const int refused = counts.captured(2).toInt();
    EXPECT_GT(refused, 0) << "the rows of the open transaction are refused";
    EXPECT_EQ(stored + refused, from.captured(1).toInt() - 2) << "data rows are sheet rows 2 to n + 1";
    // A COMMIT whose answer the pull cut may have stored its rows: they are not confirmed, so they
    // are refused and in the bad-rows file too.
    const int inTable = Rows(QStringLiteral("select count(*) from gone")).value(0).toInt();
    EXPECT_GE(inTable, stored);
    EXPECT_LE(inTable, stored + refused);
    const QStringList badLines =
        ReadText(Path(QStringLiteral("rows_bad.csv"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(badLines.size() - 1, refused) << "the bad-rows file holds a header and the refused rows";
}

// A "Replace" whose run the error limit stops, after the server refused rows 10 and 20 of 200 with
// one failure allowed: the table was emptied first and holds only the rows stored before row 20,
// which the run says; the lines that follow the stop name row 20, the row that passed the limit,
// though the writer held rows read long after it.
TEST_F(CmdLineStderrTest, ReplaceStoppedByTheErrorLimitSaysTheTableWasEmptiedAndNamesTheRowThatPassedIt)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    QStringList rows;
    for (int i = 1; i <= 200; ++i)
        rows << QStringLiteral("[%1, \"%2\"]").arg(i).arg(i == 10 || i == 20 ? QStringLiteral("far too long") : QStringLiteral("ok"));
    const QString workbook = Path(QStringLiteral("replace.xlsx"));
    ASSERT_EQ(RunPython(kTextWorkbookScript, {workbook, QLatin1Char('[') + rows.join(u',') + QLatin1Char(']'),
                                              QStringLiteral("[\"id\", \"name\"]")}),
              QString());
    Exec(QStringLiteral("create table replaced (id int primary key, name varchar(5)) engine=InnoDB"));
    Exec(QStringLiteral("insert into replaced select seq, 'old' from seq_1001_to_2000"));
    struct Case {
        const char *what;
        const char *loadType;  // the session's LoadType key: 0 Append, 1 Replace
        int exitCode;
        QStringList err;
        QStringList notErr;
        int inTable;
    };
    const QString emptied =
        QStringLiteral("The table was emptied before the import (Replace); it now holds the 18 rows stored by this run.");
    const QString passedAt = QStringLiteral("On record index 20, Please see the Bad File: %1.").arg(Path(QStringLiteral("replace_bad.csv")));
    const std::vector<Case> cases = {
        // Appended: nothing was emptied, the old rows stay.
        {"Append", "0", 1, {passedAt}, {QStringLiteral("emptied")}, 1018},
        {"Replace", "1", 1, {QStringLiteral("Maxinum error count (1) exceeded."), emptied, passedAt}, {}, 18},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        const QString session = WriteSession(QStringLiteral("replace.xlf"), workbook,
                                             {QStringLiteral("DestTable=replaced"), QStringLiteral("LoadType=") + QLatin1String(test.loadType),
                                              QStringLiteral("DestFields=id*int**|name*varchar(5)**"),
                                              QStringLiteral("ErrorsToAllow=1")});
        const QString log = Path(QStringLiteral("replace.log"));
        QFile::remove(log);
        const TCall call = StartProgram(Logon() << QStringLiteral("session=") + session << QStringLiteral("logfile=") + log);
        EXPECT_EQ(call.ExitCode, test.exitCode) << call.Err.toStdString();
        for (const QString &text : test.err) {
            EXPECT_EQ(call.Err.count(text), 1) << text.toStdString() << " in:\n" << call.Err.toStdString();
            EXPECT_EQ(ReadText(log).count(text), 1) << text.toStdString() << " in the run log";
        }
        for (const QString &text : test.notErr)
            EXPECT_FALSE(call.Err.contains(text)) << text.toStdString() << " in:\n" << call.Err.toStdString();
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from replaced")), QStringList{QString::number(test.inTable)});
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from replaced where id < 20 and name = 'ok'")), QStringList{"18"});
    }
}

// The run log lies on a disk that fills up after the run's first lines, while rows the server
// refuses are logged: the row whose line does not fit ends the workbook, and from then on the
// lines still reach standard error: "Convert Failed" with the log's error once, the rows stored
// (what the table holds: the writer was ended), where the rows not imported begin, and the totals.
TEST_F(CmdLineStderrTest, ALogFileThatFillsUpStillEndsTheRunOnStandardError)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    const QString disk = Path(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    // One page: a few thousand bytes, some twenty lines of refused rows.
    const testenv::TSmallDisk small(disk, 4096);
    if (!small.Error.isEmpty()) GTEST_SKIP() << "no small tmpfs for the log: " << small.Error.toStdString();
    // Names "n1" to "n9999" fit the column, "n10000" on do not. The writer loads the rows 20,000 at
    // a time, each load while the next is read, and hands back the refused rows of a load once the
    // next is sent: the lines of the first load's fill the log, so the rows after the second load
    // are never read.
    constexpr int kRows = 70000;
    const QString workbook = Path(QStringLiteral("full.xlsx"));
    ASSERT_EQ(RunPython(kNumberedRowsScript, {workbook, QString::number(kRows)}), QString());
    Exec(QStringLiteral("create table full_log (id int primary key, name varchar(5)) engine=InnoDB"));
    const QString session = WriteSession(QStringLiteral("full.xlf"), workbook,
                                         {QStringLiteral("DestTable=full_log"), QStringLiteral("LoadType=0"),
                                          QStringLiteral("DestFields=id*int**|name*varchar(5)**"), QStringLiteral("ErrorsToAllow=0")});
    const QString log = disk + QStringLiteral("/run.log");
    const TCall call = StartProgram(Logon() << QStringLiteral("session=") + session << QStringLiteral("logfile=") + log);
    EXPECT_EQ(call.ExitCode, 1) << call.Err.toStdString();
    EXPECT_TRUE(ReadText(log).contains(QStringLiteral("Start Convert"))) << "the log took the run's first lines";
    const QStringList lines = call.Err.split(u'\n');
    const int failed = lines.indexOf(QStringLiteral("Convert Failed"));
    ASSERT_GE(failed, 0) << call.Err.toStdString();
    EXPECT_EQ(call.Err.count(QStringLiteral("No space left on device")), 1) << call.Err.toStdString();
    const QRegularExpressionMatch counts =
        QRegularExpression(QStringLiteral("\nStored (\\d+), duplicate keys skipped 0, no row matched 0, refused (\\d+)\n")).match(call.Err);
    ASSERT_TRUE(counts.hasMatch()) << call.Err.toStdString();
    const QString inTable = Rows(QStringLiteral("select count(*) from full_log")).value(0);
    EXPECT_EQ(counts.captured(1), inTable) << call.Err.toStdString();
    EXPECT_EQ(inTable, QStringLiteral("9999")) << "the rows that fit, committed";
    const QRegularExpressionMatch from =
        QRegularExpression(QStringLiteral("\nThe workbook was not imported from Sheet Data Row (\\d+) on\\.\n")).match(call.Err);
    ASSERT_TRUE(from.hasMatch()) << call.Err.toStdString();
    // Sheet rows 2 to n + 1 hold the data rows: every row before the first not imported is stored or refused.
    EXPECT_EQ(counts.captured(1).toInt() + counts.captured(2).toInt(), from.captured(1).toInt() - 2) << call.Err.toStdString();
    EXPECT_LT(from.captured(1).toInt(), kRows + 1) << "the run stopped part way";
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from full_log where id >= %1").arg(from.captured(1).toInt() - 1)),
              QStringList{"0"});
    EXPECT_TRUE(lines.contains(QStringLiteral("Total Convert Records: ") + inTable)) << call.Err.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("End Convert"))) << call.Err.toStdString();
}

// A session file with no import in it, whatever else it holds, is named as such rather than as
// a workbook file with no name.
TEST_F(CmdLineStderrTest, ASessionFileWithoutAWorkbookSaysSo)
{
    struct Case {
        const char *what;
        const char *name;
        QByteArray content;
    };
    QByteArray binary;
    for (int i = 0; i < 512; ++i)
        binary.append(char((i * 37 + 11) % 256));
    const std::vector<Case> cases = {
        {"an empty file", "empty.xlf", QByteArray()},
        {"no import settings", "typed.xlf", "[Load]\r\nConvertType=ExcelToTable\r\n"},
        {"a binary file", "picture.xlf", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + binary},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        const QString session = Path(QString::fromLatin1(test.name));
        QFile file(session);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test.content);
        file.close();
        const TCall call = StartProgram(Logon() << QStringLiteral("session=") + session);
        EXPECT_EQ(call.ExitCode, 1) << call.Err.toStdString();
        const QString said = QStringLiteral("The session file %1 holds no workbook to import.").arg(session);
        EXPECT_TRUE(call.Err.contains(said)) << call.Err.toStdString();
        EXPECT_FALSE(call.Err.contains(QStringLiteral("Can not find file"))) << call.Err.toStdString();
    }
}

// Started without arguments where no window can open (cron, a terminal without a display).
TEST(CmdLineStart, WithoutArgumentsOrDisplayItSaysHowToRunWithoutAWindow)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(variable));
    const TCall call = StartProgram({}, environment);
    EXPECT_EQ(call.ExitCode, 1) << call.Err.toStdString();
    EXPECT_TRUE(call.Err.startsWith(QStringLiteral("No display to open the window on; for a run without a window give "
                                                   "name=value arguments (rondelo --help)\n")))
        << call.Err.toStdString();
}

TEST(CmdLineUsage, HelpPrintsTheArgumentsTheLogonNamesAnExampleAndTheExitCodes)
{
    const TCall call = StartProgram({QStringLiteral("--help")});
    EXPECT_EQ(call.ExitCode, 0);
    EXPECT_TRUE(call.Err.isEmpty()) << call.Err.toStdString();
    for (const char *name : {"session=", "workspace=", "sql=", "dest_sql=", "source_sql=", "logfile=", "mysql_server=",
                             "server=", "mysql_port=", "port=", "mysql_database=", "database=", "mysql_username=",
                             "username=", "mysql_password=", "password=", "mysql_unicode=", "unicode=", "Example:",
                             "Exit codes: 0 success"})
        EXPECT_TRUE(call.Out.contains(QLatin1String(name))) << name << " in:\n" << call.Out.toStdString();
}

}  // namespace
