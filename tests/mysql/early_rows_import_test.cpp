// A big workbook imported from the command line into the test server: the table, the counts and
// messages on standard error and the bad-rows file are the same whether the record loop starts on
// the sheet's first rows while the rest is still parsed or the whole sheet is read first
// (RONDELO_WHOLE_SHEET_READ=1). A sheet cut short keeps, read early, the rows before the cut as the
// sound sheet stores them, and ends with the error the whole-sheet read gives before any row.
#include "CmdLineFixtures.h"
#include "spreadsheet/xlsx/XlsxPackage.h"

using namespace cmdlinetest;

namespace {

constexpr int SheetRows = 6000;

// Title row, then id, a shared text, an inline text (too long for its column every 700th row, so the
// server refuses that row), a number with decimals, a date, a formula; rows 3001 and 3002 are
// missing, row 3003 holds one cell.
std::string SheetRow(int r)
{
    if (r == 1) return xlsxtest::OrdersTitleRow();
    if (r == 3001 || r == 3002) return "";
    const std::string n = std::to_string(r);
    if (r == 3003) return "<row r=\"3003\"><c r=\"A3003\"><v>3003</v></c></row>";
    return xlsxtest::OrdersRow(r, r % 700 == 0 ? std::string(80, 'x') : "note " + n + " with words to make the part big enough");
}

struct TRun {
    int ExitCode = -1;
    QStringList Said;  // the lines of standard error about rows and errors
    QStringList Table;
    QString BadRows;
};

// A run that read the sheet early said, stored and refused what the whole-sheet run did.
void ExpectAlike(const TRun &early, const TRun &whole)
{
    EXPECT_EQ(early.ExitCode, whole.ExitCode);
    EXPECT_EQ(early.Said, whole.Said);
    EXPECT_EQ(early.Table, whole.Table);
    EXPECT_EQ(early.BadRows, whole.BadRows);
}

class EarlyRowsImportTest : public CmdLineTest {
protected:
    TRun Import(const QString &workbook, bool wholeSheet)
    {
        Exec(QStringLiteral("drop table if exists t"));
        Exec(QStringLiteral("create table t (id int primary key, kind varchar(10), note varchar(60), amount decimal(10,2), "
                            "day varchar(20), twice int)"));
        const QString session = Path(QStringLiteral("run.xlf"));
        WriteText(session, SessionText({QStringLiteral("ConvertType=ExcelToTable"), QStringLiteral("SourceType=Excel"),
                                        QStringLiteral("DestType=Table"), QStringLiteral("SourceFile=") + workbook,
                                        QStringLiteral("Sheet=Sheet1"), QStringLiteral("Header=-1"),
                                        QStringLiteral("DestSchema=") + Database(), QStringLiteral("DestTable=t"),
                                        QStringLiteral("LoadType=0"),
                                        QStringLiteral("DestFields=id*int**|kind*varchar(10)**|note*varchar(60)**|"
                                                       "amount*decimal(10,2)**|day*varchar(20)**|twice*int**"),
                                        QStringLiteral("ErrorsToAllow=0")}));
        const QString badRows = Path(QStringLiteral("orders_bad.csv"));
        QFile::remove(badRows);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("RONDELO_SINGLE_THREADED_READ"));
        if (wholeSheet) environment.insert(QStringLiteral("RONDELO_WHOLE_SHEET_READ"), QStringLiteral("1"));
        else environment.remove(QStringLiteral("RONDELO_WHOLE_SHEET_READ"));
        const TCall call = StartProgram(Logon() << QStringLiteral("session=") + session, environment);
        TRun run;
        run.ExitCode = call.ExitCode;
        for (const QString &line : call.Err.split(u'\n'))
            if (line.contains(QStringLiteral("records")) || line.contains(QStringLiteral("Stored ")) ||
                line.contains(QStringLiteral("can not convert")) || line.contains(QStringLiteral("Can not read file")) ||
                line.contains(QStringLiteral("Total Convert")))
                run.Said << line.section(QStringLiteral("Elapsed"), 0, 0).trimmed();
        run.Table = Rows(QStringLiteral("select concat_ws('|', id, kind, note, amount, day, twice) from t order by id"));
        run.BadRows = ReadText(badRows);
        return run;
    }
};

