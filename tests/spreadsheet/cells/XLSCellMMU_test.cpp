/*
 * Exercises the compact cell store of one sheet, down to the bytes it keeps for a row. Cells go in
 * by column, row and XF index through the Add methods, or are assembled in the store's formula
 * helper and then stored; they come back through FindCell and static getters, or through an
 * ordered walk over rows and cells. The store shares two objects with the tests: a style sheet
 * whose XFs count their uses, and a string table addressed by index. Besides plain round trips,
 * the tests cover number encodings, grouping, out-of-order writes, sheet limits, text sharing and
 * memory use.
 */
#include "spreadsheet/cells/XLSCellMMU.h"
#include "spreadsheet/cells/XmDataSST.h"
#include "spreadsheet/cells/XmDataStyleSheet.h"

#include "frame/base/UException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>

namespace {

class CellStoreTest : public ::testing::Test {
protected:
    TXmDataStyleSheet styles;
    TXmDataSST sst;
    // Built from the addresses of the two members above, so they have to be declared first: they
    // then exist before the store and outlive it.
    TXLSCellMMU cells{0, QStringLiteral("Data"), &styles, &sst};

    QByteArray Row(int row) const { return cells.RowVectorBytes(row); }
    // The groups of a row, behind its 12-byte vector header.
    QByteArray Groups(int row) const { return Row(row).mid(12); }
};

// Compares the bytes because == is too weak here: it treats 0.0 and -0.0 as equal, and a NaN as
// different from itself.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(CellStoreTest, NumbersReadBackAsTheIdenticalDoubleInTheSmallestExactForm)
{
    struct Case {
        double value;
        uint8_t code;
    };
    // Whole numbers take the narrowest integer that holds them, so 127 and 128 fall on either side
    // of a boundary. Fractions are tried as scaled integers: 12.34 is 1234 hundredths and 2.5678
    // is 25678 ten-thousandths. What can't be restored bit for bit stays a double, such as -0.0,
    // whose sign an integer zero would lose, or 2147483648, one above the 32-bit range.
    const Case cases[] = {
        {3.0, XLSCellCode::Int8},
        {-128, XLSCellCode::Int8},
        {127, XLSCellCode::Int8},
        {128, XLSCellCode::Int16},
        {-32768, XLSCellCode::Int16},
        {100000, XLSCellCode::Int32},
        {-2147483648.0, XLSCellCode::Int32},
        {2147483647.0, XLSCellCode::Int32},
        {2147483648.0, XLSCellCode::Double},
        {12.34, XLSCellCode::Cents},
        {-1.25, XLSCellCode::Cents},
        {2.5678, XLSCellCode::TenThousandths},
        {0.0, XLSCellCode::Int8},
        {-0.0, XLSCellCode::Double},
        {0.000000001, XLSCellCode::Double},
        {-0.75, XLSCellCode::Cents},
        {1e12, XLSCellCode::Double},
        {0.1 + 0.2, XLSCellCode::Double},  // 0.30000000000000004 is not 30 / 100
        {1.0 / 3.0, XLSCellCode::Double},
        {123456.789012345, XLSCellCode::Double},
        {45000.5, XLSCellCode::Cents},
        {1e308, XLSCellCode::Double},
        {-1e-308, XLSCellCode::Double},
        {std::numeric_limits<double>::denorm_min(), XLSCellCode::Double},
        {std::numeric_limits<double>::infinity(), XLSCellCode::Double},
        {-std::numeric_limits<double>::infinity(), XLSCellCode::Double},
        {std::numeric_limits<double>::quiet_NaN(), XLSCellCode::Double},
        {9007199254740993.0, XLSCellCode::Double},
    };
    int col = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        // Each value goes to the next column of the same row, so finding it means stepping over
        // the cells of different widths before it.
        cells.AddNumber(col, 0, 0, c.value);
        const TXLSCellRef cell = cells.FindCell(col, 0);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell.Code, c.code);
        // The storage form is internal: integers, scaled integers and doubles are all reported as
        // the same cell kind.
        EXPECT_EQ(TXLSCellMMU::XLate(cell.Code), xctFloat);
        const double back = TXLSCellMMU::GetNumber(cell);
        // For a NaN just the fact of being one is checked, not its bit pattern.
        if (std::isnan(c.value)) EXPECT_TRUE(std::isnan(back));
        else EXPECT_TRUE(SameBits(back, c.value)) << "read back " << back;
        ++col;
    }
}

