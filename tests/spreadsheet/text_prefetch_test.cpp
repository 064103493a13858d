// A walk through a sheet's rows reads the display texts that worker threads made ahead; every text
// must be the one read cell by cell on one thread (RONDELO_SINGLE_THREADED_READ=1), in whatever order
// the cells are asked for. The workbook, written by openpyxl, cycles through many number formats and
// edge values (negative zero, 1e15+1, 0.1+0.2, tiny and huge numbers, dates before 1900-03-01, times,
// percent, scientific, conditions, text-formatted numbers), texts, booleans, errors and gaps.
#include "spreadsheet/UNativeExcelObject.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int MixedRows = 1200;

struct TCellAt {
    int Sheet, Row, Col;  // sheet index, row and column 1-based
};
using TOrder = std::function<void(std::vector<TCellAt> &)>;

void Walk(std::vector<TCellAt> &cells, int sheet, int firstRow, int lastRow, int cols)
{
    for (int row = firstRow; row <= lastRow; ++row)
        for (int col = 1; col <= cols; ++col) cells.push_back({sheet, row, col});
}

// The texts of the cells in the order asked; a sheet change between two
// cells selects the sheet as the all-sheets reader does. Opening an unchanged file again keeps its
// cells, so each workbook object parses the file once for all cases.
QStringList Read(TNativeExcelObject &workbook, const QString &path, bool oneThread, const std::vector<TCellAt> &cells,
                 bool reopenHalfway)
{
    if (oneThread) qputenv("RONDELO_SINGLE_THREADED_READ", "1");
    else qunsetenv("RONDELO_SINGLE_THREADED_READ");
    QStringList texts;
    workbook.Open(path);
    int sheet = -1;
    for (size_t i = 0; i < cells.size(); ++i) {
        const TCellAt &cell = cells[i];
        if (reopenHalfway && i == cells.size() / 2) {
            workbook.Open(path);
            sheet = -1;
        }
        if (cell.Sheet != sheet) workbook.SetCurrentSheet(sheet = cell.Sheet);
        texts << workbook.GetCellText(cell.Row, cell.Col);
    }
    qunsetenv("RONDELO_SINGLE_THREADED_READ");
    return texts;
}

TEST(TextPrefetch, WalksReadTheTextsOfAOneThreadRead)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is not installed";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("formats.xlsx"));
    QProcess python;
    python.start(testenv::systemPython(), {testenv::testDataDir() + QStringLiteral("/spreadsheet/xlsx/write_format_rows.py"), path,
                                           QString::number(MixedRows)});
    ASSERT_TRUE(python.waitForFinished(120000) && python.exitCode() == 0) << python.readAllStandardError().toStdString();

    struct Case {
        const char *Name;
        TOrder Order;
        bool ReopenHalfway = false;
    } cases[] = {
        {"every sheet from its first row to its last",
         [](auto &c) {
             Walk(c, 0, 1, MixedRows, 12);
             Walk(c, 1, 1, 5, 12);
             Walk(c, 2, 1, 300, 40);
         }},
        {"a walk that stops and starts again behind and ahead of itself",
         [](auto &c) {
             Walk(c, 0, 1, 700, 12);
             Walk(c, 0, 300, 1000, 12);
             Walk(c, 0, MixedRows - 10, MixedRows, 12);
             Walk(c, 0, 5, 9, 12);
         }},
        {"columns past the sheet's last and rows past its end", [](auto &c) { Walk(c, 0, 1, MixedRows + 5, 15); }},
        {"each row's cells from the last column back",
         [](auto &c) {
             for (int row = 1; row <= MixedRows; ++row)
                 for (int col = 12; col >= 1; --col) c.push_back({0, row, col});
         }},
        {"every cell asked for twice, and each row once more after it",
         [](auto &c) {
             for (int row = 1; row <= MixedRows; ++row) {
                 for (int col = 1; col <= 12; ++col) c.insert(c.end(), 2, TCellAt{0, row, col});
                 Walk(c, 0, row, row, 12);
             }
         }},
        {"two sheets in turn, row by row",
         [](auto &c) {
             for (int row = 1; row <= 300; ++row) {
                 Walk(c, 0, row, row, 12);
                 Walk(c, 2, row, row, 40);
             }
         }},
        {"a sample of a few rows, then the whole sheet",
         [](auto &c) {
             Walk(c, 0, 1, 3, 12);
             Walk(c, 0, 1, MixedRows, 12);
         }},
        {"the file opened again halfway through a walk", [](auto &c) { Walk(c, 0, 1, MixedRows, 12); }, true},
    };
    TNativeExcelObject oneThreadBook, walkedBook;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TCellAt> cells;
        c.Order(cells);
        const QStringList oneThread = Read(oneThreadBook, path, true, cells, c.ReopenHalfway);
        const QStringList walked = Read(walkedBook, path, false, cells, c.ReopenHalfway);
        ASSERT_EQ(walked.size(), oneThread.size());
        for (qsizetype i = 0; i < walked.size(); ++i)
            if (walked[i] != oneThread[i] || walked[i].isNull() != oneThread[i].isNull())
                FAIL() << "sheet " << cells[size_t(i)].Sheet << " row " << cells[size_t(i)].Row << " column " << cells[size_t(i)].Col
                       << ": walked \"" << walked[i].toStdString() << "\", one thread \"" << oneThread[i].toStdString() << '"';
    }
    // The fixture shows what it is meant to: formatted numbers, dates, texts and errors.
    std::vector<TCellAt> firstRows;
    Walk(firstRows, 0, 1, 40, 12);
    const QString texts = Read(oneThreadBook, path, true, firstRows, false).join(u'|');
    for (const char *expected : {"%", "E+", "text ", "shared ", "#N/A", "TRUE", "1900", ":"})
        EXPECT_TRUE(texts.contains(QLatin1String(expected))) << expected;
}

}  // namespace
