// "Auto Detect" date formats in a one-workbook session run from the command line: text dates
// written day first, month first, as ISO dates and as date-times load into date and datetime
// columns; the layout fits the whole sample; a column whose sample fits no layout, or not wholly,
// is named once, before the first row; date cells, which go by their value, take no part.
#include "CmdLineFixtures.h"

using namespace cmdlinetest;

namespace {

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
    // Each column's sample fits one reading only.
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

struct TextDateCase {
    const char *what;
    const char *rows;      // JSON: [[id, text], ...]
    QStringList stored;    // id|date, by id
    const char *logText;   // in the run log; nullptr: none of the lines below
    bool onStandardError;  // the log text is a warning, also on standard error
    int exitCode;
};

// The layout is the first that the whole sample fits: a day-first value decides for the others,
// two-digit years are read last, and what the sample leaves open is said once, before the rows,
// after the path of the workbook.
TEST_F(SessionDatesTest, AutoDetectFitsTheWholeSample)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    const QString undecided = QStringLiteral("the sample did not decide");
    const TextDateCase cases[] = {
        {"day first proven while the last value is ambiguous",
         R"([[1, "31/12/2024"], [2, "01/02/2024"], [3, "15/07/2023"], [4, "28/02/2025"], [5, "03/04/2020"]])",
         {"1|2024-12-31", "2|2024-02-01", "3|2023-07-15", "4|2025-02-28", "5|2020-04-03"}, nullptr, false, 0},
        {"every value ambiguous", R"([[1, "01/02/2024"], [2, "03/04/2020"]])", {"1|2024-01-02", "2|2020-03-04"},
         "Auto Detect took the date format %m/%d/%Y (mm/dd/yyyy) for field d; its sample values fit other date formats "
         "as well, so the sample did not decide.",
         false, 0},
        {"dotted two-digit years", R"([[1, "31.12.24"], [2, "05.03.24"]])", {"1|2024-12-31", "2|2024-03-05"},
         "Auto Detect took the date format %d.%m.%y (dd.mm.yy) for field d; its sample values fit other date formats "
         "as well, so the sample did not decide.",
         false, 0},
        {"one value of another layout", R"([[1, "31/12/2024"], [2, "15/07/2023"], [3, "2024-03-04"]])",
         {"1|2024-12-31", "2|2023-07-15"},
         "Auto Detect took the date format %d/%m/%Y (dd/mm/yyyy) for field d, which most of its sample values fit; "
         "the sample values \"2024-03-04\" do not fit it.",
         true, 2},
    };
    int n = 0;
    for (const TextDateCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = QStringLiteral("t%1").arg(++n);
        const QString workbook = Path(table + QStringLiteral(".xlsx"));
        ASSERT_EQ(RunPython(kTextWorkbookScript, {workbook, QString::fromUtf8(c.rows), QStringLiteral(R"(["id", "d"])")}), QString());
        Exec(QStringLiteral("create table %1 (id int primary key, d date)").arg(table));
        const QString session = WriteSession(workbook, QStringLiteral("1|2"), QStringLiteral("id|d"), table,
                                             QStringLiteral("id*int**|d*date*auto detect*"));
        const QString log = Path(table + QStringLiteral(".log"));
        const TCall call = StartProgram(Logon() << QStringLiteral("session=") + session << QStringLiteral("logfile=") + log);
        const QString text = ReadText(log);
        EXPECT_EQ(call.ExitCode, c.exitCode) << call.Err.toStdString() << text.toStdString();
        EXPECT_EQ(Rows(QStringLiteral("select id, d from %1 order by id").arg(table)), c.stored);
        if (!c.logText) {
            EXPECT_FALSE(text.contains(QStringLiteral("Auto Detect"))) << text.toStdString();
            EXPECT_FALSE(call.Err.contains(QStringLiteral("Auto Detect"))) << call.Err.toStdString();
            continue;
        }
        // Begins with the workbook whose sample it speaks of.
        const QString line = workbook + QStringLiteral(": ") + QString::fromUtf8(c.logText);
        EXPECT_EQ(text.count(line), 1) << text.toStdString();
        EXPECT_EQ(call.Err.count(line), c.onStandardError ? 1 : 0) << call.Err.toStdString();
        EXPECT_LT(text.indexOf(line), text.indexOf(QStringLiteral("records"))) << "said before the rows";
        EXPECT_EQ(line.contains(undecided), !c.onStandardError);
    }
}

// Rows [id, value]: a value "cell:YYYY-MM-DD" is a date cell shown as mm/dd/yyyy, any other a text.
const char *const kDateCellsAndTextsScript = R"(
import sys, json, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Data'
ws.append(['id', 'd'])
for ident, value in json.loads(sys.argv[2]):
    if value.startswith('cell:'):
        ws.append([ident, datetime.date.fromisoformat(value[5:])])
        ws.cell(row=ws.max_row, column=2).number_format = 'mm/dd/yyyy'
    else:
        ws.append([ident, value])
wb.save(sys.argv[1])
)";

struct DateCellSampleCase {
    const char *what;
    const char *rows;    // JSON: [[id, value], ...], see kDateCellsAndTextsScript
    QStringList stored;  // id|date, by id
};

// A date cell goes into a date field by its value, so its display text must neither choose the
// layout of the text cells beside it nor be named as a value that does not fit.
TEST_F(SessionDatesTest, DateCellsTakeNoPartInAutoDetect)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    const DateCellSampleCase cases[] = {
        {"date cells shown month first beside day-first texts",
         R"([[1, "cell:2024-03-04"], [2, "cell:2024-12-25"], [3, "31/12/2024"], [4, "01/02/2024"]])",
         {"1|2024-03-04", "2|2024-12-25", "3|2024-12-31", "4|2024-02-01"}},
        {"date cells only", R"([[1, "cell:2024-03-04"], [2, "cell:2024-01-02"]])", {"1|2024-03-04", "2|2024-01-02"}},
    };
    int n = 0;
    for (const DateCellSampleCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = QStringLiteral("c%1").arg(++n);
        const QString workbook = Path(table + QStringLiteral(".xlsx"));
        ASSERT_EQ(RunPython(kDateCellsAndTextsScript, {workbook, QString::fromUtf8(c.rows)}), QString());
        Exec(QStringLiteral("create table %1 (id int primary key, d date)").arg(table));
        const QString session = WriteSession(workbook, QStringLiteral("1|2"), QStringLiteral("id|d"), table,
                                             QStringLiteral("id*int**|d*date*auto detect*"));
        const QString log = Path(table + QStringLiteral(".log"));
        const TCall call = StartProgram(Logon() << QStringLiteral("session=") + session << QStringLiteral("logfile=") + log);
        const QString text = ReadText(log);
        EXPECT_EQ(call.ExitCode, 0) << call.Err.toStdString() << text.toStdString();
        EXPECT_EQ(Rows(QStringLiteral("select id, d from %1 order by id").arg(table)), c.stored);
        // Neither a warning nor the note that the sample did not decide.
        EXPECT_FALSE(text.contains(QStringLiteral("Auto Detect"))) << text.toStdString();
        EXPECT_FALSE(call.Err.contains(QStringLiteral("Auto Detect"))) << call.Err.toStdString();
    }
}

}  // namespace