TEST_F(CellStoreTest, ManyDecimalValuesRoundTripExactly)
{
    // The fixed seed makes a failure repeatable.
    std::mt19937_64 random(42);
    std::uniform_int_distribution<int> cents(-100000000, 100000000);
    std::uniform_real_distribution<double> any(-1e6, 1e6);
    for (int i = 0; i < 5000; ++i) {
        // Odd steps give hundredths, which the store can shrink; even steps give arbitrary
        // doubles, which seldom fit a shorter form. The shrunken ones are at risk of coming back
        // one bit off.
        const double value = (i % 2) ? cents(random) / 100.0 : any(random);
        cells.AddNumber(i % 100, i / 100, 0, value);
        const double back = TXLSCellMMU::GetNumber(cells.FindCell(i % 100, i / 100));
        ASSERT_TRUE(SameBits(back, value)) << value << " read back as " << back;
    }
}

TEST_F(CellStoreTest, CellsOfOneKindInConsecutiveColumnsShareAGroup)
{
    cells.AddNumber(0, 0, 0, 1);
    cells.AddNumber(1, 0, 0, 2);
    cells.AddNumber(2, 0, 0, 3);
    cells.AddBoolean(3, 0, 0, true);
    // A group is a count, a code and the data of its cells: 03 02 followed by 1, 2, 3 for the
    // numbers, then 01 0B 01 for the single true. XF index 0 takes up no bytes.
    EXPECT_EQ(Groups(0), QByteArray("\x03\x02\x01\x02\x03" "\x01\x0B\x01", 8));
}

TEST_F(CellStoreTest, GapsAreSkipBytesOfUpTo127Columns)
{
    cells.AddNumber(300, 0, 0, 5);
    // A skip byte is 0x80 plus the number of columns passed over, at most 127. The 300 empty
    // columns become 127 + 127 + 46, hence FF FF AE, and then a group of one cell with the value
    // 5.
    EXPECT_EQ(Groups(0), QByteArray("\xFF\xFF\xAE\x01\x02\x05", 6));
    EXPECT_EQ(TXLSCellMMU::GetNumber(cells.FindCell(300, 0)), 5);
    // Probes the last skipped column, the one behind the end of the row and the very first, since
    // a miscounted skip would make a neighbour answer.
    EXPECT_FALSE(cells.FindCell(299, 0));
    EXPECT_FALSE(cells.FindCell(301, 0));
    EXPECT_FALSE(cells.FindCell(0, 0));
}

TEST_F(CellStoreTest, AGroupHoldsAtMost127Cells)
{
    // The remainder keeps the values below 100, so all of them share the one-byte form and nothing
    // but the count limit can split the group.
    for (int c = 0; c < 130; ++c) cells.AddNumber(c, 0, 0, c % 100);
    const QByteArray groups = Groups(0);
    // Two header bytes and 127 values, then two header bytes and 3 values, 134 bytes in total. The
    // second group therefore begins at offset 129, where its count of 3 is checked.
    ASSERT_EQ(groups.size(), 2 + 127 + 2 + 3);
    EXPECT_EQ(uint8_t(groups[0]), 127);
    EXPECT_EQ(uint8_t(groups[129]), 3);
    for (int c = 0; c < 130; ++c) EXPECT_EQ(TXLSCellMMU::GetNumber(cells.FindCell(c, 0)), c % 100);
}

TEST_F(CellStoreTest, XFIndexIsStoredOnlyWhenSetExceptForBlanks)
{
    styles.XFs().Add();
    styles.XFs().Add();
    cells.AddNumber(0, 0, 0, 7);
    cells.AddNumber(1, 0, 2, 7);
    cells.AddBlank(2, 0, 0);
    cells.AddBlank(3, 0, 1);
    struct Case {
        int col;
        uint8_t code;
        int xf;
    };
    // A number with XF 0 stores no index and reads back as 0; any other index sets the WithXF bit
    // in the code. A blank has a single code, 65, and stores its index even when it is 0.
    const Case cases[] = {{0, XLSCellCode::Int8, 0},
                          {1, XLSCellCode::Int8 | XLSCellCode::WithXF, 2},
                          {2, 65, 0},
                          {3, 65, 1}};
    for (const Case &c : cases) {
        const TXLSCellRef cell = cells.FindCell(c.col, 0);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell.Code, c.code) << c.col;
        EXPECT_EQ(TXLSCellMMU::GetStyleIndex(cell), c.xf) << c.col;
    }
    EXPECT_EQ(TXLSCellMMU::XLate(cells.FindCell(2, 0).Code), xctBlank);
    // Storing a cell registers a use of its XF in the style sheet; exactly one cell here refers to
    // index 2.
    EXPECT_EQ(styles.XFs().GetItems(2).UseCount, 1);
}

