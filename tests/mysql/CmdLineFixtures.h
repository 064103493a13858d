#pragma once
// Runs the program itself as a shell or cron would, with session files written as text and
// workbooks written by python (openpyxl, xlwt), against a scratch database of the test server.
#include "mysql/db/TestDatabase.h"
#include "mysql/db/UUniQuery.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace cmdlinetest {

struct TCall {
    int ExitCode = -1;  // -1 when the program crashed or hung
    QString Out;
    QString Err;
};

inline TCall StartProgram(const QStringList &arguments,
                          const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(RONDELO_BINARY_DIR "/rondelo"), arguments);
    TCall call;
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
        return call;
    }
    call.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    call.Out = QString::fromLocal8Bit(process.readAllStandardOutput());
    call.Err = QString::fromLocal8Bit(process.readAllStandardError());
    return call;
}

inline QStringList LogonArguments(const testenv::MariaDbServer &db, const QString &database,
                                  const QString &password)
{
    return {QStringLiteral("mysql_server=%1").arg(db.host), QStringLiteral("mysql_port=%1").arg(db.port),
            QStringLiteral("mysql_username=%1").arg(db.user), QStringLiteral("mysql_password=%1").arg(password),
            QStringLiteral("mysql_database=%1").arg(database)};
}

// Writes the workbook argv[1] with a sheet "Data": a header "id", "name" and argv[2] rows i, "n<i>".
inline const char *const kNumberedRowsScript = R"(
import sys, openpyxl
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet('Data')
ws.append(['id', 'name'])
for i in range(1, int(sys.argv[2]) + 1):
    ws.append([i, 'n%d' % i])
wb.save(sys.argv[1])
)";

// Runs a python script with Debian's python3; the script gets `arguments` after its name. Empty
// when it succeeded, else its standard error.
inline QString RunPython(const char *script, const QStringList &arguments)
{
    QProcess python;
    python.start(testenv::systemPython(), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
    if (!python.waitForFinished(60000)) return QStringLiteral("python did not finish");
    return python.exitCode() == 0 ? QString() : QString::fromLocal8Bit(python.readAllStandardError());
}

inline QString ReadText(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

inline void WriteText(const QString &fileName, const QString &text)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << fileName.toStdString();
    file.write(text.toUtf8());
}

// An .xlsx of text cells only (no spreadsheet dates or numbers) in sheet "Data", for RunPython:
// argv[1] the workbook, argv[2] a JSON list of rows under the header argv[3] (a JSON list).
inline const char *kTextWorkbookScript = R"(
import sys, json, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Data'
ws.append(json.loads(sys.argv[3]))
for row in json.loads(sys.argv[2]):
    ws.append(row)
wb.save(sys.argv[1])
)";

// "[Load]" section lines from "key=value" entries, CR LF separated.
inline QString SessionText(const QStringList &entries)
{
    return QStringLiteral("[Load]\r\n") + entries.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The ways a session's rows reach the table: each write method of the table writer, and the SQL
// file loaded afterwards.
enum class TWriteMethod { Loader, ValuesArray, OneByOne, BatchUpdate, BatchUpsert, SqlFile };

inline constexpr TWriteMethod kEveryMethod[] = {TWriteMethod::Loader,      TWriteMethod::ValuesArray, TWriteMethod::OneByOne,
                                              TWriteMethod::BatchUpdate, TWriteMethod::BatchUpsert, TWriteMethod::SqlFile};

inline const char *MethodName(TWriteMethod method)
{
    switch (method) {
    case TWriteMethod::Loader: return "loader";
    case TWriteMethod::ValuesArray: return "values_array";
    case TWriteMethod::OneByOne: return "one_by_one";
    case TWriteMethod::BatchUpdate: return "batch_update";
    case TWriteMethod::BatchUpsert: return "batch_upsert";
    case TWriteMethod::SqlFile: return "the SQL file";
    }
    return "";
}

// The program's environment with the user's locale set by LANG alone.
inline QProcessEnvironment LocaleEnvironment(const QString &locale)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LC_ALL"));
    environment.remove(QStringLiteral("LC_TIME"));
    environment.remove(QStringLiteral("LC_NUMERIC"));
    environment.insert(QStringLiteral("LANG"), locale + QStringLiteral(".UTF-8"));
    return environment;
}

