// A worksheet parsed on a worker thread must leave the cell store, the string table and the log
// exactly as a parse on the calling thread does: for a sheet of every kind of cell, and for sheets
// that fail part-way (the cells before the failure stored alike, the same error). A caller that
// stops taking the worker's batches must get its worker joined, with nothing left running.
#include "spreadsheet/xlsx/XLSReadXLSX.h"
#include "spreadsheet/xlsx/XLSSheetPipeline.h"

#include "XlsxPackage.h"
#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogAppender.h"
#include "spreadsheet/cells/XmDataSST.h"
#include "spreadsheet/cells/XmManager.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

using xlsxtest::Package;

class TCapture : public TLogAppender {
public:
    TCapture() { TLog::GetGlobalLogger()->AddAppender(this); }
    ~TCapture() override { TLog::GetGlobalLogger()->RemoveAppender(this); }
    void Append(const QString &text) override { Lines << text; }
    QStringList Lines;
};

// Everything a read leaves behind that a later step could see.
struct TOutcome {
    QString Error;
    QStringList Log;
    QStringList Strings;                // the string table, in order
    std::vector<QByteArray> StoredRows; // per sheet and row: the row's stored bytes
    std::int64_t Cells = 0;
};

enum class TPath { OneThread, Pipelined };

TOutcome Read(const QByteArray &bytes, TPath path)
{
    TOutcome out;
    TXLSErrorManager errors;
    TXmManager model(&errors);
    model.SetVersion(xvExcel2007);
    model.BeginRead();
    TXLSReadXLSX reader;
    reader.SetPipelineFrom(path == TPath::Pipelined ? 0 : std::numeric_limits<std::uint64_t>::max());
    QByteArray copy = bytes;
    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    {
        TCapture capture;
        try {
            reader.ReadWorkbook(model, device, QStringLiteral("book.xlsx"));
        } catch (const Exception &e) {
            out.Error = e.Message();
        }
        out.Log = capture.Lines;
    }
    for (int i = 0; i < model.SST().Count(); ++i) out.Strings << model.SST().GetItemText(i);
    for (int s = 0; s < model.Worksheets().Count(); ++s) {
        const TXLSCellMMU &cells = model.Worksheets().GetItems(s).Cells();
        for (int row = 0; row <= cells.LastRowIndex(); ++row) out.StoredRows.push_back(cells.RowVectorBytes(row));
        out.StoredRows.push_back("end of sheet");
    }
    out.Cells = reader.CellCount();
    return out;
}

void ExpectSame(const TOutcome &pipelined, const TOutcome &oneThread)
{
    EXPECT_EQ(pipelined.Error, oneThread.Error);
    EXPECT_EQ(pipelined.Log, oneThread.Log);
    EXPECT_EQ(pipelined.Strings, oneThread.Strings);
    ASSERT_EQ(pipelined.StoredRows.size(), oneThread.StoredRows.size());
    for (std::size_t i = 0; i < oneThread.StoredRows.size(); ++i)
        ASSERT_EQ(pipelined.StoredRows[i], oneThread.StoredRows[i]) << "stored row " << i;
    EXPECT_EQ(pipelined.Cells, oneThread.Cells);
}

std::string Ref(const char *col, int row) { return std::string(col) + std::to_string(row); }