TEST_F(CellStoreTest, OutOfOrderColumnsRebuildTheRowAndKeepEveryCell)
{
    cells.AddNumber(5, 3, 0, 55);
    // Lies before the column already stored, so it can't simply be appended to the row.
    cells.AddNumber(2, 3, 0, 22);
    cells.AddString(0, 3, 0, u"first");
    cells.AddNumber(9, 3, 0, 12.5);
    cells.AddBoolean(7, 3, 0, false);
    cells.AddNumber(2, 3, 0, 2.25);  // replaces
    // Goes into the gap between columns 2 and 5, which must leave column 3 empty.
    cells.AddError(4, 3, 0, errNA);
    // The formula lands between a string and a number that are already stored, so a cell of
    // variable length has to fit in there too.
    cells.Formula().Clear();
    cells.Formula().SetPosition(1, 3);
    cells.Formula().SetNumber(3.5);
    cells.Formula().SetFormulaText(QStringLiteral("A1*2"));
    cells.StoreFormula();

    EXPECT_EQ(cells.GetString(cells.FindCell(0, 3)), QStringLiteral("first"));
    EXPECT_EQ(TXLSCellMMU::GetFormulaNumber(cells.FindCell(1, 3)), 3.5);
    EXPECT_EQ(TXLSCellMMU::GetFormulaText(cells.FindCell(1, 3)), QStringLiteral("A1*2"));
    EXPECT_EQ(TXLSCellMMU::GetNumber(cells.FindCell(2, 3)), 2.25);
    EXPECT_FALSE(cells.FindCell(3, 3));
    EXPECT_EQ(TXLSCellMMU::GetError(cells.FindCell(4, 3)), errNA);
    EXPECT_EQ(TXLSCellMMU::GetNumber(cells.FindCell(5, 3)), 55);
    EXPECT_FALSE(cells.FindCell(6, 3));
    // The kind is checked before the value, because a stored false must be told apart from a cell
    // that isn't there.
    EXPECT_EQ(TXLSCellMMU::XLate(cells.FindCell(7, 3).Code), xctBoolean);
    EXPECT_FALSE(TXLSCellMMU::GetBoolean(cells.FindCell(7, 3)));
    EXPECT_EQ(TXLSCellMMU::GetNumber(cells.FindCell(9, 3)), 12.5);
}

