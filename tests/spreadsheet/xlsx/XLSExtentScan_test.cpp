// The scan that sizes a worksheet from its bytes ahead of the parse: the last row and column of a cell
// with content, or unsure wherever the parse could read the sheet otherwise; the same answer whatever
// the chunks the part comes in.
#include "spreadsheet/xlsx/XLSExtentScan.h"

#include "ExtentScanCases.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using extentcases::Head;
using extentcases::Sheet;

TXLSMeasuredExtent Scan(const std::string &part, std::size_t chunk)
{
    TXLSExtentScan scan;
    for (std::size_t at = 0; at < part.size(); at += chunk) scan.Feed(part.data() + at, std::min(chunk, part.size() - at));
    scan.End();
    return scan.Result();
}

constexpr auto Known = TXLSMeasuredExtent::Known;
constexpr auto Unsure = TXLSMeasuredExtent::Unsure;

TEST(ExtentScan, MeasuresTheCellsWithContentOrTellsItIsUnsure)
{
    for (const extentcases::Case &c : extentcases::Cases()) {
        for (const std::size_t chunk : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(7), std::size_t(64), c.Part.size()}) {
            SCOPED_TRACE(std::string(c.Name) + ", chunks of " + std::to_string(chunk));
            const TXLSMeasuredExtent got = Scan(c.Part, chunk);
            EXPECT_EQ(got.State, c.State);
            if (c.State != Known) continue;
            EXPECT_EQ(got.LastCol, c.LastCol);
            EXPECT_EQ(got.LastRow, c.LastRow);
        }
    }
}

// A tag longer than any writer makes is not followed across chunks without end; a long comment is.
TEST(ExtentScan, LongMarkupAcrossChunks)
{
    const std::string longTag = Sheet("<row r=\"1\"><c r=\"A1\" s=\"" + std::string(TXLSExtentScan::MaxTagBytes * 2, '1') + "\"/></row>");
    EXPECT_EQ(Scan(longTag, 4096).State, Unsure);
    const std::string longComment = Sheet("<!--" + std::string(1 << 20, '-') + " -->" + "<row r=\"3\"><c r=\"C3\"><v>1</v></c></row>");
    const TXLSMeasuredExtent got = Scan(longComment, 4096);
    EXPECT_EQ(got.State, Known);
    EXPECT_EQ(got.LastCol, 2);
    EXPECT_EQ(got.LastRow, 2);
}

// Where a scan stops between rows, whose bytes that follow a scan started at a row element reads as
// the one scan does; and the numbers of the first and last row elements it met.
TEST(ExtentScan, StopsBetweenRowsOrNot)
{
    const std::string sheetData = Head + "<sheetData>";
    const struct {
        const char *Name;
        bool FromRow;
        std::string Bytes;
        bool BetweenRows;
        int FirstRow, LastRow;
    } cases[] = {
        {"the sheet's first rows", false, sheetData + "<row r=\"3\"><c r=\"A3\"><v>1</v></c></row>", true, -1, 2},
        {"before the sheet's first row", false, sheetData, true, -1, -1},
        {"rows from a row", true, "<row r=\"5\"><c r=\"A5\"><v>1</v></c></row> <row r=\"7\" spans=\"1:1\"/>\n", true, 4, 6},
        {"a row without a number first takes its first cell's", true, "<row><c r=\"C8\"><v>1</v></c></row><row/>", true, 7, 8},
        {"a row without a number or cells first", true, "<row spans=\"1:1\"/>", false, -1, -1},
        {"a row without a number or cells first, then another", true, "<row></row><row r=\"2\"/>", false, -1, -1},
        {"a row without a number later", true, "<row r=\"5\"/><row/>", true, 4, 5},
        {"inside a row", true, "<row r=\"5\">", false, 4, 4},
        {"inside a cell", true, "<row r=\"5\"><c r=\"A5\">", false, 4, 4},
        {"in a tag cut short", true, "<row r=\"5\"/><x a=\"", false, 4, 4},
        {"in a comment", true, "<row r=\"5\"/><!--", false, 4, 4},
        {"in a CDATA section", true, "<row r=\"5\"/><![CDATA[", false, 4, 4},
        {"in another element", true, "<row r=\"5\"/></sheetData><extLst>", false, 4, 4},
        {"after the sheet's data", true, "<row r=\"5\"/></sheetData>", false, 4, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TXLSExtentScan scan = c.FromRow ? TXLSExtentScan::FromRow() : TXLSExtentScan();
        scan.Feed(c.Bytes.data(), c.Bytes.size());
        EXPECT_EQ(scan.BetweenRows(), c.BetweenRows);
        if (scan.Result().State == Unsure) continue;
        EXPECT_EQ(scan.FirstRow(), c.FirstRow);
        EXPECT_EQ(scan.LastRow(), c.LastRow);
        if (c.FromRow && c.FirstRow >= 0) EXPECT_EQ(scan.FirstRowNumbered(), c.Bytes.starts_with("<row r="));
    }
}

}  // namespace
