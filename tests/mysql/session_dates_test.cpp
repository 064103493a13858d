// "Auto Detect" date formats in a one-workbook session run from the command line: text dates
// written day first, month first, as ISO dates and as date-times load into date and datetime
// columns; a column whose sample fits no layout is named once, before the first row.
#include "CmdLineFixtures.h"

using namespace cmdlinetest;

namespace {

// Text cells only (no spreadsheet dates): argv[2] is a JSON list of rows under the header argv[3].
const char *kTextWorkbookScript = R"(
import sys, json, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Data'
ws.append(json.loads(sys.argv[3]))
for row in json.loads(sys.argv[2]):
    ws.append(row)
wb.save(sys.argv[1])
)";

class SessionDatesTest : public CmdLineTest {
protected:
    // A one-workbook Append session of every column of the workbook's sheet into table.
    QString WriteSession(const QString &workbook, const QString &columns, const QString &names, const QString &table,
                         const QString &fields)
    {
        const QString session = Path(QStringLiteral("dates.xlf"));
        WriteText(session, SessionText({QStringLiteral("ConvertType=ExcelToTable"), QStringLiteral("SourceType=Excel"),
                                        QStringLiteral("DestType=Table"), QStringLiteral("SourceFile=") + workbook,
                                        QStringLiteral("Columns=") + columns, QStringLiteral("SelectedColumnNames=") + names,
                                        QStringLiteral("MapColumns=1"), QStringLiteral("Sheet=Data"), QStringLiteral("Header=-1"),
                                        QStringLiteral("DestSchema=") + Database(), QStringLiteral("DestTable=") + table,
                                        QStringLiteral("LoadType=0"), QStringLiteral("DestFields=") + fields,
                                        QStringLiteral("ErrorsToAllow=0")}));
        return session;
    }
};

TEST_F(SessionDatesTest, AutoDetectLoadsTextDatesOfEveryLayoutInAOneWorkbookSession)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    // Each column's last value fits one layout only, and detection keeps the last value's layout.
    const QString workbook = Path(QStringLiteral("dates.xlsx"));
    ASSERT_EQ(RunPython(kTextWorkbookScript,
                        {workbook,
                         QStringLiteral(R"([[1, "05/01/2024", "01/05/2024", "2024-01-05", "05/01/2024 08:30:00", "x"],
                                            [2, "31/12/2024", "12/31/2024", "2024-12-31", "31/12/2024 13:45:10", "y"]])"),
                         QStringLiteral(R"(["id", "day_first", "month_first", "iso", "stamp", "skipped"])")}),
              QString());
    Exec(QStringLiteral("create table d (id int primary key, day_first date, month_first date, iso date, stamp datetime)"));
    // The fifth column is not selected: detection must read each field's own column.
    const QString session = WriteSession(
        workbook, QStringLiteral("1|2|3|4|5"), QStringLiteral("id|day_first|month_first|iso|stamp"), QStringLiteral("d"),
        QStringLiteral("id*int**|day_first*date*auto detect*|month_first*date*auto detect*|iso*date*auto detect*|"
                       "stamp*datetime*auto detect*"));
    const TCall call = StartProgram(Logon() << QStringLiteral("session=") + session << QStringLiteral("logfile=") + Path(QStringLiteral("run.log")));
    EXPECT_EQ(call.ExitCode, 0) << call.Err.toStdString() << ReadText(Path(QStringLiteral("run.log"))).toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select * from d order by id")),
              (QStringList{QStringLiteral("1|2024-01-05|2024-01-05|2024-01-05|2024-01-05 08:30:00"),
                           QStringLiteral("2|2024-12-31|2024-12-31|2024-12-31|2024-12-31 13:45:10")}));
    EXPECT_FALSE(call.Err.contains(QStringLiteral("Auto Detect found no date format"))) << call.Err.toStdString();
}

TEST_F(SessionDatesTest, AFieldNoLayoutFitsIsNamedOnceBeforeTheFirstRow)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    const QString workbook = Path(QStringLiteral("words.xlsx"));
    ASSERT_EQ(RunPython(kTextWorkbookScript, {workbook, QStringLiteral(R"([[1, "soon", "2024-01-05"], [2, "later", "2024-01-06"],
                                                                         [3, "never", "2024-01-07"]])"),
                                              QStringLiteral(R"(["id", "due", "made"])")}),
              QString());
    Exec(QStringLiteral("create table w (id int primary key, due date, made date)"));
    const QString session = WriteSession(workbook, QStringLiteral("1|2|3"), QStringLiteral("id|due|made"), QStringLiteral("w"),
                                         QStringLiteral("id*int**|due*date*auto detect*|made*date*auto detect*"));
    const QString log = Path(QStringLiteral("run.log"));
    const TCall call = StartProgram(Logon() << QStringLiteral("session=") + session << QStringLiteral("logfile=") + log);
    EXPECT_EQ(call.ExitCode, 2) << call.Err.toStdString();

    const QString warning = QStringLiteral("Auto Detect found no date format for field due in the sample values \"soon\", \"later\".");
    const QString text = ReadText(log);
    EXPECT_EQ(text.count(warning), 1) << text.toStdString();
    const qsizetype firstRowFailure = text.indexOf(QStringLiteral("On record index"));
    EXPECT_GE(firstRowFailure, 0) << text.toStdString();
    EXPECT_LT(text.indexOf(warning), firstRowFailure) << "the warning comes before the first row";
    EXPECT_EQ(call.Err.count(warning), 1) << call.Err.toStdString();
    // Every row was tried and refused by the server; each is kept in the bad-rows file.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from w")), QStringList{QStringLiteral("0")});
    const QString bad = ReadText(Path(QStringLiteral("words_bad.csv")));
    for (const char *value : {"soon", "later", "never"}) EXPECT_TRUE(bad.contains(QLatin1String(value))) << bad.toStdString();
}

}  // namespace