// Cells of a row written in any order, some twice, end as the same row as the last write of each
// cell in column order: the same bytes, values and format uses. The later write of a cell wins.
TEST(CellStoreOrder, AnyOrderGivesTheRowOfTheLastWritesInColumnOrder)
{
    struct Write {
        int Col;
        int Kind;  // 0 number, 1 string, 2 boolean, 3 blank, 4 formula
        double Value;
        int XF;
    };
    auto writeTo = [](TXLSCellMMU &cells, const Write &w) {
        switch (w.Kind) {
        case 0: cells.AddNumber(w.Col, 4, w.XF, w.Value); break;
        // The remainder keeps the index within the 100 texts that are put into the string table
        // below.
        case 1: cells.AddStringIndex(w.Col, 4, w.XF, int(w.Value) % 100); break;
        case 2: cells.AddBoolean(w.Col, 4, w.XF, w.Value > 0); break;
        // An XF of 0 is replaced by 1, so the blanks of this test carry a nonzero index.
        case 3: cells.AddBlank(w.Col, 4, w.XF == 0 ? 1 : w.XF); break;
        default:
            cells.Formula().Clear();
            cells.Formula().SetPosition(w.Col, 4);
            cells.Formula().SetXF(w.XF);
            cells.Formula().SetNumber(w.Value);
            cells.Formula().SetFormulaText(QStringLiteral("A1+%1").arg(w.Value));
            cells.StoreFormula();
        }
    };
    enum Order { Reversed, Shuffled, ReversedBlocks };
    struct Case {
        const char *Name;
        int Columns;
        Order Arrival;
        int Repeats;  // every n-th write is written again later with another value
    };
    const Case cases[] = {
        {"reversed", 300, Reversed, 0},
        {"reversed with duplicates", 300, Reversed, 7},
        {"shuffled with duplicates", 2000, Shuffled, 5},
        {"full row reversed", 16384, Reversed, 0},
        {"blocks of a row in reverse, cells inside in order", 16384, ReversedBlocks, 11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Seeded anew for each case, so a case gives the same writes whatever ran before it.
        std::mt19937 random(3);
        std::vector<Write> writes;
        for (int col = 0; col < c.Columns; ++col) {
            if (col % 13 == 5) continue;  // gaps
            // Dividing by 8 mixes fractions such as 3/8 = 0.375 with whole numbers, so cells of
            // different widths meet in one row.
            writes.push_back({col, int(random() % 5), double(int(random() % 2000)) / (random() % 2 ? 1 : 8), int(random() % 3)});
        }
        if (c.Arrival == Reversed) std::reverse(writes.begin(), writes.end());
        if (c.Arrival == Shuffled) std::shuffle(writes.begin(), writes.end(), random);
        if (c.Arrival == ReversedBlocks) {
            std::vector<Write> blocks;
            // Cuts blocks of 100 from the back and appends them in that order. The minimum lets
            // the front block be shorter and keeps the unsigned counter from wrapping: a full row
            // has 15124 writes after the gaps, which makes 151 whole blocks and one of 24.
            for (size_t end = writes.size(); end > 0; end -= std::min<size_t>(end, 100))
                blocks.insert(blocks.end(), writes.begin() + std::ptrdiff_t(end - std::min<size_t>(end, 100)), writes.begin() + std::ptrdiff_t(end));
            writes = blocks;
        }
        if (c.Repeats > 0)
            for (size_t i = 0, n = writes.size(); i < n; i += size_t(c.Repeats)) {
                // A copy, since the insert below may move the vector's elements. The loop bound n
                // was taken beforehand, so the growing vector doesn't prolong the loop.
                Write again = writes[i];
                // Value, kind and XF all change, so a store that kept the earlier write would show
                // it, and the replaced cell usually differs in size too.
                again.Value += 1000;
                again.Kind = (again.Kind + 1) % 5;
                again.XF = (again.XF + 1) % 3;
                // Goes 50 places further on, or to the end if that is nearer, so other columns are
                // written between the two writes of the same cell.
                writes.insert(writes.begin() + std::ptrdiff_t(std::min(writes.size(), i + 50)), again);
            }
        std::map<int, Write> last;
        // A later write overwrites the earlier one of its column, and the map iterates in
        // ascending column order. That gives the reference row.
        for (const Write &w : writes) last[w.Col] = w;

        // Each store gets its own style sheet and string table; with shared ones the use counts of
        // the two could not be compared.
        TXmDataStyleSheet anyOrderStyles, inOrderStyles;
        TXmDataSST anyOrderSST, inOrderSST;
        for (TXmDataStyleSheet *styles : {&anyOrderStyles, &inOrderStyles})
            for (int i = 0; i < 3; ++i) styles->XFs().Add();
        for (TXmDataSST *sst : {&anyOrderSST, &inOrderSST})
            for (int i = 0; i < 100; ++i) sst->FindOrAdd(QString::number(i));
        TXLSCellMMU anyOrder{0, QStringLiteral("Data"), &anyOrderStyles, &anyOrderSST};
        TXLSCellMMU inOrder{0, QStringLiteral("Data"), &inOrderStyles, &inOrderSST};
        for (const Write &w : writes) writeTo(anyOrder, w);
        for (const auto &[col, w] : last) writeTo(inOrder, w);

        // Equal bytes mean that the row keeps no trace of the order of arrival, such as split
        // groups or leftovers of replaced cells.
        EXPECT_EQ(anyOrder.RowVectorBytes(4), inOrder.RowVectorBytes(4));
        // Replacing a cell has to release the use of its old XF; otherwise the store with repeated
        // writes would count more uses.
        for (int xf = 0; xf < 3; ++xf)
            EXPECT_EQ(anyOrderStyles.XFs().GetItems(xf).UseCount, inOrderStyles.XFs().GetItems(xf).UseCount) << "XF " << xf;
        for (const auto &[col, w] : last) {
            const TXLSCellRef a = anyOrder.FindCell(col, 4);
            const TXLSCellRef b = inOrder.FindCell(col, 4);
            ASSERT_TRUE(a) << col;
            EXPECT_EQ(a.Code, b.Code) << col;
            EXPECT_EQ(TXLSCellMMU::GetStyleIndex(a), TXLSCellMMU::GetStyleIndex(b)) << col;
            // Called for cells of every kind in the row, so both this getter and the number getter
            // below have to cope with a cell that holds something else.
            EXPECT_EQ(anyOrder.GetString(a), inOrder.GetString(b)) << col;
            EXPECT_TRUE(SameBits(TXLSCellMMU::GetNumber(a), TXLSCellMMU::GetNumber(b))) << col;
        }
    }
}

// Random writes in any order against a plain map: catches every layout error of rebuilding,
// growing rows in the middle of a block and moving the rows behind them.
TEST_F(CellStoreTest, RandomWritesMatchAPlainModel)
{
    std::mt19937 random(7);
    std::map<std::pair<int, int>, double> model;
    for (int i = 0; i < 20000; ++i) {
        // 20000 writes over 600 x 300 positions leave most of them empty, while some cells are hit
        // again and replaced.
        const int row = int(random() % 600);
        const int col = int(random() % 300);
        double value;
        // The four sources aim at different encodings: small whole numbers from -100 to 99,
        // hundredths, large products and reciprocals.
        switch (random() % 4) {
        case 0: value = int(random() % 200) - 100; break;
        case 1: value = int(random() % 100000) / 100.0; break;
        case 2: value = double(random()) * 1000.5; break;
        default: value = 1.0 / (1 + random() % 1000); break;
        }
        cells.AddNumber(col, row, int(random() % 3), value);
        // The key has the row first, so the map sorts by row and then column, the same order the
        // walk below is held to.
        model[{row, col}] = value;
    }
    for (const auto &[key, value] : model) {
        const TXLSCellRef cell = cells.FindCell(key.second, key.first);
        ASSERT_TRUE(cell) << "row " << key.first << " col " << key.second;
        ASSERT_TRUE(SameBits(TXLSCellMMU::GetNumber(cell), value));
    }
    // The walk sees exactly the model's cells, in order.
    auto expected = model.begin();
    cells.BeginRows(-1);
    while (cells.NextRow())
        while (cells.NextCell()) {
            // Stops before the iterator is dereferenced past the end if the walk returns a cell
            // too many; the comparison after the loops catches a walk that ends early.
            ASSERT_NE(expected, model.end());
            EXPECT_EQ(cells.CurrentRow(), expected->first.first);
            EXPECT_EQ(cells.CurrentCol(), expected->first.second);
            ++expected;
        }
    EXPECT_EQ(expected, model.end());
}

TEST_F(CellStoreTest, SheetLimitsAreEnforcedWithAnErrorNamingTheSheet)
{
    struct Case {
        int col, row;
        bool ok;
    };
    // The sheet has 16384 columns and 1048576 rows, so the last valid indexes are 16383 and
    // 1048575. Each limit is tried at its last valid value and one above, and also at -1.
    const Case cases[] = {{0, 0, true},       {16383, 0, true},        {0, 1048575, true}, {16383, 1048575, true},
                          {16384, 0, false},  {0, 1048576, false},     {-1, 0, false},     {0, -1, false},
                          {70000, 5, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.col << "," << c.row);
        if (c.ok) {
            cells.AddNumber(c.col, c.row, 0, 1);
            EXPECT_EQ(TXLSCellMMU::GetNumber(cells.FindCell(c.col, c.row)), 1);
        } else {
            // Written out instead of using EXPECT_THROW because the message has to be checked: it
            // must contain the sheet name given to the constructor.
            try {
                cells.AddNumber(c.col, c.row, 0, 1);
                ADD_FAILURE() << "no error";
            } catch (const Exception &e) {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("\"Data\""))) << e.what();
            }
        }
    }
    // The refused writes left nothing behind, not even a row. Looking up positions outside the
    // sheet finds no cell, where writing to them raises.
    EXPECT_EQ(cells.LastRowIndex(), 1048575);
    EXPECT_FALSE(cells.FindCell(0, 2000000));
    EXPECT_FALSE(cells.FindCell(-5, 0));
}

