// A big workbook imported through the record loop gives the same result whether its sheet is parsed
// on a worker thread or on the reading thread alone (RONDELO_SINGLE_THREADED_READ=1): the rows the
// writer receives, the counts, the error that ends the item and the bad-rows file, for a sound sheet
// with rows the writer refuses and for sheets damaged part-way.
#include "frame/LoopFixtures.h"
#include "spreadsheet/xlsx/XlsxPackage.h"

#include "frame/UGridDataConverter.h"
#include "frame/UIterativeConverter.h"
#include "spreadsheet/UAdaptiveExcelReader.h"
#include "spreadsheet/UNativeExcelObject.h"
#include "spreadsheet/cells/XLSBook.h"
#include "spreadsheet/cells/XLSCellTypes.h"
#include "spreadsheet/xlsx/XLSReadXLSX.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace loopfixtures;

namespace {

constexpr int Rows = 8000;

// Title row, then id, a shared text, an inline text, a number with decimals, a date and a formula;
// every 500th row carries a value the writer refuses.
std::string SheetRow(int r)
{
    if (r == 1) return xlsxtest::OrdersTitleRow();
    const std::string n = std::to_string(r);
    const std::string first = r % 500 == 0 ? "<c r=\"A" + n + "\" t=\"inlineStr\"><is><t>!write</t></is></c>" : "";
    return xlsxtest::OrdersRow(r, "note number " + n + " with some words to make the part big", first);
}

std::string SheetRows(int first, int last)
{
    std::string rows;
    for (int r = first; r <= last; ++r) rows += SheetRow(r);
    return rows;
}

struct TImport {
    QString Error;
    QList<QStringList> Stored;
    int Converted = 0, Failed = 0;
    QByteArray BadRows;
};

// How the sheet is read: on one thread, parsed on a worker but stored whole before the first row is
// handed on, or with its first rows handed on while the rest is parsed.
enum TReadMode { rmOneThread, rmWholeSheet, rmEarlyRows };

TImport Import(const QString &path, TReadMode mode, int errorsToAllow = 0)
{
    qunsetenv("RONDELO_SINGLE_THREADED_READ");
    qunsetenv("RONDELO_WHOLE_SHEET_READ");
    if (mode == rmOneThread) qputenv("RONDELO_SINGLE_THREADED_READ", "1");
    if (mode == rmWholeSheet) qputenv("RONDELO_WHOLE_SHEET_READ", "1");
    TImport out;
    TAdaptiveExcelReader reader;
    reader.SetFileName(path);
    reader.SetHasHeader(true);
    TMemoryWriter writer({QStringLiteral("id"), QStringLiteral("kind"), QStringLiteral("note"), QStringLiteral("amount"),
                          QStringLiteral("day"), QStringLiteral("twice")});
    TMemoryItem item;
    item.ErrorsToAllow = errorsToAllow;
    item.Reader = &reader;
    item.Writer = &writer;
    TGridDataConverter converter;
    converter.SetConvertItem(&item);
    try {
        converter.Execute();
    } catch (const std::exception &error) {
        out.Error = ErrorMessageOf(error);
    }
    qunsetenv("RONDELO_SINGLE_THREADED_READ");
    qunsetenv("RONDELO_WHOLE_SHEET_READ");
    out.Stored = writer.Stored;
    out.Converted = converter.GetStatus().ConvertedRows;
    out.Failed = converter.GetStatus().FailedRows;
    QFile bad(reader.GetBadFileName());
    if (bad.open(QIODevice::ReadOnly)) out.BadRows = bad.readAll();
    bad.remove();
    return out;
}

TImport Import(const QString &path, bool oneThread)
{
    return Import(path, oneThread ? rmOneThread : rmEarlyRows);
}

// The rows stored alike; otherwise the counts and the first row that differs.
testing::AssertionResult SameRows(const QList<QStringList> &got, const QList<QStringList> &want)
{
    for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i)
        if (got[i] != want[i])
            return testing::AssertionFailure() << "row " << i << " differs: " << got[i].join(u'|').toStdString() << " against "
                                               << want[i].join(u'|').toStdString();
    if (got.size() != want.size()) return testing::AssertionFailure() << got.size() << " rows against " << want.size();
    return testing::AssertionSuccess();
}

