// The scan that sizes a worksheet from its bytes ahead of the parse: the last row and column of a cell
// with content, or unsure wherever the parse could read the sheet otherwise; the same answer whatever
// the chunks the part comes in.
#include "spreadsheet/xlsx/XLSExtentScan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string Head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";

std::string Sheet(const std::string &rows, const std::string &before = "", const std::string &after = "")
{
    return Head + before + "<sheetData>" + rows + "</sheetData>" + after + "</worksheet>";
}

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
    const std::string two = "<row r=\"1\"><c r=\"A1\" t=\"n\"><v>1</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
                            "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row>";
    struct Case {
        const char *Name;
        std::string Part;
        TXLSMeasuredExtent::TState State;
        int LastCol, LastRow;
    } cases[] = {
        {"as a streaming writer leaves it", Sheet(two), Known, 1, 1},
        {"rows without a number follow the one before", Sheet("<row><c r=\"A1\"><v>1</v></c></row><row><c r=\"C2\"><v>1</v></c></row>"),
         Known, 2, 1},
        {"empty cells and rows past the values do not count",
         Sheet(two + "<row r=\"3\"><c r=\"Z3\" s=\"1\"/></row><row r=\"9\" s=\"2\" customFormat=\"1\"/>"), Known, 1, 1},
        {"a value far right in a late row", Sheet(two + "<row r=\"70000\"><c r=\"XFD70000\"><v>1</v></c></row>"), Known, 16383, 69999},
        {"a rich text and formulas", Sheet("<row r=\"4\"><c r=\"D4\" t=\"inlineStr\"><is><r><rPr><color rgb=\"FF000000\"/></rPr>"
                                           "<t>a</t></r></is></c><c r=\"E4\"><f>1+1</f><v>2</v></c></row>"),
         Known, 4, 3},
        {"markup in comments, CDATA and instructions is text",
         Sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[<c r=\"Q9\"><v>1</v></c>]]></t></is></c></row>"
               "<!-- <row r=\"7\"><c r=\"Z7\"><v>1</v></c></row> --><?pi <c r=\"Y1\"><v>1</v></c>?>"),
         Known, 0, 0},
        {"a quoted \">\" and single quotes", Sheet("<row r='2'><c r='B2' x14ac:dyDescent=\"a>b\"><v>1</v></c></row>"), Known, 1, 1},
        {"elements after the sheet's data, prefixed ones too",
         Sheet(two, "<dimension ref=\"A1\"/>", "<extLst><ext><x14:c xmlns:x14=\"urn:x\"/></ext></extLst><mc:Fallback/>"), Known, 1, 1},
        {"no cells at all", Sheet(""), Known, -1, -1},
        {"long texts and values, entities outside the reference",
         Sheet("<row r=\"1\" x14ac:dyDescent=\"0.25 &amp; more\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + std::string(300, 'x') +
               "</t></is></c><c r=\"E1\" s=\"" + std::string(100, '7') + "\"><v>" + std::string(80, '9') + "</v></c></row>"),
         Known, 4, 0},
        {"\"<\" in a long value", Sheet("<row r=\"1\"><c r=\"A1\" s=\"" + std::string(70, '1') + "<\"><v>1</v></c></row>"), Unsure, -1, -1},
        {"cells without a child element past the values do not count",
         Sheet(two + "<row r=\"3\"><c r=\"Z3\" s=\"1\"></c><c r=\"ZZ3\" t=\"s\">\n</c></row><row r=\"9\"><c r=\"A9\"> </c></row>"), Known, 1, 1},
        {"cells of a row out of order", Sheet("<row r=\"1\"><c r=\"C1\"><v>1</v></c><c r=\"B1\"><v>1</v></c></row>"), Unsure, -1, -1},
        {"a place written twice", Sheet("<row r=\"1\"><c r=\"C1\"><v>1</v></c><c r=\"C1\"/></row>"), Unsure, -1, -1},
        {"a cell without a reference", Sheet("<row r=\"1\"><c><v>1</v></c></row>"), Unsure, -1, -1},
        {"a lower-case reference", Sheet("<row r=\"1\"><c r=\"a1\"><v>1</v></c></row>"), Unsure, -1, -1},
        {"a reference in another row", Sheet("<row r=\"1\"><c r=\"A2\"><v>1</v></c></row>"), Unsure, -1, -1},
        {"an escaped reference", Sheet("<row r=\"1\"><c r=\"&#65;1\"><v>1</v></c></row>"), Unsure, -1, -1},
        {"two references", Sheet("<row r=\"1\"><c r=\"A1\" r=\"B1\"><v>1</v></c></row>"), Unsure, -1, -1},
        {"rows out of order", Sheet("<row r=\"2\"><c r=\"A2\"><v>1</v></c></row><row r=\"1\"/>"), Unsure, -1, -1},
        {"row 0", Sheet("<row r=\"0\"/>"), Unsure, -1, -1},
        {"a prefixed cell", Sheet("<row r=\"1\"><x:c xmlns:x=\"urn:y\" r=\"A1\"><v>1</v></x:c></row>"), Unsure, -1, -1},
        {"a prefixed sheet", "<x:worksheet xmlns:x=\"urn:y\"><x:sheetData/></x:worksheet>", Unsure, -1, -1},
        {"a document type", "<!DOCTYPE worksheet>" + Sheet(two), Unsure, -1, -1},
        {"\"<\" in a value", Sheet("<row r=\"1\"><c r=\"A1\" s=\"<\"><v>1</v></c></row>"), Unsure, -1, -1},
        {"cut in a cell", Sheet(two).substr(0, 60 + Head.size()), Unsure, -1, -1},
        {"cut after a row", Head + "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", Unsure, -1, -1},
        {"cut in a comment", Sheet(two) + "<!-- ", Unsure, -1, -1},
        {"a misnested end", Head + "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></row></c></sheetData></worksheet>", Unsure, -1, -1},
    };
    for (const Case &c : cases) {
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

}  // namespace