// A run of a session: the program's call, its run log, and for the SQL file the call that loaded
// the file it wrote (ExitCode -1 when there was none).
struct TSessionRun {
    TCall Session;
    QString Log;
    TCall Load;
};

// A test with a temporary folder and a scratch database of its own.
class CmdLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_MARIADB_IN(FServer);
        FScratch = std::make_unique<testdb::TScratchDatabase>(*FServer);
        testdb::ConfigureConnection(FAdmin, *FServer, FScratch->Name());
        FAdmin.Connect();
    }

    QString Path(const QString &name) const { return FDir.filePath(name); }
    const QString &Database() const { return FScratch->Name(); }
    QStringList Logon() const { return LogonArguments(*FServer, Database(), FServer->password); }
    void Exec(const QString &sql) { FAdmin.ExecSQL(sql); }
    QStringList Rows(const QString &sql) { return testdb::QueryRows(FAdmin, sql); }

    // A session of the workbook's sheet "Data" into `table` through `method`, with the columns and
    // fields as the field map saves them; one_by_one gets its binary field, the SQL file its file.
    // Batch update and upsert use the key "id".
    QString CellSession(const QString &workbook, const QString &table, TWriteMethod method, const QString &columns,
                        const QString &fields, int errorsToAllow = 0)
    {
        const bool oneByOne = method == TWriteMethod::OneByOne;
        const int loadType = method == TWriteMethod::BatchUpdate ? 2 : method == TWriteMethod::BatchUpsert ? 3 : 0;
        const QString session = Path(table + QStringLiteral(".xlf"));
        WriteText(session, SessionText({QStringLiteral("ConvertType=ExcelToTable"), QStringLiteral("SourceType=Excel"),
                                        QStringLiteral("DestType=Table"), QStringLiteral("SourceFile=") + workbook,
                                        QStringLiteral("Columns=") + columns + (oneByOne ? QStringLiteral("|1") : QString()),
                                        QStringLiteral("MapColumns=1"), QStringLiteral("Sheet=Data"), QStringLiteral("Header=-1"),
                                        QStringLiteral("DestSchema=") + Database(), QStringLiteral("DestTable=") + table,
                                        QStringLiteral("LoadType=%1").arg(loadType), QStringLiteral("UpdateKey=id"),
                                        QStringLiteral("DestFields=") + fields + (oneByOne ? QStringLiteral("|b*blob**") : QString()),
                                        QStringLiteral("SaveToSqlFile=") +
                                            (method == TWriteMethod::SqlFile ? Path(QStringLiteral("rows.sql")) : QString()),
                                        QStringLiteral("ErrorsToAllow=%1").arg(errorsToAllow)}));
        return session;
    }

    // Runs the session under the locale with the run log "run.log"; for the SQL file, then loads the
    // file it wrote, also when some rows were refused.
    TSessionRun RunSession(const QString &session, const QString &locale, TWriteMethod method)
    {
        const QProcessEnvironment environment = LocaleEnvironment(locale);
        const QString log = Path(QStringLiteral("run.log"));
        const QString sqlFile = Path(QStringLiteral("rows.sql"));
        QFile::remove(log);
        QFile::remove(sqlFile);
        TSessionRun run;
        run.Session = StartProgram(Logon() << QStringLiteral("session=") + session << QStringLiteral("logfile=") + log, environment);
        run.Log = ReadText(log);
        if (method == TWriteMethod::SqlFile && QFile::exists(sqlFile))
            run.Load = StartProgram(Logon() << QStringLiteral("sql=") + sqlFile, environment);
        return run;
    }

    // Runs the session under the locale (and for the SQL file the file it wrote); the output on failure.
    QString Run(const QString &session, const QString &locale, TWriteMethod method)
    {
        const TSessionRun run = RunSession(session, locale, method);
        if (run.Session.ExitCode != 0)
            return run.Session.Err + run.Log;
        if (method == TWriteMethod::SqlFile && run.Load.ExitCode != 0)
            return run.Load.Err + run.Log;
        return QString();
    }

    std::optional<testenv::MariaDbServer> FServer;
    std::unique_ptr<testdb::TScratchDatabase> FScratch;
    TUniConnection FAdmin;
    QTemporaryDir FDir;
};

}  // namespace cmdlinetest