// An import read early gives what the whole-sheet read gives: error, rows, counts and bad rows.
void ExpectAlike(const TImport &early, const TImport &whole)
{
    EXPECT_EQ(early.Error, whole.Error);
    EXPECT_TRUE(SameRows(early.Stored, whole.Stored));
    EXPECT_EQ(early.Converted, whole.Converted);
    EXPECT_EQ(early.Failed, whole.Failed);
    EXPECT_EQ(early.BadRows, whole.BadRows);
}

std::string Dimension(const std::string &ref) { return "<dimension ref=\"" + ref + "\"/>"; }

TEST(PipelinedRead, AnImportGivesTheSameRowsErrorsAndBadRowsEitherWay)
{
    const std::string whole = xlsxtest::Worksheet(SheetRows(1, Rows));
    ASSERT_GE(whole.size(), TXLSReadXLSX::DefaultPipelineFrom) << "the sheet must be big enough to be pipelined";
    struct Case {
        const char *Name;
        std::string Sheet;
        int Stored;  // rows the writer takes on one thread; -1 when the item fails
    } cases[] = {
        {"sound, with rows the writer refuses", whole, Rows - 1 - Rows / 500},
        {"cut in the middle of a row", whole.substr(0, whole.size() / 2), -1},
        {"a shared string that does not exist at row 5000",
         xlsxtest::Worksheet(SheetRows(1, 4999) + "<row r=\"5000\"><c r=\"A5000\" t=\"s\"><v>7</v></c></row>" + SheetRows(5001, Rows)), -1},
    };
    QTemporaryDir folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        xlsxtest::Package package;
        package.Parts["xl/sharedStrings.xml"] = xlsxtest::SharedStrings("<si><t>retail</t></si><si><t>trade</t></si>");
        package.Parts["xl/worksheets/sheet1.xml"] = c.Sheet;
        const QString path = folder.filePath(QStringLiteral("orders.xlsx"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(package.Build());
        file.close();

        const TImport oneThread = Import(path, true);
        if (c.Stored < 0) {
            EXPECT_TRUE(oneThread.Error.startsWith(QStringLiteral("Can not read file"))) << oneThread.Error.toStdString();
        } else {
            EXPECT_EQ(oneThread.Error, QString());
            EXPECT_EQ(oneThread.Stored.size(), c.Stored);
            EXPECT_EQ(oneThread.Failed, Rows / 500);
            EXPECT_TRUE(oneThread.BadRows.contains("!write"));
        }
        // A sheet that fails part-way is compared read whole here: handed on early, it keeps its rows
        // before the failure (see ASheetFailingAfterItsFirstRowsKeepsThoseRowsAndEndsWithTheSameError).
        const TImport pipelined = Import(path, c.Stored < 0 ? rmWholeSheet : rmEarlyRows);
        EXPECT_EQ(pipelined.Error, oneThread.Error);
        EXPECT_EQ(pipelined.Stored, oneThread.Stored);
        EXPECT_EQ(pipelined.Converted, oneThread.Converted);
        EXPECT_EQ(pipelined.Failed, oneThread.Failed);
        EXPECT_EQ(pipelined.BadRows, oneThread.BadRows);
    }
}

// The record loop starts on the first rows while the sheet is still parsed when the sheet declares
// its area and its first rows bear that area out; every import below gives what reading the whole
// sheet first gives. Areas that do not hold (wider, narrower, longer or shorter than the values) fall
// back to the whole sheet, end where the values do or grow with them.
TEST(PipelinedRead, RowsHandedOnBeforeTheSheetIsDoneGiveWhatTheWholeSheetGives)
{
    const std::string rows = SheetRows(1, Rows);
    const std::string last = std::to_string(Rows);
    struct Case {
        const char *Name;
        std::string Sheet;
    } cases[] = {
        {"the declared area is right", xlsxtest::Worksheet(rows, Dimension("A1:F" + last))},
        {"the declared area has rows past the last value", xlsxtest::Worksheet(rows, Dimension("A1:F" + std::to_string(Rows + 700)))},
        {"the declared area is wider than the values", xlsxtest::Worksheet(rows, Dimension("A1:H" + last))},
        {"the declared area is narrower than the values", xlsxtest::Worksheet(rows, Dimension("A1:D" + last))},
        {"the declared area is one cell", xlsxtest::Worksheet(rows, Dimension("A1"))},
        {"the declared area ends before the last rows", xlsxtest::Worksheet(rows, Dimension("A1:F" + std::to_string(Rows / 2)))},
        {"the declared area ends before rows that follow a gap",
         xlsxtest::Worksheet(SheetRows(1, 3000) + SheetRows(5001, Rows), Dimension("A1:F3000"))},
        {"blank rows, a sparse row and trailing formatted cells",
         xlsxtest::Worksheet(SheetRows(1, 3000) + "<row r=\"3002\"><c r=\"F3002\"><v>7</v></c></row>" + SheetRows(3005, Rows) +
                                 "<row r=\"" + std::to_string(Rows + 2) + "\"><c r=\"A" + std::to_string(Rows + 2) + "\" s=\"2\"/></row>",
                             Dimension("A1:F" + std::to_string(Rows + 2)))},
    };
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("orders.xlsx"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(xlsxtest::WriteOrdersWorkbook(path, c.Sheet));
        const TImport whole = Import(path, rmWholeSheet);
        EXPECT_EQ(whole.Error, QString());
        EXPECT_GT(whole.Stored.size(), Rows / 2);
        const TImport early = Import(path, rmEarlyRows);
        ExpectAlike(early, whole);
    }
}

// Rows as a streaming writer leaves them: without their numbers.
std::string UnnumberedRows(int first, int last)
{
    std::string rows;
    for (int r = first; r <= last; ++r) {
        const std::string row = SheetRow(r);
        rows += "<row>" + row.substr(row.find('>') + 1);
    }
    return rows;
}

// Opens the workbook as an import does; true when its sheet is still being parsed once its size is
// known, that is, when its rows are handed on before the parse is done. rows: the size taken.
bool SizedEarly(const QString &path, bool wholeSheet, qint64 &rows, qsizetype &cols)
{
    qunsetenv("RONDELO_SINGLE_THREADED_READ");
    if (wholeSheet) qputenv("RONDELO_WHOLE_SHEET_READ", "1");
    else qunsetenv("RONDELO_WHOLE_SHEET_READ");
    TNativeExcelObject object;
    object.Open(path);
    qunsetenv("RONDELO_WHOLE_SHEET_READ");
    rows = object.TotalRows;
    cols = object.GetFirstRowCells(0).size();
    return object.Book().ReadProgress().Sheet >= 0;
}

// A sheet that declares no area (or just "A1") is sized by a scan of its bytes that runs ahead of
// the parse, and its rows are handed on early when the scan is sure and the first rows bear it out;
// wherever the scan can not be sure, or a value lies past the columns of the first rows, the sheet
// is read whole first. Either way the import gives what reading the whole sheet first gives.
TEST(PipelinedRead, ASheetThatDeclaresNoAreaIsMeasuredAheadAndImportsAlike)
{
    const std::string last = std::to_string(Rows);
    auto withRow = [](int at, const std::string &row) { return SheetRows(1, at - 1) + row + SheetRows(at + 1, Rows); };
    std::string cellsWithoutReferences = SheetRow(3000);
    for (const char *col : {" r=\"A3000\"", " r=\"B3000\"", " r=\"C3000\"", " r=\"D3000\"", " r=\"E3000\"", " r=\"F3000\""})
        cellsWithoutReferences.erase(cellsWithoutReferences.find(col), std::strlen(col));
    struct Case {
        const char *Name;
        std::string Sheet;
        bool Early;
    } cases[] = {
        {"no declared area", xlsxtest::Worksheet(SheetRows(1, Rows)), true},
        {"the declared area is one cell", xlsxtest::Worksheet(SheetRows(1, Rows), Dimension("A1")), true},
        {"rows without their numbers", xlsxtest::Worksheet(UnnumberedRows(1, Rows)), true},
        {"trailing formatted empty cells and rows",
         xlsxtest::Worksheet(withRow(10, "<row r=\"10\"><c r=\"A10\"><v>10</v></c><c r=\"J10\" s=\"2\"/></row>") + "<row r=\"" +
                             std::to_string(Rows + 5) + "\" s=\"2\" customFormat=\"1\"/><row r=\"" + std::to_string(Rows + 6) +
                             "\"><c r=\"A" + std::to_string(Rows + 6) + "\" s=\"2\"/><c r=\"M" + std::to_string(Rows + 6) +
                             "\" s=\"2\"/></row>"),
         true},
        {"cell markup in a comment", xlsxtest::Worksheet(withRow(4000, "<!-- <row r=\"4000\"><c r=\"Z4000\"><v>1</v></c></row> -->")), true},
        {"a value far right in an early row", xlsxtest::Worksheet(withRow(500, "<row r=\"500\"><c r=\"K500\"><v>1</v></c></row>")), true},
        {"a value far right in a late row", xlsxtest::Worksheet(withRow(7000, "<row r=\"7000\"><c r=\"K7000\"><v>1</v></c></row>")), false},
        {"cells without references", xlsxtest::Worksheet(withRow(3000, cellsWithoutReferences)), false},
        {"a cell element with a prefix",
         xlsxtest::Worksheet(withRow(3000, "<row r=\"3000\"><x:c xmlns:x=\"" + xlsxtest::kMainNs + "\" r=\"A3000\"><v>3000</v></x:c></row>")),
         false},
        {"cut in the middle of a row", xlsxtest::Worksheet(SheetRows(1, Rows)).substr(0, 600000), false},
        {"a far value written again as an empty cell",
         xlsxtest::Worksheet(withRow(10, "<row r=\"10\"><c r=\"A10\"><v>10</v></c><c r=\"K10\"><v>1</v></c><c r=\"K10\"/></row>")), false},
        {"a trailing row of an open empty cell",
         xlsxtest::Worksheet(SheetRows(1, Rows) + "<row r=\"" + std::to_string(Rows + 5) + "\"><c r=\"A" + std::to_string(Rows + 5) +
                             "\" s=\"2\"></c></row>"),
         true},
        {"a far empty open cell in an early row", xlsxtest::Worksheet(withRow(500, "<row r=\"500\"><c r=\"A500\"><v>1</v></c><c r=\"K500\" s=\"2\"></c></row>")), true},
        {"a far value written again as an empty cell after a value left of it, under a declared area",
         xlsxtest::Worksheet(withRow(10, "<row r=\"10\"><c r=\"K10\"><v>1</v></c><c r=\"A10\"><v>10</v></c><c r=\"K10\"/></row>"),
                             Dimension("A1:K8000")),
         false},
        {"a far value written again as an empty cell, under a declared area",
         xlsxtest::Worksheet(withRow(10, "<row r=\"10\"><c r=\"A10\"><v>10</v></c><c r=\"K10\"><v>1</v></c><c r=\"K10\"/></row>"), Dimension("A1:K8000")), false},
        {"row markup in an extension block and alternate content",
         xlsxtest::Worksheet(withRow(4000, "<row r=\"4000\"><c r=\"A4000\"><v>1</v></c><mc:AlternateContent xmlns:mc=\"urn:mc\"><mc:Choice><c r=\"Z4000\"><v>1</v></c></mc:Choice></mc:AlternateContent></row>")) ,
         true},
        {"cell markup in a CDATA section and an instruction",
         xlsxtest::Worksheet(withRow(4000, "<row r=\"4000\"><c r=\"A4000\" t=\"str\"><v><![CDATA[<c r=\"Z4000\"><v>1</v></c>]]></v></c><?x <c r=\"Z4000\"> ?></row>")),
         true},
        {"escaped markup in an inline text",
         xlsxtest::Worksheet(withRow(4000, "<row r=\"4000\"><c r=\"A4000\" t=\"inlineStr\"><is><t>&lt;c r=\"ZZ9\"&gt;</t></is></c></row>")), true},
        {"attributes in another order, single quotes, spaces around the equals sign",
         xlsxtest::Worksheet(withRow(4000, "<row spans='1:2' r = '4000' ><c s='1' r = 'B4000' ><v>1</v></c></row>")), true},
        {"a reference with dollar signs", xlsxtest::Worksheet(withRow(4000, "<row r=\"4000\"><c r=\"$B$4000\"><v>1</v></c></row>")), false},
        {"a reference in lower case", xlsxtest::Worksheet(withRow(4000, "<row r=\"4000\"><c r=\"b4000\"><v>1</v></c></row>")), false},
        {"a row in another namespace", xlsxtest::Worksheet(withRow(4000, "<row xmlns=\"urn:other\" r=\"4000\"><c r=\"K4000\"><v>1</v></c></row>")), false},
        {"a repeated row", xlsxtest::Worksheet(withRow(4000, "<row r=\"3999\"><c r=\"B3999\"><v>1</v></c></row>")), false},
        {"a document type", "<!DOCTYPE worksheet>" + xlsxtest::Worksheet(SheetRows(1, Rows)), false},
    };
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("orders.xlsx"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(xlsxtest::WriteOrdersWorkbook(path, c.Sheet));
        const TImport whole = Import(path, rmWholeSheet);
        const TImport early = Import(path, rmEarlyRows);
        ExpectAlike(early, whole);
        if (!whole.Error.isEmpty()) continue;
        EXPECT_GT(whole.Stored.size(), Rows / 2);
        qint64 wholeRows = 0, earlyRows = 0;
        qsizetype wholeCols = 0, earlyCols = 0;
        EXPECT_FALSE(SizedEarly(path, true, wholeRows, wholeCols));
        EXPECT_EQ(SizedEarly(path, false, earlyRows, earlyCols), c.Early);
        EXPECT_EQ(earlyRows, wholeRows);
        EXPECT_EQ(earlyCols, wholeCols);
    }
}

// The size of the first sheet once an import has read all of it: its first and last row and column
// with a value, and its row count. early: whether its first rows were handed on while it was parsed.
struct TSheetSize {
    int FirstRow = 0, FirstCol = 0, LastRow = 0, LastCol = 0;
    qint64 Rows = 0;
    bool operator==(const TSheetSize &) const = default;
};

std::ostream &operator<<(std::ostream &out, const TSheetSize &s)
{
    return out << "rows " << s.FirstRow << ".." << s.LastRow << ", columns " << s.FirstCol << ".." << s.LastCol << ", counted "
               << s.Rows;
}

TSheetSize SizeOnceRead(const QString &path, bool wholeSheet, bool &early)
{
    if (wholeSheet) qputenv("RONDELO_WHOLE_SHEET_READ", "1");
    else qunsetenv("RONDELO_WHOLE_SHEET_READ");
    TNativeExcelObject object;
    object.Open(path);
    qunsetenv("RONDELO_WHOLE_SHEET_READ");
    early = object.Book().ReadProgress().Sheet >= 0;
    object.SetCurrentSheet(0);
    object.GetCellString(2, 1);
    object.GetCellString(XLSMaxRow + 1, 1);
    const TXLSWorksheet &sheet = object.Book().GetItems(0);
    return {sheet.GetFirstRow(), sheet.GetFirstCol(), sheet.GetLastRow(), sheet.GetLastCol(), object.TotalRows};
}

// A sheet whose rows were handed on while it was parsed has, once done, the size a walk over its
// stored cells measures: what its read saw of its values stands for that walk, except where an
// empty cell may have replaced a value.
TEST(PipelinedRead, ASheetReadOnEndsWithTheSizeAWholeReadMeasures)
{
    const std::string last = std::to_string(Rows);
    auto withRow = [](int at, const std::string &row) { return SheetRows(1, at - 1) + row + SheetRows(at + 1, Rows); };
    // the rows from row 3 on, without their first column
    std::string fromB3;
    for (int r = 3; r <= Rows; ++r) {
        std::string row = SheetRow(r);
        const size_t cell = row.find("<c r=\"A");
        row.erase(cell, row.find("</c>", cell) + 4 - cell);
        fromB3 += row;
    }
    struct Case {
        const char *Name;
        std::string Sheet;
        bool Early;
    } cases[] = {
        {"the declared area is right", xlsxtest::Worksheet(SheetRows(1, Rows), Dimension("A1:F" + last)), true},
        {"values from column B and row 3", xlsxtest::Worksheet(fromB3, Dimension("B3:F" + last)), true},
        {"empty rows before the first value but for formatted cells",
         xlsxtest::Worksheet("<row r=\"1\"><c r=\"A1\" s=\"2\"/></row><row r=\"2\" s=\"2\" customFormat=\"1\"/>" + SheetRows(3, Rows),
                             Dimension("A1:F" + last)),
         true},
        {"formatted empty cells right of the values and in rows past them",
         xlsxtest::Worksheet(withRow(10, "<row r=\"10\"><c r=\"A10\"><v>10</v></c><c r=\"H10\" s=\"2\"/></row>") + "<row r=\"" +
                                 std::to_string(Rows + 3) + "\"><c r=\"A" + std::to_string(Rows + 3) + "\" s=\"2\"/></row>",
                             Dimension("A1:F" + std::to_string(Rows + 3))),
         true},
        {"cells of a late row out of order",
         xlsxtest::Worksheet(withRow(6000, "<row r=\"6000\"><c r=\"F6000\"><v>1</v></c><c r=\"C6000\"><v>2</v></c><c r=\"A6000\"><v>3</v></c></row>"),
                             Dimension("A1:F" + last)),
         true},
        {"values past the declared rows", xlsxtest::Worksheet(SheetRows(1, Rows), Dimension("A1:F" + std::to_string(Rows / 2))), true},
        {"the last value in a row alone past a gap",
         xlsxtest::Worksheet(SheetRows(1, Rows) + "<row r=\"" + std::to_string(Rows + 40) + "\"><c r=\"C" + std::to_string(Rows + 40) +
                             "\"><v>1</v></c></row>"),
         true},
        {"no declared area", xlsxtest::Worksheet(SheetRows(1, Rows)), true},
        {"an early value written again as an empty cell after a value left of it",
         xlsxtest::Worksheet(withRow(10, "<row r=\"10\"><c r=\"K10\"><v>1</v></c><c r=\"A10\"><v>10</v></c><c r=\"K10\"/></row>"),
                             Dimension("A1:K" + last)),
         false},
    };
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("orders.xlsx"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(xlsxtest::WriteOrdersWorkbook(path, c.Sheet));
        bool wholeEarly = true, early = false;
        const TSheetSize whole = SizeOnceRead(path, true, wholeEarly);
        EXPECT_FALSE(wholeEarly);
        EXPECT_GT(whole.LastRow, Rows / 2);
        EXPECT_EQ(SizeOnceRead(path, false, early), whole);
        EXPECT_EQ(early, c.Early);
    }
}

// Everything a workbook's sheets hold as an import sees it, or the error that refuses it.
QString Contents(const QString &path, bool wholeSheet)
{
    if (wholeSheet) qputenv("RONDELO_WHOLE_SHEET_READ", "1");
    else qunsetenv("RONDELO_WHOLE_SHEET_READ");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QString out;
    try {
        TNativeExcelObject object;
        object.Open(path);
        for (int i = 0; i < object.SheetNames.size(); ++i) {
            // a sheet read on may count rows it ends before: its count is taken once it is read
            const int rows = object.GetSheetRowCount(i);
            const qsizetype cols = object.GetFirstRowCells(i).size();
            object.SetCurrentSheet(i);
            // the first rows and columns are enough to see rows or columns lost, added or shifted
            for (int r = 1; r <= std::min(rows, 3000); ++r)
                for (int c = 1; c <= std::min(int(cols), 40); ++c) hash.addData((object.GetCellString(r, c) + u'\t').toUtf8());
            object.GetCellString(XLSMaxRow + 1, 1);
            out += object.SheetNames[i] + QStringLiteral(": %1 x %2; ").arg(object.GetSheetRowCountByName(object.SheetNames[i])).arg(cols);
        }
        out += QString::fromLatin1(hash.result().toHex());
    } catch (const std::exception &error) {
        out += QStringLiteral("error: ") + ErrorMessageOf(error);
    }
    qunsetenv("RONDELO_WHOLE_SHEET_READ");
    return out;
}

// The bigger workbooks of the real-world corpus, damaged ones too, some of whose last sheets are
// read on while their first rows are handed on: the same sheets, sizes and cells, or the same
// refusal, either way.
TEST(PipelinedRead, CorpusWorkbooksReadEarlyOrWholeAlike)
{
    REQUIRE_CORPUS(corpus);
    QDirIterator it(corpus, {QStringLiteral("*.xlsx"), QStringLiteral("*.xlsm")}, QDir::Files, QDirIterator::Subdirectories);
    int compared = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).size() < 250 * 1024) continue;
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(Contents(path, false), Contents(path, true));
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

