// A saved session imports a workbook into MariaDB from the command line: the workbook is written
// by openpyxl at test time, the session is built and saved as the wizard would, read back equal,
// and run by the command-line processor with its logon from the session file.
#include "WriterFixtures.h"

#include "frame/UConvertSession.h"
#include "frame/UConvertTypeOptions.h"
#include "frame/UConvertMiscOptions.h"
#include "frame/UDestSetOptions.h"
#include "frame/UFenmarqSessionObjectFactory.h"
#include "frame/USourceSetOptions.h"
#include "mysql/UMysqlAppServices.h"
#include "mysql/UMysqlDBLogonOption.h"
#include "mysql/UDestSchemaOptions.h"
#include "mysql/UDestTableOptions.h"
#include "mysql/UTableDestOptions.h"
#include "spreadsheet/UExcelSourceOptions.h"
#include "spreadsheet/USpreadsheetClasses.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace writertest;

namespace {

// 60 data rows under a header: integers, decimals, dates, an empty cell, and in row 31 a name too
// long for its column.
const char *kWorkbookScript = R"(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Data'
ws.append(['id', 'name', 'amount', 'day'])
for i in range(1, 61):
    name = 'n%d' % i if i != 30 else 'x' * 40
    amount = None if i == 7 else i * 1.25
    ws.append([i, name, amount, datetime.date(2024, 1, 1) + datetime.timedelta(days=i)])
    ws.cell(row=i + 1, column=4).number_format = 'yyyy-mm-dd'
wb.save(sys.argv[1])
)";

// Splits on CRLF and drops empty parts. A file that cannot be opened gives an empty list, so a run
// that wrote no log shows up as a failed expectation on its text.
QStringList LogLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

}  // namespace

class SessionImportTest : public DestinationTest {};

TEST_F(SessionImportTest, SavedSessionLoadsAWorkbookFromTheCommandLine)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl")))
        GTEST_SKIP() << "python3-openpyxl is missing";
    RegisterSpreadsheetClasses();
    QTemporaryDir dir;
    const QString workbook = dir.filePath(QStringLiteral("rows.xlsx"));
    QProcess python;
    // With -c the script itself takes argv[0], so the workbook path arrives as sys.argv[1], where
    // the script saves.
    python.start(testenv::systemPython(), {QStringLiteral("-c"), QString::fromLatin1(kWorkbookScript), workbook});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    // The name column holds 20 characters, so the 40 x's of id 30 cannot fit. The amount column
    // allows null for the empty cell of id 7.
    const QString table = CreateTable(QStringLiteral("import"),
                                      QStringLiteral("(id int primary key, name varchar(20) not null, amount "
                                                     "decimal(10,2), day date) engine=InnoDB"));
    // Id 999 lies outside the workbook's 1 to 60, so if it is gone afterwards, the load type
    // cleared it and no imported row overwrote it.
    Exec(QStringLiteral("insert into `%1` values (999, 'replaced away', 0, null)").arg(table));

    // The session as the wizard leaves it.
    TFenmarqSessionObjectFactory sessions;
    auto session = sessions.NewSession(TConvertTypeOptions::CreateFromConvertType(QStringLiteral("ExcelToTable")));
    // The cast gives null if the convert type produced options of another class; the assertion
    // then ends the test before they are used.
    auto *source = dynamic_cast<TExcelSourceOptions *>(session->GetSourceSetOptions()->GetItemOptions());
    ASSERT_NE(source, nullptr);
    source->SetSourceFile(workbook);
    source->SetSheet(QStringLiteral("Data"));
    source->HasHeader = true;
    auto *dest = dynamic_cast<TTableDestOptions *>(session->GetDestSetOptions()->GetItemOptions());
    ASSERT_NE(dest, nullptr);
    dest->SchemaOptions->Schema = Server->database;
    dest->TableOptions->TableName = table;
    dest->TableOptions->LoadType = QStringLiteral("Replace");
    // Entries are separated by | and their parts by *: name, type, then for day the date format.
    // They stand in the order of the workbook's columns.
    dest->ParseFieldList(QStringLiteral("id*int**|name*varchar(20)**|amount*decimal(10,2)**|day*date*yyyy-mm-dd*"));
    // Zero does not end the run at the first bad row: id 30 is refused, yet ids 31 to 60 are still
    // expected in the table.
    session->GetConvertMiscOptions()->ErrorsToAllow = 0;
    const QString sessionFile = dir.filePath(QStringLiteral("import.xlf"));
    session->SaveToFile(sessionFile);
    TMysqlDBLogonOption logon;
    logon.Server = Server->host;
    logon.Port = QString::number(Server->port);
    logon.Username = Server->user;
    logon.Password = Server->password;
    logon.Database = Server->database;
    // The logon goes into the session file itself, because the run's arguments name only the
    // session and the log file.
    logon.SaveIni(sessionFile, QStringLiteral("TargetDB"));

    // Read back after the logon was added, so the comparison also shows that the extra group
    // leaves the session's own settings unchanged.
    auto reloaded = sessions.NewConvertSessionFromFile(sessionFile);
    EXPECT_TRUE(reloaded->IsEqual(*session)) << "the saved session reads back as it was";
    // Both sessions go before the factories are swapped, and the run can take its settings only
    // from the saved file.
    reloaded.reset();
    session.reset();

    // The command-line run, with the factories the application object would publish.
    GDestDBObjectFactory = nullptr;
    GDestConvertObjectFactory = nullptr;
    TDBObjectFactory runFactory(QStringLiteral("Mysql"));
    TDBConvertObjectFactory runConvertFactory;
    // Both factories work on one connection. runFactory is declared first and so outlives the
    // convert factory that uses its connection.
    runConvertFactory.SetConnection(runFactory.GetConnection());
    GDestDBObjectFactory = &runFactory;
    GDestConvertObjectFactory = &runConvertFactory;
    const QString logFile = dir.filePath(QStringLiteral("run.log"));
    TDBCmdLineContext context;
    context.Arguments = {QStringLiteral("session=") + sessionFile, QStringLiteral("logfile=") + logFile};
    context.DestDBObjectFactory = &runFactory;
    context.DestConvertObjectFactory = &runConvertFactory;
    context.SessionObjectFactory = &sessions;
    TMysqlAppServices().RunCommandLine(context);
    // The globals point at locals of this test until here, so the fixture's factories must be put
    // back before those locals are destroyed. No assertion that returns early may stand between
    // the swap and this line.
    GDestDBObjectFactory = Factory.get();
    GDestConvertObjectFactory = ConvertFactory.get();

    // 60 workbook rows less the refused id 30 leave 59; the log is printed if the count differs.
    EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1`").arg(table)), QStringLiteral("59"))
        << LogLines(logFile).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1` where id in (30, 999)").arg(table)), QStringLiteral("0"));
    EXPECT_EQ(Single(QStringLiteral("select * from `%1` where id = 7").arg(table)), QStringLiteral("7|n7|NULL|2024-01-08"));
    // 60 * 1.25 is 75.00, and 60 days after 2024-01-01 is March 1, since 2024 has a February 29.
    EXPECT_EQ(Single(QStringLiteral("select * from `%1` where id = 60").arg(table)), QStringLiteral("60|n60|75.00|2024-03-01"));
    // The refused row is reported with the bad-rows file that keeps it.
    const QStringList log = LogLines(logFile);
    EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(QStringLiteral("Please see the Bad File: ")))
        << log.join(QLatin1Char('\n')).toStdString();
}