// One row of every kind of cell: numbers, dates (a serial with a date format, an ISO date),
// shared and inline texts (unique ones, repeated ones, non-Latin ones, an escaped one), booleans,
// errors and formulas with each kind of result. A few rows differ: one written out of column order,
// a hidden row with a height, a value that is no number, a cell type nobody knows.
std::string Row(int r)
{
    const std::string n = std::to_string(r);
    std::string cells;
    auto cell = [&](const char *col, const std::string &attrs, const std::string &inner) {
        cells += "<c r=\"" + Ref(col, r) + "\"" + attrs + ">" + inner + "</c>";
    };
    if (r % 997 == 0) cell("C", " t=\"inlineStr\"", "<is><t>written first</t></is>");
    cell("A", "", "<v>" + n + "</v>");
    cell("B", " t=\"s\"", "<v>" + std::to_string(r % 3) + "</v>");
    if (r % 997 != 0) cell("C", " t=\"inlineStr\"", "<is><t>note " + n + " Grüße €</t></is>");
    cell("D", " t=\"inlineStr\"", "<is><t>customer " + std::to_string(r % 7) + "</t></is>");
    cell("E", " s=\"2\"", "<v>" + std::to_string(40000 + r % 5000) + "." + std::to_string(r % 10) + "</v>");
    cell("F", " t=\"d\"", "<v>2024-0" + std::to_string(1 + r % 9) + "-1" + std::to_string(r % 10) + "T10:30:00</v>");
    cell("G", " t=\"b\"", "<v>" + std::to_string(r % 2) + "</v>");
    cell("H", " t=\"e\"", r % 2 ? "<v>#N/A</v>" : "<v>#DIV/0!</v>");
    cell("I", "", "<f>A" + n + "*2</f><v>" + std::to_string(2 * r) + "</v>");
    cell("J", " t=\"str\"", "<f>D" + n + "&amp;\"x\"</f><v>customer x_x000D_</v>");
    cell("K", " t=\"s\"", "<f>B" + n + "</f><v>1</v>");
    cell("L", " t=\"b\"", "<f>TRUE()</f><v>1</v>");
    cell("M", " t=\"e\"", "<f>1/0</f><v>#DIV/0!</v>");
    cell("N", "", "<f>NOW()</f>");
    if (r == 1234) cell("O", "", "<v>not a number</v>");
    if (r == 2345) cell("P", " t=\"zz\"", "<v>odd</v>");
    if (r % 13 == 0) cell("Q", "", "");
    const std::string attrs = r % 101 == 0 ? " hidden=\"1\" ht=\"21.5\" customHeight=\"1\"" : "";
    return "<row r=\"" + n + "\"" + attrs + ">" + cells + "</row>";
}

std::string Rows(int first, int last)
{
    std::string rows;
    for (int r = first; r <= last; ++r) rows += Row(r);
    return rows;
}

Package TwoSheets(const std::string &firstSheet)
{
    Package p;
    p.Parts["xl/workbook.xml"] = Package::Workbook({{"Orders", "rId1"}, {"Small", "rId4"}});
    p.Parts["xl/_rels/workbook.xml.rels"] = Package::Rels({{"rId1", xlsxtest::kRelTypes + "worksheet", "worksheets/sheet1.xml"},
                                                          {"rId2", xlsxtest::kRelTypes + "sharedStrings", "sharedStrings.xml"},
                                                          {"rId3", xlsxtest::kRelTypes + "styles", "styles.xml"},
                                                          {"rId4", xlsxtest::kRelTypes + "worksheet", "worksheets/sheet2.xml"}});
    p.Parts["xl/sharedStrings.xml"] = xlsxtest::SharedStrings("<si><t>alpha</t></si><si><t>beta</t></si><si><r><t>ga</t></r><r><t>mma</t></r></si>");
    p.Parts["xl/worksheets/sheet1.xml"] = firstSheet;
    p.Parts["xl/worksheets/sheet2.xml"] = xlsxtest::Worksheet(Rows(1, 40));
    return p;
}

constexpr int BigRows = 6000;  // about 60,000 recorded calls: many batches

TEST(SheetPipeline, ABigSheetOfEveryKindOfCellIsStoredAlikeBothWays)
{
    const QByteArray book = TwoSheets(xlsxtest::Worksheet(Rows(1, BigRows), "<dimension ref=\"A1:Q6000\"/>")).Build();
    const TOutcome oneThread = Read(book, TPath::OneThread);
    ASSERT_EQ(oneThread.Error, QString());
    ASSERT_GT(oneThread.Cells, 80000);
    // The log says each odd cell once; the fixture is not vacuous.
    EXPECT_EQ(oneThread.Log.filter(QStringLiteral("is not a number")).size(), 1) << oneThread.Log.join(u'\n').toStdString();
    EXPECT_EQ(oneThread.Log.filter(QStringLiteral("unknown cell type")).size(), 1);
    ExpectSame(Read(book, TPath::Pipelined), oneThread);
}

