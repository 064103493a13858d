// Cell and area references to and from zero-based columns and rows.
#include "spreadsheet/xlsx/XmUtils.h"

#include <gtest/gtest.h>

namespace {

// Columns and rows count from zero. They are compared only when valid is true, so the zeros of
// refused cases are filler.
struct CellRefCase {
    const char *text;
    bool valid;
    int col, row;
};

TEST(CellReferences, ParseCellRef)
{
    // The limits are tested on both sides: XFD is 24*676 + 6*26 + 4 = 16384, so index 16383 is the
    // last column and XFE is refused; row 1048576 passes and 1048577 does not.
    const CellRefCase cases[] = {
        {"A1", true, 0, 0},        {"B7", true, 1, 6},      {"$B$7", true, 1, 6},  {"AB1", true, 27, 0},
        {"XFD1048576", true, 16383, 1048575}, {"XFE1", false, 0, 0}, {"A0", false, 0, 0}, {"A1048577", false, 0, 0},
        {"", false, 0, 0},         {"1A", false, 0, 0},     {"a1", false, 0, 0},   {"A1B", false, 0, 0},
        {" A1", false, 0, 0},      {"AAAA1", false, 0, 0},  {"A99999999999", false, 0, 0},
    };
    for (const CellRefCase &c : cases) {
        // No case expects -5, so a position the parser accepted but did not write would show up.
        int col = -5, row = -5;
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(ParseCellRef(QStringView(text), col, row), c.valid) << c.text;
        int col8 = -5, row8 = -5;
        EXPECT_EQ(ParseCellRef(std::string_view(c.text), col8, row8), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(std::make_pair(col, row), std::make_pair(c.col, c.row)) << c.text;
            EXPECT_EQ(std::make_pair(col8, row8), std::make_pair(c.col, c.row)) << c.text;
        }
    }
}

TEST(CellReferences, ParseAreaRef)
{
    // Whole columns span rows 0 to 1048575 and whole rows span columns 0 to 16383. Reversed
    // corners are refused, not swapped, and a single cell is an area whose corners coincide.
    struct Case {
        const char *text;
        bool valid;
        int col1, row1, col2, row2;
    } cases[] = {
        {"Sheet1!A1:B2", true, 0, 0, 1, 1},
        {"A:C", true, 0, 0, 2, 1048575},
        {"$A:$C", true, 0, 0, 2, 1048575},
        {"3:5", true, 0, 2, 16383, 4},
        {"B:A", false, 0, 0, 0, 0},
        {"5:3", false, 0, 0, 0, 0},
        {"C3", true, 2, 2, 2, 2},
        {"B2:A1", false, 0, 0, 0, 0},
        {"'My Sheet'!$A$1:$C$9", true, 0, 0, 2, 8},
        {"A1:", false, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        int col1, row1, col2, row2;
        const QString text = QString::fromLatin1(c.text);
        // ASSERT leaves the test on a wrong verdict, before corners that may be unset are
        // compared.
        ASSERT_EQ(ParseAreaRef(QStringView(text), col1, row1, col2, row2), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(std::vector<int>({col1, row1, col2, row2}), std::vector<int>({c.col1, c.row1, c.col2, c.row2})) << c.text;
        }
    }
    // Empty text is accepted here and gives -1 for all four bounds.
    TXLSArea area;
    EXPECT_TRUE(ParseRef(QStringView(), area));
    EXPECT_EQ(std::vector<int>({area.Col1, area.Row1, area.Col2, area.Row2}), std::vector<int>({-1, -1, -1, -1}));
}

TEST(CellReferences, ReferencesFromPositions)
{
    // Column letters have no zero digit: 26 single letters and 676 pairs cover 0 to 701, so 702 is
    // the first with three.
    EXPECT_EQ(ColRowToRef(0, 0), QStringLiteral("A1"));
    EXPECT_EQ(ColRowToRef(25, 0), QStringLiteral("Z1"));
    EXPECT_EQ(ColRowToRef(26, 0), QStringLiteral("AA1"));
    EXPECT_EQ(ColRowToRef(27, 0), QStringLiteral("AB1"));
    EXPECT_EQ(ColRowToRef(701, 0), QStringLiteral("ZZ1"));
    EXPECT_EQ(ColRowToRef(702, 0), QStringLiteral("AAA1"));
    EXPECT_EQ(ColRowToRef(16383, 9), QStringLiteral("XFD10"));
    // The flags follow the order of the corners: first column, first row, second column, second
    // row.
    EXPECT_EQ(AreaToRefAbs(0, 0, 2, 8, true, true, false, true), QStringLiteral("$A$1:C$9"));
    // The top bit, 0x8000 in a column and 0x80000000 in a row, asks for the dollar sign; the
    // remaining bits 1 and 4 give B and 5.
    EXPECT_EQ(AreaToRefPacked(0x8000 | 1, 0x80000000u | 4, 3, 9), QStringLiteral("$B$5:D10"));
    for (int col : {0, 25, 26, 701, 702, 16383}) {
        int c, r;
        const QString ref = ColRowToRef(col, 41);
        ASSERT_TRUE(ParseCellRef(QStringView(ref), c, r));
        EXPECT_EQ(c, col);
        EXPECT_EQ(r, 41);
    }
}

TEST(CellReferences, ErrorLiterals)
{
    // Matching is case-sensitive, and text that is not recognised gives 0.
    EXPECT_EQ(ErrorTextToCode(QStringView(u"#N/A")), 7);
    EXPECT_EQ(ErrorTextToCode(std::string_view("#DIV/0!")), 2);
    EXPECT_EQ(ErrorTextToCode(std::string_view("#GETTING_DATA")), 8);
    EXPECT_EQ(ErrorTextToCode(std::string_view("#n/a")), 0);
    EXPECT_EQ(ErrorTextToCode(std::string_view("#SPILL!")), 0);
}

}  // namespace
