// A big workbook imported through the record loop gives the same result whether its sheet is parsed
// on a worker thread or on the reading thread alone (RONDELO_SINGLE_THREADED_READ=1): the rows the
// writer receives, the counts, the error that ends the item and the bad-rows file, for a sound sheet
// with rows the writer refuses and for sheets damaged part-way.
#include "frame/LoopFixtures.h"
#include "spreadsheet/xlsx/XlsxPackage.h"

#include "frame/UGridDataConverter.h"
#include "frame/UIterativeConverter.h"
#include "spreadsheet/UAdaptiveExcelReader.h"
#include "spreadsheet/xlsx/XLSReadXLSX.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace loopfixtures;

namespace {

constexpr int Rows = 8000;

// Title row, then id, a shared text, an inline text, a number with decimals, a date and a formula;
// every 500th row carries a value the writer refuses.
std::string SheetRow(int r)
{
    const std::string n = std::to_string(r);
    if (r == 1)
        return "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Id</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>Kind</t></is></c>"
               "<c r=\"C1\" t=\"inlineStr\"><is><t>Note</t></is></c><c r=\"D1\" t=\"inlineStr\"><is><t>Amount</t></is></c>"
               "<c r=\"E1\" t=\"inlineStr\"><is><t>Day</t></is></c><c r=\"F1\" t=\"inlineStr\"><is><t>Twice</t></is></c></row>";
    const std::string first = r % 500 == 0 ? "<c r=\"A" + n + "\" t=\"inlineStr\"><is><t>!write</t></is></c>" : "<c r=\"A" + n + "\"><v>" + n + "</v></c>";
    return "<row r=\"" + n + "\">" + first + "<c r=\"B" + n + "\" t=\"s\"><v>" + std::to_string(r % 2) + "</v></c>" +
           "<c r=\"C" + n + "\" t=\"inlineStr\"><is><t>note number " + n + " with some words to make the part big</t></is></c>" +
           "<c r=\"D" + n + "\"><v>" + std::to_string(r) + ".25</v></c><c r=\"E" + n + "\" s=\"2\"><v>" + std::to_string(40000 + r) +
           "</v></c><c r=\"F" + n + "\"><f>A" + n + "*2</f><v>" + std::to_string(2 * r) + "</v></c></row>";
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

TImport Import(const QString &path, bool oneThread)
{
    if (oneThread) qputenv("RONDELO_SINGLE_THREADED_READ", "1");
    else qunsetenv("RONDELO_SINGLE_THREADED_READ");
    TImport out;
    TAdaptiveExcelReader reader;
    reader.SetFileName(path);
    reader.SetHasHeader(true);
    TMemoryWriter writer({QStringLiteral("id"), QStringLiteral("kind"), QStringLiteral("note"), QStringLiteral("amount"),
                          QStringLiteral("day"), QStringLiteral("twice")});
    TMemoryItem item;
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
    out.Stored = writer.Stored;
    out.Converted = converter.GetStatus().ConvertedRows;
    out.Failed = converter.GetStatus().FailedRows;
    QFile bad(reader.GetBadFileName());
    if (bad.open(QIODevice::ReadOnly)) out.BadRows = bad.readAll();
    bad.remove();
    return out;
}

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
        const TImport pipelined = Import(path, false);
        EXPECT_EQ(pipelined.Error, oneThread.Error);
        EXPECT_EQ(pipelined.Stored, oneThread.Stored);
        EXPECT_EQ(pipelined.Converted, oneThread.Converted);
        EXPECT_EQ(pipelined.Failed, oneThread.Failed);
        EXPECT_EQ(pipelined.BadRows, oneThread.BadRows);
    }
}

}  // namespace