// A sheet whose read fails part-way, after its first rows were handed on: the rows before the
// failure are stored as a whole-sheet read of the sound sheet stores them, with the same bad rows,
// and the item then ends with the error the whole-sheet read gives at once.
TEST(PipelinedRead, ASheetFailingAfterItsFirstRowsKeepsThoseRowsAndEndsWithTheSameError)
{
    const std::string dimension = Dimension("A1:F" + std::to_string(Rows));
    const std::string whole = xlsxtest::Worksheet(SheetRows(1, Rows), dimension);
    struct Case {
        const char *Name;
        std::string Sheet;
        int FailsAtRow;  // the first row not handed on, 1-based
    } cases[] = {
        {"cut in the middle of a row", whole.substr(0, whole.size() / 2), 0},
        {"a shared string that does not exist at row 5000",
         xlsxtest::Worksheet(SheetRows(1, 4999) + "<row r=\"5000\"><c r=\"A5000\" t=\"s\"><v>7</v></c></row>" + SheetRows(5001, Rows),
                             dimension),
         5000},
        {"a shared string that does not exist at row 5000, in a sheet that declares no area",
         xlsxtest::Worksheet(SheetRows(1, 4999) + "<row r=\"5000\"><c r=\"A5000\" t=\"s\"><v>7</v></c></row>" + SheetRows(5001, Rows)),
         5000},
        {"a value past the declared columns at row 6000",
         xlsxtest::Worksheet(SheetRows(1, 5999) + "<row r=\"6000\"><c r=\"K6000\"><v>1</v></c></row>" + SheetRows(6001, Rows), dimension),
         6000},
        {"a row out of order after rows were handed on",
         xlsxtest::Worksheet(SheetRows(1, 5999) + "<row r=\"20\"><c r=\"A20\"><v>1</v></c></row>" + SheetRows(6000, Rows), dimension),
         6000},
        // the empty rows before it are not handed on either: the empty cell may have left it empty too
        {"a cell written again as an empty cell after rows were handed on",
         xlsxtest::Worksheet(SheetRows(1, Rows - 1) + "<row r=\"9000\"><c r=\"A9000\"><v>1</v></c><c r=\"A9000\"/></row>",
                             Dimension("A1:F9000")),
         Rows},
    };
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("orders.xlsx"));
    ASSERT_TRUE(xlsxtest::WriteOrdersWorkbook(path, whole));
    const TImport sound = Import(path, rmWholeSheet);
    ASSERT_EQ(sound.Error, QString());
    const QList<QByteArray> soundBadRows = sound.BadRows.split('\n');
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(xlsxtest::WriteOrdersWorkbook(path, c.Sheet));
        const TImport early = Import(path, rmEarlyRows);
        EXPECT_TRUE(early.Error.startsWith(QStringLiteral("Can not read file \"") + path + QStringLiteral("\" as Excel file: sheet \"")))
            << early.Error.toStdString();
        if (c.FailsAtRow > 0) {
            // row 1 holds the titles
            EXPECT_EQ(early.Stored.size(), c.FailsAtRow - 2 - (c.FailsAtRow - 1) / 500);
        } else {
            EXPECT_GT(early.Stored.size(), 1000);
        }
        EXPECT_TRUE(SameRows(early.Stored, sound.Stored.mid(0, early.Stored.size())));
        EXPECT_EQ(early.Failed, (early.Stored.size() + early.Failed) / 500);
        const QList<QByteArray> badRows = early.BadRows.split('\n');
        EXPECT_EQ(badRows.mid(0, badRows.size() - 1), soundBadRows.mid(0, badRows.size() - 1));
        if (QByteArray(c.Name).startsWith("a value past") || QByteArray(c.Name).startsWith("a row out") ||
            QByteArray(c.Name).startsWith("a cell written again")) {
            EXPECT_TRUE(early.Error.contains(QStringLiteral("RONDELO_WHOLE_SHEET_READ=1"))) << early.Error.toStdString();
            continue;
        }
        const TImport whole = Import(path, rmWholeSheet);
        EXPECT_EQ(early.Error, whole.Error);
        EXPECT_TRUE(whole.Stored.isEmpty());
    }
}

