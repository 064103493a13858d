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

    std::optional<testenv::MariaDbServer> FServer;
    std::unique_ptr<testdb::TScratchDatabase> FScratch;
    TUniConnection FAdmin;
    QTemporaryDir FDir;
};

}  // namespace cmdlinetest