TEST_F(CellStoreTest, RowHeadersCreateBlocksAndCountAsRows)
{
    // Without rows the last index is -1, so a loop from 0 up to it runs no pass.
    EXPECT_EQ(cells.LastRowIndex(), -1);
    EXPECT_TRUE(cells.IsEmpty());
    TXLSRowHeader header;
    header.Flags = TXLSRowHeader::Hidden;
    header.Height = 400;
    header.OutlineLevel = 2;
    // Row 600 has no cells at this point, but the header alone makes it the last row.
    cells.WriteRowHeader(600, header);
    EXPECT_EQ(cells.LastRowIndex(), 600);
    TXLSRowHeader back;
    ASSERT_TRUE(cells.GetRowHeader(600, back));
    EXPECT_EQ(back.Flags, TXLSRowHeader::Hidden);
    EXPECT_EQ(back.Height, 400);
    EXPECT_EQ(back.OutlineLevel, 2);
    // False means that no header was written, even though a later row has one.
    EXPECT_FALSE(cells.GetRowHeader(599, back));
    // Writing a cell keeps the header.
    cells.AddNumber(3, 600, 0, 1.5);
    ASSERT_TRUE(cells.GetRowHeader(600, back));
    EXPECT_EQ(back.Height, 400);
    // Seeking a row that isn't stored moves on to the next one that is, here from 0 to 600.
    cells.SeekRow(0);
    EXPECT_EQ(cells.CurrentRow(), 600);
}