// A sheet that fails part-way: the rows before the failure are stored the same, and the same error
// ends the read, wherever in the part and whichever layer raises it.
TEST(SheetPipeline, ASheetThatFailsPartWayFailsAlikeBothWays)
{
    const std::string whole = xlsxtest::Worksheet(Rows(1, BigRows));
    struct Case {
        const char *Name;
        std::string Sheet;
        const char *ErrorHas;
    } cases[] = {
        {"cut in the middle of a row", whole.substr(0, whole.size() / 2), "sheet \"Orders\""},
        {"a shared string that does not exist",
         xlsxtest::Worksheet(Rows(1, 3999) + "<row r=\"4000\"><c r=\"A4000\" t=\"s\"><v>999</v></c></row>" + Rows(4001, BigRows)),
         "shared string 999 does not exist"},
        {"a cell outside the sheet", xlsxtest::Worksheet(Rows(1, 3000) + "<row r=\"3001\"><c r=\"XFE3001\"><v>1</v></c></row>" + Rows(3002, 4000)),
         "sheet \"Orders\""},
        {"not XML part-way", xlsxtest::Worksheet(Rows(1, 2500) + "<row r=\"2501\"><c r=\"A2501\"><v>1</v></c></rowx>" + Rows(2502, 4000)),
         "sheet \"Orders\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray book = TwoSheets(c.Sheet).Build();
        const TOutcome oneThread = Read(book, TPath::OneThread);
        ASSERT_TRUE(oneThread.Error.contains(QLatin1String(c.ErrorHas))) << oneThread.Error.toStdString();
        ASSERT_GT(oneThread.StoredRows.size(), 2000u);  // rows before the failure were stored
        ExpectSame(Read(book, TPath::Pipelined), oneThread);
    }
}

// A zip entry that ends before its declared size fails in the worker's read of the stream.
TEST(SheetPipeline, ADamagedEntryFailsAlikeBothWays)
{
    Package p = TwoSheets(xlsxtest::Worksheet(Rows(1, 3000)));
    ziptest::Builder builder;
    for (const auto &[name, content] : p.Parts) {
        ziptest::Entry &entry = builder.Add(name.c_str(), content);
        if (name == "xl/worksheets/sheet1.xml") entry.DeclaredSize = std::int64_t(content.size() / 2);
    }
    const QByteArray book = builder.Build();
    const TOutcome oneThread = Read(book, TPath::OneThread);
    ASSERT_FALSE(oneThread.Error.isEmpty());
    ExpectSame(Read(book, TPath::Pipelined), oneThread);
}

// The pipeline alone: a sink that fails part-way (the caller's own error) stops and joins the
// worker, and the error that reaches the caller is the sink's; a parse that fails reaches the
// caller after every call made before it.
class TCountingSink : public TXLSCellSink {
public:
    explicit TCountingSink(int failAt) : FFailAt(failAt) {}
    void RowHeader(int, const TXLSRowHeader &) override {}
    void Blank(int, int, int) override {}
    void Number(int col, int row, int, double value) override
    {
        if (Numbers == FFailAt) throw std::runtime_error("the store is full");
        ASSERT_EQ(value, double(Numbers)) << col << "," << row;
        ++Numbers;
    }
    void Boolean(int, int, int, bool) override {}
    void Error(int, int, int, TXmCellError) override {}
    void Text(int, int, int, QStringView) override {}
    void SharedText(int, int, int, int) override {}
    void Formula(const TXLSFormulaCell &) override {}
    void Message(TMessage, const QString &) override {}
    int Numbers = 0;

private:
    int FFailAt;
};

TEST(SheetPipeline, EitherSideFailingEndsTheReadWithItsErrorAndTheWorkerJoined)
{
    constexpr int Cells = 200000;  // far more than the hand-off holds
    struct Case {
        int SinkFailsAt, ParseFailsAt;
        const char *Error;
        int Stored;
    } cases[] = {
        {-1, -1, "", Cells},
        {10, -1, "the store is full", 10},
        {150000, -1, "the store is full", 150000},
        {-1, 0, "bad cell", 0},
        {-1, 123456, "bad cell", 123456},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.SinkFailsAt << " " << c.ParseFailsAt);
        TCountingSink sink(c.SinkFailsAt);
        std::string error;
        try {
            TXLSSheetPipeline::Run(
                [&](TXLSCellSink &recorder) {
                    for (int i = 0; i < Cells; ++i) {
                        if (i == c.ParseFailsAt) throw std::runtime_error("bad cell");
                        recorder.Number(i % 10, i / 10, 0, double(i));
                    }
                },
                sink);
        } catch (const std::runtime_error &e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.Error);
        EXPECT_EQ(sink.Numbers, c.Stored);
    }
}

}  // namespace
