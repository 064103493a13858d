// A saved session whose column selection names a column past the sheet it reads (the workbook has
// fewer columns than when the session was saved): on every reader path, all sheets or one, .xls
// or .xlsx, writing to the table or to an SQL file, the run ends with a message naming the column
// and the sheet, and never crashes.
#include "CmdLineFixtures.h"

using namespace cmdlinetest;

namespace {

// Sheet "Data" with six columns in use, sheet "More" with three, in argv[1] (.xlsx) and argv[2] (.xls).
const char *kWorkbooksScript = R"(
import sys, openpyxl, xlwt
sheets = [('Data', [['a', 'b', 'c', 'd', 'e', 'f']] + [[i, 'x%d' % i, 1, 2, 3, 4] for i in range(3)]),
          ('More', [['a', 'b', 'c'], [9, 'y', 1]])]
wb = openpyxl.Workbook()
wb.remove(wb.active)
for name, rows in sheets:
    ws = wb.create_sheet(name)
    for row in rows:
        ws.append(row)
wb.save(sys.argv[1])
book = xlwt.Workbook()
for name, rows in sheets:
    ws = book.add_sheet(name)
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            ws.write(r, c, value)
book.save(sys.argv[2])
)";

class SessionColumnsTest : public CmdLineTest {};

TEST_F(SessionColumnsTest, ASelectionPastTheSheetReadIsAMessageNeverACrash)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl")) || !testenv::pythonHasModule(QStringLiteral("xlwt")))
        GTEST_SKIP() << "python3-openpyxl or python3-xlwt is missing";
    const QString xlsx = Path(QStringLiteral("six.xlsx"));
    const QString xls = Path(QStringLiteral("six.xls"));
    ASSERT_EQ(RunPython(kWorkbooksScript, {xlsx, xls}), QString());
    Exec(QStringLiteral("create table c (a varchar(20), g varchar(20))"));

    struct Case {
        QString workbook;
        const char *sheet;
        bool toSqlFile;
        QString message;
    };
    const auto message = [](const char *sheet, const QString &workbook, int columns) {
        return QStringLiteral("Column 7 is selected, but sheet %1 of %2 has %3 columns.").arg(QLatin1String(sheet), workbook).arg(columns);
    };
    const Case cases[] = {
        {xlsx, "ALL", false, message("Data", xlsx, 6)}, {xlsx, "ALL", true, message("Data", xlsx, 6)},
        {xls, "ALL", false, message("Data", xls, 6)},   {xls, "ALL", true, message("Data", xls, 6)},
        {xlsx, "More", false, message("More", xlsx, 3)}, {xlsx, "More", true, message("More", xlsx, 3)},
        {xls, "More", false, message("More", xls, 3)},   {xls, "More", true, message("More", xls, 3)},
    };
    const QString sqlFile = Path(QStringLiteral("out.sql"));
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 sheet %2 %3").arg(c.workbook, QLatin1String(c.sheet), c.toSqlFile ? "to an SQL file" : "to the table").toStdString());
        const QString session = Path(QStringLiteral("columns.xlf"));
        WriteText(session, SessionText({QStringLiteral("ConvertType=ExcelToTable"), QStringLiteral("SourceType=Excel"),
                                        QStringLiteral("DestType=Table"), QStringLiteral("SourceFile=") + c.workbook,
                                        QStringLiteral("Columns=1|7"), QStringLiteral("MapColumns=1"),
                                        QStringLiteral("Sheet=") + QLatin1String(c.sheet), QStringLiteral("Header=-1"),
                                        QStringLiteral("DestSchema=") + Database(), QStringLiteral("DestTable=c"),
                                        QStringLiteral("LoadType=0"), QStringLiteral("DestFields=a*varchar(20)**|g*varchar(20)**"),
                                        QStringLiteral("SaveToSqlFile=") + (c.toSqlFile ? sqlFile : QString()),
                                        QStringLiteral("ErrorsToAllow=0")}));
        const QString log = Path(QStringLiteral("run.log"));
        QFile::remove(log);
        const TCall call = StartProgram(Logon() << QStringLiteral("session=") + session << QStringLiteral("logfile=") + log);
        EXPECT_EQ(call.ExitCode, 1) << call.Err.toStdString();
        EXPECT_TRUE(call.Err.contains(QStringLiteral("Convert Failed"))) << call.Err.toStdString();
        EXPECT_TRUE(call.Err.contains(c.message)) << call.Err.toStdString();
        EXPECT_TRUE(ReadText(log).contains(c.message)) << ReadText(log).toStdString();
    }
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from c")), QStringList{QStringLiteral("0")}) << "nothing stored without its column";
}

}  // namespace