TEST_F(CellStoreTest, WalkReturnsExactlyTheStoredCells)
{
    cells.AddNumber(0, 2, 0, 1);
    cells.AddString(200, 2, 0, u"far");
    cells.AddNumber(1, 700, 0, 2);
    std::vector<std::pair<int, int>> seen;
    // Starting from -1 puts the walk in front of row 0; NextRow then moves to the first stored
    // row, and NextCell has to be called before a column is read.
    cells.BeginRows(-1);
    while (cells.NextRow())
        while (cells.NextCell()) seen.emplace_back(cells.CurrentRow(), cells.CurrentCol());
    // The 199 columns between the two cells of row 2 and the rows up to 700 must not show up.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 0}, {2, 200}, {700, 1}}));
}

TEST_F(CellStoreTest, StringIndexesAbove65535UseThe32BitForm)
{
    // Creates the indexes 0 to 70000, so that one of them exceeds 65535, the largest 16-bit value.
    for (int i = 0; i < 70001; ++i) sst.AddText(QString::number(i));
    cells.AddStringIndex(0, 0, 0, 70000);
    cells.AddStringIndex(1, 0, 0, 12);
    // The width is chosen for each cell by its own index: 70000 needs 32 bits, while 12 stays at
    // 16 even in this large table.
    EXPECT_EQ(cells.FindCell(0, 0).Code, XLSCellCode::String32);
    EXPECT_EQ(cells.FindCell(1, 0).Code, XLSCellCode::String16);
    EXPECT_EQ(cells.GetString(cells.FindCell(0, 0)), QStringLiteral("70000"));
    // Adding the texts counted no use; the one use comes from the cell.
    EXPECT_EQ(sst.GetUseCount(70000), 1);
    // One past the last entry: an index without a text is refused on writing, not first noticed on
    // reading.
    EXPECT_THROW(cells.AddStringIndex(2, 0, 0, 70001), Exception);
}

