/*
 * Builds small worksheet parts as strings and pairs each with the extent expected from a scan: the
 * last column and row that hold a value, or the answer that the scan cannot tell. Cases()
 * assembles the table, mostly through Sheet(), which wraps rows in a complete worksheet. Parts
 * that are cut off or wrongly nested are put together from Head by hand, because Sheet() closes
 * every element it opens. The strings are made anew on each call, so a caller may change its own
 * table freely.
 */
#pragma once
// The table of worksheet parts the extent scan is tried on, with the one scan's answer for each:
// shared by the tests of the one scan and of the scan split over several workers.
#include "spreadsheet/cells/XLSBook.h"

#include <string>
#include <vector>

namespace extentcases {

// Ends right after the opening worksheet tag, which is still to be closed by whoever appends to
// it.
inline const std::string Head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";

// The text in before goes between the worksheet tag and sheetData, and after goes behind
// sheetData, still inside the worksheet. Nothing is escaped or checked, so the cases can pass in
// broken markup on purpose.
inline std::string Sheet(const std::string &rows, const std::string &before = "", const std::string &after = "")
{
    return Head + before + "<sheetData>" + rows + "</sheetData>" + after + "</worksheet>";
}

// The name says what is special about the part, so that a failing case can be recognized.
struct Case {
    const char *Name;
    std::string Part;
    TXLSMeasuredExtent::TState State;
    // Both count from 0, so B2 is 1 and 1. They are -1 when the state is Unsure, but also for a
    // Known sheet without cells, so the state has to be looked at first.
    int LastCol, LastRow;
    // A split scan may be unsure where the one scan is not: a row without a number, or "<row" where
    // no row element starts.
    bool SplitMayBeUnsure = false;
};

inline std::vector<Case> Cases()
{
    constexpr auto Known = TXLSMeasuredExtent::Known;
    constexpr auto Unsure = TXLSMeasuredExtent::Unsure;
    // Values in A1, B1 and A2, which gives last column 1 and last row 1. Several cases append rows
    // without values and expect the same answer. The case cut in a cell takes 60 characters after
    // Head, which ends inside the start tag of B1, so a change to this text moves the cut.
    const std::string two = "<row r=\"1\"><c r=\"A1\" t=\"n\"><v>1</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
                            "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row>";
    // Known cases show what counts: only cells with content do, so a styled but empty Z3 leaves
    // the extent at B2, and cell markup inside comments or CDATA is mere text. XFD70000 gives
    // column 24 * 676 + 6 * 26 + 4 - 1 = 16383 and row 69999. Unsure cases are parts where a quick
    // answer could be wrong: places out of order or written twice, references missing, escaped or
    // in lower case, prefixed elements, and text that ends too early.
    return {
        {"as a streaming writer leaves it", Sheet(two), Known, 1, 1},
        {"rows without a number follow the one before", Sheet("<row><c r=\"A1\"><v>1</v></c></row><row><c r=\"C2\"><v>1</v></c></row>"),
         Known, 2, 1, true},
        {"empty cells and rows past the values do not count",
         Sheet(two + "<row r=\"3\"><c r=\"Z3\" s=\"1\"/></row><row r=\"9\" s=\"2\" customFormat=\"1\"/>"), Known, 1, 1},
        {"a value far right in a late row", Sheet(two + "<row r=\"70000\"><c r=\"XFD70000\"><v>1</v></c></row>"), Known, 16383, 69999},
        {"a rich text and formulas", Sheet("<row r=\"4\"><c r=\"D4\" t=\"inlineStr\"><is><r><rPr><color rgb=\"FF000000\"/></rPr>"
                                           "<t>a</t></r></is></c><c r=\"E4\"><f>1+1</f><v>2</v></c></row>"),
         Known, 4, 3},
        {"markup in comments, CDATA and instructions is text",
         Sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[<c r=\"Q9\"><v>1</v></c>]]></t></is></c></row>"
               "<!-- <row r=\"7\"><c r=\"Z7\"><v>1</v></c></row> --><?pi <c r=\"Y1\"><v>1</v></c>?>"),
         Known, 0, 0, true},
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
}

}  // namespace extentcases