// The loop ending while the sheet is still being parsed (the error limit passed), and a reader
// dropped after a few rows, stop and join the parsing worker: the sanitizers see no leak and no use
// after free, and the limited run stores what the whole-sheet read stores.
TEST(PipelinedRead, EndingWhileTheSheetIsParsedStopsTheWorker)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("orders.xlsx"));
    ASSERT_TRUE(xlsxtest::WriteOrdersWorkbook(path, xlsxtest::Worksheet(SheetRows(1, Rows), Dimension("A1:F" + std::to_string(Rows)))));
    const TImport whole = Import(path, rmWholeSheet, 2);
    const TImport early = Import(path, rmEarlyRows, 2);
    EXPECT_EQ(whole.Failed, 3);
    EXPECT_EQ(whole.Stored.size(), 1500 - 1 - 3);
    ExpectAlike(early, whole);

    for (int rowsRead : {0, 3, 1200}) {
        SCOPED_TRACE(rowsRead);
        TAdaptiveExcelReader reader;
        reader.SetFileName(path);
        reader.SetHasHeader(true);
        reader.Open();
        reader.GotoIndex(1);
        for (int i = 0; i < rowsRead && reader.HasData(); ++i, reader.Next())
            EXPECT_EQ(reader.GetCellValue(0), (i + 2) % 500 ? QString::number(i + 2) : QStringLiteral("!write"));
        reader.Close();
    }
}

}  // namespace
