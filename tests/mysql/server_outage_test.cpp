// A server that goes away in the middle of a saved session's run, on a MariaDB server of the
// test's own: the run ends within a minute with one message that names the server, the run log
// stays small, and every row of the workbook is stored, in the bad-rows file, or named as not read.
#include "CmdLineFixtures.h"
#include "WriterFixtures.h"

#include "frame/IConvertSession.h"
#include "frame/UConvertMiscOptions.h"
#include "frame/UConvertSession.h"
#include "frame/UConvertStatus.h"
#include "frame/UConvertTypeOptions.h"
#include "frame/UDestSetOptions.h"
#include "frame/UFenmarqSessionObjectFactory.h"
#include "frame/ULogConvertOutputer.h"
#include "frame/USessionExecutor.h"
#include "frame/USourceSetOptions.h"
#include "frame/UTaskSession.h"
#include "frame/base/URttiUtil.h"
#include "mysql/UDestSchemaOptions.h"
#include "mysql/UDestTableOptions.h"
#include "mysql/UTableDestOptions.h"
#include "spreadsheet/UExcelSourceOptions.h"
#include "spreadsheet/USpreadsheetClasses.h"
#include "support/ThrowawayMariaDb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

using namespace writertest;

namespace {

constexpr int kWorkbookRows = 20000;

// The run log of a command-line run; stops the server once `stopAfter` rows have passed.
class TStoppingOutputer : public TLogConvertOutputer {
public:
    TStoppingOutputer(testenv::TThrowawayMariaDb &server, int stopAfter) : FServer(server), FStopAfter(stopAfter) {}

    void OutputProgress() override
    {
        if (Stopped.isValid() || GetStatus()->ConvertedRows < FStopAfter)
            return;
        FServer.Stop();
        Stopped.start();
    }

    QElapsedTimer Stopped;

private:
    testenv::TThrowawayMariaDb &FServer;
    int FStopAfter;
};

// The first column of every data line of the bad-rows file.
QSet<QString> BadIds(const QString &fileName)
{
    QSet<QString> ids;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return ids;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (int i = 1; i < lines.size(); ++i)
        ids.insert(lines[i].section(QLatin1Char(','), 0, 0).remove(QLatin1Char('"')));
    return ids;
}

}  // namespace

class ServerOutageTest : public DestinationTest {
protected:
    // An "Upsert" of the workbook into a table made by `tableDdl`, the server stopped once
    // `stopAfter` rows have passed.
    void RunStoppedServer(const QString &tableDdl, int stopAfter);
};

