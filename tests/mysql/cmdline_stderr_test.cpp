// The program started from a shell: what each kind of call prints on standard error (and the usage
// on standard output for --help) and its exit code, against the test server.
#include "CmdLineFixtures.h"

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

class CmdLineStderrTest : public CmdLineTest {};

TEST_F(CmdLineStderrTest, EachCallSaysWhatHappenedOnStandardErrorAndExits)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    const QString workbook = Path(QStringLiteral("rows.xlsx"));
    ASSERT_EQ(RunPython(kWorkbookScript, {workbook}), QString());
    Exec(QStringLiteral("create table t (id int primary key, name varchar(5) not null)"));
    const QString session = Path(QStringLiteral("run.xlf"));
    WriteText(session, SessionText({QStringLiteral("ConvertType=ExcelToTable"), QStringLiteral("SourceType=Excel"),
                                    QStringLiteral("DestType=Table"), QStringLiteral("SourceFile=") + workbook,
                                    QStringLiteral("Columns=1|2"), QStringLiteral("SelectedColumnNames=id|name"),
                                    QStringLiteral("MapColumns=1"), QStringLiteral("Sheet=Data"), QStringLiteral("Header=-1"),
                                    QStringLiteral("DestSchema=") + Database(), QStringLiteral("DestTable=t"),
                                    QStringLiteral("LoadType=0"), QStringLiteral("DestFields=id*int**|name*varchar(5)**"),
                                    QStringLiteral("ErrorsToAllow=0")}));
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
        {"unknown name", Logon() << logfile << QStringLiteral("sesion=") + session, 0,
         {QStringLiteral("Unknown argument: sesion")}, {usage}, {QStringLiteral("[error]\tUnknown argument: sesion")}},
        // Port 1 of the loopback refuses at once: the logon came from the arguments, not the session file.
        {"unknown name with server in it logs on by the arguments",
         {QStringLiteral("session=") + session, QStringLiteral("my_server=x"), QStringLiteral("port=1")}, 1,
         {QStringLiteral("Unknown argument: my_server"), QStringLiteral("Can not via cmd login database")},
         {QStringLiteral("Can not logon Target DB"), QStringLiteral("End Convert")}, {}},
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