TEST_F(EarlyRowsImportTest, ABigSheetImportsAlikeReadEarlyOrWhole)
{
    std::string rows;
    for (int r = 1; r <= SheetRows; ++r) rows += SheetRow(r);
    const std::string sound = xlsxtest::Worksheet(rows, "<dimension ref=\"A1:F" + std::to_string(SheetRows) + "\"/>");
    ASSERT_GE(sound.size(), std::size_t(1) << 20) << "the sheet must be big enough to be parsed on a worker";
    const QString workbook = Path(QStringLiteral("orders.xlsx"));

    ASSERT_TRUE(xlsxtest::WriteOrdersWorkbook(workbook, sound));
    const TRun whole = Import(workbook, true);
    EXPECT_EQ(whole.ExitCode, 2);  // rows were refused
    EXPECT_GT(whole.Table.size(), SheetRows / 2);
    EXPECT_TRUE(whole.BadRows.contains(QString(80, u'x')));
    const TRun early = Import(workbook, false);
    ExpectAlike(early, whole);

    // Cut in the middle of a row past the rows the area is checked on.
    ASSERT_TRUE(xlsxtest::WriteOrdersWorkbook(workbook, sound.substr(0, sound.size() * 2 / 3)));
    const TRun cutWhole = Import(workbook, true);
    EXPECT_TRUE(cutWhole.Table.isEmpty());
    const TRun cutEarly = Import(workbook, false);
    EXPECT_EQ(cutEarly.ExitCode, cutWhole.ExitCode);
    ASSERT_FALSE(cutWhole.Said.filter(QStringLiteral("Can not read file")).isEmpty()) << cutWhole.Said.join(u'\n').toStdString();
    // The same message; read whole, the file fails before the run begins, read early, the item fails
    // after its rows before the cut were stored, and the writer's count of them follows.
    auto failure = [](const TRun &run) {
        const QString line = run.Said.filter(QStringLiteral("Can not read file")).value(0);
        return line.mid(line.indexOf(QStringLiteral("Can not read file"))).toStdString();
    };
    EXPECT_EQ(failure(cutEarly), failure(cutWhole));
    EXPECT_FALSE(cutEarly.Said.filter(QStringLiteral("Stored %1, ").arg(cutEarly.Table.size())).isEmpty())
        << cutEarly.Said.join(u'\n').toStdString();
    // The run's total counts the rows the failed item stored, as the writer's count does.
    EXPECT_TRUE(cutEarly.Said.contains(QStringLiteral("Total Convert Records: %1").arg(cutEarly.Table.size())))
        << cutEarly.Said.join(u'\n').toStdString();
    EXPECT_GT(cutEarly.Table.size(), 1000);
    EXPECT_EQ(cutEarly.Table, whole.Table.mid(0, cutEarly.Table.size()));
    EXPECT_TRUE(whole.BadRows.startsWith(cutEarly.BadRows));
}

// A sheet as a streaming writer leaves it, without the area it fills (openpyxl's write-only mode): its
// size is measured by a scan ahead of the parse, and the import is the same read early or whole.
TEST_F(EarlyRowsImportTest, AStreamingWritersSheetWithoutAnAreaImportsAlikeReadEarlyOrWhole)
{
    const QString workbook = Path(QStringLiteral("orders.xlsx"));  // its bad rows go to orders_bad.csv
    ASSERT_EQ(RunPython(R"(
import sys, datetime, zipfile, openpyxl
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet('Sheet1')
ws.append(['Id', 'Kind', 'Note', 'Amount', 'Day', 'Twice'])
for r in range(2, 6001):
    note = 'x' * 80 if r % 700 == 0 else 'note %d with words to make the part big enough' % r
    ws.append([r, ('retail', 'trade')[r % 2], note, r + 0.25, datetime.date(2009, 7, 1) + datetime.timedelta(days=r), r * 2])
wb.save(sys.argv[1])
part = zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml')
# big enough to be parsed on a worker, and without a declared area
if len(part) < (1 << 20) or b'<dimension' in part: sys.exit('unexpected sheet part')
)",
                        {workbook}),
              QString());
    const TRun whole = Import(workbook, true);
    EXPECT_EQ(whole.ExitCode, 2);  // rows were refused
    EXPECT_EQ(whole.Table.size(), 5999 - 8);
    EXPECT_TRUE(whole.BadRows.contains(QString(80, u'x')));
    const TRun early = Import(workbook, false);
    ExpectAlike(early, whole);
}

}  // namespace