TEST_F(CellStoreTest, FormulaCellsKeepResultFormulaAndParts)
{
    styles.XFs().Add();
    // The helper belongs to the store. StoreFormula takes position, format, result and formula
    // from it, and LoadFormula fills the same object, which is why f can be checked after the load
    // below.
    TXLSFormulaHelper &f = cells.Formula();
    f.Clear();
    f.SetPosition(0, 0);
    f.SetXF(1);
    // The check mark lies outside Latin-1, so an 8-bit storage of the result or of the formula
    // text would lose it.
    f.SetString(QStringLiteral("Résumé ✓"));
    f.SetFormulaText(QStringLiteral("CONCAT(\"✓\")"));
    cells.StoreFormula();

    f.Clear();
    f.SetPosition(1, 0);
    f.SetBoolean(true);
    // A formula is kept either as text or as compiled tokens. This cell has tokens, and the
    // explicit length keeps their zero byte.
    f.SetTokens(QByteArray("\x1E\x01\x00", 3));
    ASSERT_TRUE(f.SetArea(u"B1:C4"));
    f.SetFormulaType(xcftArray);
    cells.StoreFormula();

    f.Clear();
    f.SetPosition(2, 0);
    f.SetError(errDiv0);
    f.SetFormulaText(QStringLiteral("1/0"));
    cells.StoreFormula();

    const TXLSCellRef text = cells.FindCell(0, 0);
    EXPECT_EQ(TXLSCellMMU::XLate(text.Code), xctStringFormula);
    EXPECT_EQ(TXLSCellMMU::GetFormulaString(text), QStringLiteral("Résumé ✓"));
    EXPECT_EQ(TXLSCellMMU::GetFormulaText(text), QStringLiteral("CONCAT(\"✓\")"));
    EXPECT_EQ(TXLSCellMMU::GetStyleIndex(text), 1);

    const TXLSCellRef boolean = cells.FindCell(1, 0);
    EXPECT_EQ(TXLSCellMMU::XLate(boolean.Code), xctBooleanFormula);
    EXPECT_TRUE(TXLSCellMMU::GetFormulaBoolean(boolean));
    EXPECT_TRUE(TXLSCellMMU::IsFormulaCompiled(boolean));
    EXPECT_EQ(TXLSCellMMU::GetFormulaTokens(boolean), QByteArray("\x1E\x01\x00", 3));
    // Asking a compiled formula for its text raises instead of returning an empty string; the
    // reverse case, tokens of a text formula, is checked further down.
    EXPECT_THROW(TXLSCellMMU::GetFormulaText(boolean), Exception);
    cells.LoadFormula(boolean, 1, 0);
    EXPECT_EQ(f.FormulaType(), xcftArray);
    EXPECT_TRUE(f.HasAreaPart());
    // The area is kept zero-based: in "B1:C4" column C is 2 and row 4 is 3.
    EXPECT_EQ(f.AreaCol2(), 2);
    EXPECT_EQ(f.AreaRow2(), 3);

    const TXLSCellRef error = cells.FindCell(2, 0);
    EXPECT_EQ(TXLSCellMMU::XLate(error.Code), xctErrorFormula);
    EXPECT_EQ(TXLSCellMMU::GetFormulaError(error), errDiv0);
    EXPECT_THROW(TXLSCellMMU::GetFormulaTokens(error), Exception);

    f.Clear();
    f.SetPosition(3, 0);
    // A position alone is not enough, since StoreFormula needs a result to know which kind of
    // formula cell to write.
    EXPECT_THROW(cells.StoreFormula(), Exception);  // no result
    EXPECT_THROW(f.SetError(errUnknown), Exception);
}

TEST_F(CellStoreTest, LongFormulaResultsAreNotCut)
{
    // Longer than 65535 characters, so a 16-bit length would cut the result to 4464.
    const QString longText(70000, QLatin1Char('x'));
    TXLSFormulaHelper &f = cells.Formula();
    f.Clear();
    f.SetPosition(4, 9);
    f.SetString(longText);
    f.SetFormulaText(QStringLiteral("REPT(\"x\",70000)"));
    cells.StoreFormula();
    cells.AddNumber(1, 9, 0, 1);  // rebuild around the large cell
    EXPECT_EQ(TXLSCellMMU::GetFormulaString(cells.FindCell(4, 9)), longText);
    EXPECT_EQ(TXLSCellMMU::GetNumber(cells.FindCell(1, 9)), 1);
}

TEST_F(CellStoreTest, ClearEmptiesTheStore)
{
    cells.AddNumber(1, 1, 0, 1);
    cells.Clear();
    EXPECT_TRUE(cells.IsEmpty());
    EXPECT_FALSE(cells.FindCell(1, 1));
    // The store has to be usable again straight after Clear, for the very cell that was dropped.
    cells.AddNumber(1, 1, 0, 2);
    EXPECT_EQ(TXLSCellMMU::GetNumber(cells.FindCell(1, 1)), 2);
}

TEST_F(CellStoreTest, NumericSheetsCostAFewBytesPerCell)
{
    // 20,000 rows x 20 columns of mixed numbers; the full-size check (1,000,000 rows) is the
    // benchmark below.
    for (int r = 0; r < 20000; ++r)
        for (int c = 0; c < 20; ++c) cells.AddNumber(c, r, 0, c % 3 == 0 ? r * 0.37 : r + c);
    // At most 12 bytes per cell, against the 8 that a double takes by itself. The product is
    // computed in 64 bits.
    EXPECT_LT(cells.AllocatedBytes(), int64_t(20000) * 20 * 12);
}