void ServerOutageTest::RunStoppedServer(const QString &tableDdl, int stopAfter)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl")))
        GTEST_SKIP() << "python3-openpyxl is missing";
    testenv::TThrowawayMariaDb own;
    ASSERT_TRUE(own.Create()) << own.Error().toStdString();
    RegisterSpreadsheetClasses();
    QTemporaryDir dir;
    const QString workbook = dir.filePath(QStringLiteral("rows.xlsx"));
    QProcess python;
    python.start(testenv::systemPython(),
                 {QStringLiteral("-c"), QString::fromLatin1(cmdlinetest::kNumberedRowsScript), workbook, QString::number(kWorkbookRows)});
    ASSERT_TRUE(python.waitForFinished(120000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    TUniConnection admin;
    admin.SetProviderName(QStringLiteral("MySQL"));
    ConfigureConnection(admin, own.Server());
    admin.Connect();
    admin.ExecSQL(tableDdl);

    TFenmarqSessionObjectFactory sessions;
    auto session = sessions.NewSession(TConvertTypeOptions::CreateFromConvertType(QStringLiteral("ExcelToTable")));
    auto *source = dynamic_cast<TExcelSourceOptions *>(session->GetSourceSetOptions()->GetItemOptions());
    ASSERT_NE(source, nullptr);
    source->SetSourceFile(workbook);
    source->SetSheet(QStringLiteral("Data"));
    source->HasHeader = true;
    auto *dest = dynamic_cast<TTableDestOptions *>(session->GetDestSetOptions()->GetItemOptions());
    ASSERT_NE(dest, nullptr);
    dest->SchemaOptions->Schema = own.Server().database;
    dest->TableOptions->TableName = QStringLiteral("outage");
    dest->TableOptions->LoadType = QStringLiteral("Upsert");
    dest->TableOptions->UpdateKey = QStringLiteral("id");
    dest->ParseFieldList(QStringLiteral("id*int**|name*varchar(20)**"));
    session->GetConvertMiscOptions()->ErrorsToAllow = 0;
    const QString sessionFile = dir.filePath(QStringLiteral("outage.xlf"));
    session->SaveToFile(sessionFile);
    session.reset();

    // The run as the command line makes it, against the test's own server.
    TDBObjectFactory runFactory(QStringLiteral("Mysql"));
    TDBConvertObjectFactory runConvertFactory;
    runConvertFactory.SetConnection(runFactory.GetConnection());
    runFactory.GetConnection()->SetProviderName(QStringLiteral("MySQL"));
    ConfigureConnection(*runFactory.GetConnection(), own.Server());
    runFactory.GetConnection()->Connect();
    GDestDBObjectFactory = &runFactory;
    GDestConvertObjectFactory = &runConvertFactory;
    const QString logFile = dir.filePath(QStringLiteral("run.log"));
    TStoppingOutputer outputer(own, stopAfter);
    outputer.SetLogFile(logFile);
    {
        std::unique_ptr<TTaskSession> run = sessions.NewSessionFromFile(sessionFile);
        std::unique_ptr<TSessionExecutor> executor = sessions.NewExecutor(sessionFile);
        executor->SetSession(TRttiUtil::Cast<IConvertSession>(run.get()));
        executor->SetOutputer(&outputer);
        executor->Execute();
    }
    GDestDBObjectFactory = Factory.get();
    GDestConvertObjectFactory = ConvertFactory.get();
    ASSERT_TRUE(outputer.Stopped.isValid()) << "the server was never stopped";
    // The reconnect budget is 30 s; what follows it is a few steps of the run's end.
    EXPECT_LT(outputer.Stopped.elapsed(), 60000);

    QFile log(logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_LT(log.size(), 1024 * 1024);
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_EQ(text.count(QStringLiteral("could not be reached again")), 1) << text.right(4000).toStdString();
    const QString server = QStringLiteral("127.0.0.1:%1").arg(own.Server().port);
    EXPECT_TRUE(text.contains(QStringLiteral("The server ") + server)) << text.right(4000).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Convert Failed")));
    const QRegularExpressionMatch from =
        QRegularExpression(QStringLiteral("not imported from Sheet Data Row (\\d+) on\\.")).match(text);
    ASSERT_TRUE(from.hasMatch()) << text.right(4000).toStdString();
    const int notRead = kWorkbookRows + 2 - from.captured(1).toInt();  // data rows are sheet rows 2 to n + 1

    ASSERT_TRUE(own.Start()) << own.Error().toStdString();
    TUniConnection check;
    check.SetProviderName(QStringLiteral("MySQL"));
    ConfigureConnection(check, own.Server());
    check.Connect();
    const QStringList stored = testdb::QueryRows(check, QStringLiteral("select id from outage"));
    const QSet<QString> bad = BadIds(dir.filePath(QStringLiteral("rows_bad.csv")));
    EXPECT_GT(stored.size(), 0);
    EXPECT_GT(notRead, 0);
    EXPECT_GT(bad.size(), 1) << "the rows of the open transaction are among the bad rows";
    EXPECT_EQ(stored.size() + bad.size() + notRead, kWorkbookRows)
        << stored.size() << " stored, " << bad.size() << " bad, " << notRead << " not read";
    for (const QString &id : stored)
        EXPECT_FALSE(bad.contains(id)) << "stored and in the bad-rows file: " << id.toStdString();
}

// Row by row (an auto-increment column the run does not write keeps the Upsert from batching):
// stopped inside a transaction of 50 rows, so that rows sent but not committed are lost with it.
TEST_F(ServerOutageTest, StoppedServerEndsTheRunWithOneMessageAndEveryRowAccountedFor)
{
    RunStoppedServer(QStringLiteral("create table outage (id int primary key, name varchar(20), serial int "
                                    "auto_increment unique) engine=InnoDB"),
                     3025);
}

// In batches of 5,000 rows: stopped after the first batch was committed, while the second one
// waits for its COMMIT and the third is being filled.
TEST_F(ServerOutageTest, StoppedServerDuringBatchesAccountsForEveryRow)
{
    RunStoppedServer(QStringLiteral("create table outage (id int primary key, name varchar(20)) engine=InnoDB"), 12525);
}