TEST_F(CellStoreTest, BigSheetsReadBackWholeAfterClearing)
{
    // Enough rows that the row blocks move from the heap into the arena's chunks; rows are written
    // in order with one in every 97 left for later (written out of order, it moves in its block).
    auto value = [](int r, int c) { return (r * 31 + c) % 5 == 0 ? r * 0.25 + c : double(r * 100 + c); };
    // The second pass runs on a store that Clear has just emptied, so memory used before must not
    // disturb new rows.
    for (int pass = 0; pass < 2; ++pass) {
        // Rows divisible by 97 start at column 20, so the columns 0 to 19 written afterwards all
        // come in front of existing cells.
        for (int r = 0; r < 30000; ++r)
            for (int c = r % 97 == 0 ? 20 : 0; c < 30; ++c) cells.AddNumber(c, r, 0, value(r, c));
        for (int r = 0; r < 30000; r += 97)
            for (int c = 0; c < 20; ++c) cells.AddNumber(c, r, 0, value(r, c));
        // Checks every seventh row; those divisible by 679 are among the rows that were completed
        // late.
        for (int r = 0; r < 30000; r += 7)
            for (int c = 0; c < 30; ++c) ASSERT_TRUE(SameBits(TXLSCellMMU::GetNumber(cells.FindCell(c, r)), value(r, c))) << r << "," << c;
        cells.Clear();
        EXPECT_TRUE(cells.IsEmpty());
    }
}

// Benchmark: run with --gtest_also_run_disabled_tests. Shows the store of a sheet of 1,000,000 rows
// x 20 numeric columns staying far below 1 GiB.
TEST_F(CellStoreTest, DISABLED_MillionRowsTwentyColumnsBenchmark)
{
    // Thirds have no exact form in hundredths or ten-thousandths, so many of the cells need a full
    // double, which makes the memory figure a demanding one.
    for (int r = 0; r < 1000000; ++r)
        for (int c = 0; c < 20; ++c) cells.AddNumber(c, r, 0, (r % 7) * 1.0 / 3 + c);
    const int64_t bytes = cells.AllocatedBytes();
    std::printf("1,000,000 x 20 numbers: %.1f MiB in the cell store\n", double(bytes) / (1 << 20));
    EXPECT_LT(bytes, int64_t(1) << 30);
}

}  // namespace

namespace {

// A text of one cell is shared where its column repeats itself (memory saved) and added without a
// look-up where the column's texts are mostly new (time saved); either way it reads back the same.
TEST_F(CellStoreTest, CellTextsAreSharedOnlyInColumnsWhoseTextsRepeat)
{
    // Three times the sample, so two thirds of each column are written after the choice between
    // sharing and adding has been made.
    const int rows = 3 * TXLSCellMMU::TextSampleSize;
    struct Case {
        int Col;
        // A plain function pointer is enough because the lambdas capture nothing; calling it again
        // for the same row yields the expected text.
        QString (*Text)(int row);
        // With a sample of 64, say, column 2 has "mixed 0" in 17 of the first rows, of which 16
        // are repeats: exactly a quarter, so sharing goes on. In column 3 "rare 0" comes 13 times,
        // 12 of them repeats, which is too few. Its sample adds 64 - 12 = 52 entries, and the
        // remaining 128 rows add one each.
        int Entries;  // string table entries the column adds
    } cases[] = {
        {0, [](int row) { return QStringLiteral("customer %1").arg(row % 7); }, 7},
        {1, [](int row) { return QStringLiteral("note %1").arg(row); }, rows},
        // Just a quarter of the first texts were there already: the column stays shared.
        {2, [](int row) { return QStringLiteral("mixed %1").arg(row % 4 == 0 || row == 1 ? 0 : row); }, 1 + rows - (rows / 4 + 1)},
        // Under a quarter repeat: after the sample a repeated text gets an entry of its own.
        {3, [](int row) { return QStringLiteral("rare %1").arg(row % 5 == 0 || row >= TXLSCellMMU::TextSampleSize ? 0 : row); },
         TXLSCellMMU::TextSampleSize - (TXLSCellMMU::TextSampleSize / 5) + 2 * TXLSCellMMU::TextSampleSize},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Col);
        // The string table serves all columns, so the entries of a column are measured as a
        // difference.
        const int before = sst.Count();
        for (int row = 0; row < rows; ++row) cells.AddText(c.Col, row, 0, c.Text(row));
        EXPECT_EQ(sst.Count() - before, c.Entries);
        for (int row = 0; row < rows; row += 37) EXPECT_EQ(cells.GetString(cells.FindCell(c.Col, row)), c.Text(row));
    }
    // A text added unshared is never the answer to a later look-up.
    const int note = TXLSCellMMU::GetStringIndex(cells.FindCell(1, rows - 1));
    // The last note was added without a look-up, so its text sits in the table but can't be found
    // there; searching for it creates a second entry with another index.
    EXPECT_NE(sst.FindOrAdd(QStringLiteral("note %1").arg(rows - 1)), note);
}

}  // namespace
