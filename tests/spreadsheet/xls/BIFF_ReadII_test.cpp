// The BIFF record reader over workbooks laid out record by record (BiffBuilder): substreams, cell
// records, shared strings across CONTINUE records, formats, encryption and BIFF2 to BIFF4 files.
#include "spreadsheet/xls/BIFF_ReadII.h"

#include "BiffBuilder.h"
#include "XlsTestSupport.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogAppender.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace bifftest;
using xlstest::allCells;
using xlstest::loadBytes;
using xlstest::loadError;
using xlstest::sheetNames;

namespace {

// Rows and columns in these builders count from 0, as the expected texts do: number(1, 0, 3) must
// read back as "1,0=n:3". The NUMBER payload is 14 bytes, 6 for row, column and XF index and 8 for
// the double.
QByteArray number(int row, int col, double v, int xf = 15) { return record(0x0203, cell(row, col, xf) + f64(v)); }
// Only fit for BIFF8, where the text is Unicode. BIFF5 and older cases write record 0x0204 by
// hand, with a count and bytes in the file's code page.
QByteArray label(int row, int col, const QString &s) { return record(0x0204, cell(row, col, 15) + str16(s)); }

// The 0 is the sheet type for the workbook's sheet list and must agree with the BOF type beside
// it. Cases that need another kind build Sheet themselves: 1 goes with Macro, 2 with Chart and 6
// with VBModule.
Sheet worksheet(const QString &name, const QByteArray &records) { return Sheet{name, 0, Bof::Worksheet, records}; }

// The 8-byte cached value of a formula whose result is not a number.
QByteArray special(int kind, int value = 0) { return u8(kind) + u8(0) + u8(value) + u8(0) + u8(0) + u8(0) + u16(0xFFFF); }

// value is the 8-byte cached result, either f64() for a number or special() for anything else.
// Flag 0x08 marks a member of a shared formula. This is the BIFF5 and BIFF8 layout; BIFF2 to BIFF4
// lack the 4-byte field after the flags, so their cases are laid out by hand.
QByteArray formula(int row, int col, const QByteArray &value, const QByteArray &tokens, int flags = 0)
{
    // The token length comes from the array itself, so empty tokens give a well-formed record with
    // length 0.
    return record(0x0006, cell(row, col, 15) + value + u16(flags) + u32(0) + u16(int(tokens.size())) + tokens);
}

// The length 3 is needed because the last byte is zero, and a plain C string would end before it.
// No cached result in the cases is 5, so a reader that took its value from the tokens instead of
// the cache would fail them.
const QByteArray tokens5 = QByteArray("\x1E\x05\x00", 3);  // the constant 5

// The token of a cell whose formula is stored elsewhere: row and col name the anchor cell of the
// shared or array formula, not the cell that holds the token.
QByteArray ptgExp(int row, int col) { return u8(0x01) + u16(row) + u16(col); }

}  // namespace

// --- substreams --------------------------------------------------------------------------------

struct SubstreamCase {
    // Printed with each failure, since the generated test names carry only a number.
    const char *what;
    // A complete file, built when the suite is instantiated and not when the test runs.
    QByteArray file;
    // The sheets expected, in the order of the workbook's sheet list and not of their storage,
    // with charts, macro sheets and modules left out.
    QStringList names;
    // One list for each entry of names, at the same index. A cell reads "row,column=kind:value",
    // such as "2,1=n:4" for the number 4 in row 2, column 1.
    std::vector<QStringList> cells;
};

// Holds no state; it only binds the case type to the tests below.
class Substreams : public ::testing::TestWithParam<SubstreamCase> {};

// Values of 99 mark cells in substreams that are not worksheets. They appear in no expected list,
// so a chart or macro cell that leaks into a neighbouring sheet makes the exact comparison fail.
TEST_P(Substreams, OnlyWorksheetsBecomeSheetsWithTheirOwnCells)
{
    const SubstreamCase &c = GetParam();
    auto book = loadBytes(c.file);
    // Fatal on a mismatch, because the loop below takes sheets by position and would compare the
    // wrong ones or run past the end.
    ASSERT_EQ(sheetNames(*book), c.names) << c.what;
    for (size_t i = 0; i < c.cells.size(); ++i) EXPECT_EQ(allCells(*book, int(i)), c.cells[i]) << c.what << " sheet " << i;
}

// Returns the builder rather than the bytes, for a case that must alter the stream before it is
// packed. bodyOrder holds indexes into sheets in the order their substreams are stored: {2, 1, 0}
// stores the last listed sheet first.
static Workbook withSheets(int biff, std::vector<Sheet> sheets, bool wrongOffsets = false, std::vector<int> bodyOrder = {})
{
    Workbook w(biff);
    w.sheets = std::move(sheets);
    w.wrongOffsets = wrongOffsets;
    w.bodyOrder = std::move(bodyOrder);
    return w;
}

// For layouts the builder can write unaided; the result is the packed file.
static QByteArray sheetsFile(int biff, std::vector<Sheet> sheets, bool wrongOffsets = false, std::vector<int> bodyOrder = {})
{
    return withSheets(biff, std::move(sheets), wrongOffsets, std::move(bodyOrder)).file();
}

// Cases are named by index because a test name may hold only letters, digits and underscores,
// while the descriptions have spaces. Adding a case in the middle therefore renumbers those after
// it.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Substreams,
    ::testing::Values(
        SubstreamCase{"chart sheet between two worksheets",
                      sheetsFile(8, {worksheet("First", number(0, 0, 1)),
                                     Sheet{"Chart", 2, Bof::Chart, number(3, 3, 99)},
                                     worksheet("Second", number(0, 0, 2))}),
                      {"First", "Second"},
                      {{"0,0=n:1"}, {"0,0=n:2"}}},
        SubstreamCase{"embedded chart inside a worksheet",
                      sheetsFile(8, {worksheet("First", number(0, 0, 1) + Workbook(8).bof(Bof::Chart) + number(5, 5, 99) +
                                                            record(0x000A, {}) + number(1, 0, 3)),
                                     worksheet("Second", number(0, 0, 2))}),
                      {"First", "Second"},
                      {{"0,0=n:1", "1,0=n:3"}, {"0,0=n:2"}}},
        SubstreamCase{"macro sheet before a worksheet",
                      sheetsFile(8, {Sheet{"Macro1", 1, Bof::Macro, number(0, 0, 99)}, worksheet("Data", number(0, 0, 1))}),
                      {"Data"},
                      {{"0,0=n:1"}}},
        SubstreamCase{"BIFF5 VB module before a worksheet",
                      sheetsFile(5, {Sheet{"Module1", 6, Bof::VBModule, number(0, 0, 99)}, worksheet("Data", number(2, 1, 4))}),
                      {"Data"},
                      {{"2,1=n:4"}}},
        SubstreamCase{"substreams stored in another order than the sheet list",
                      sheetsFile(8, {worksheet("Listed first", number(0, 0, 1)), Sheet{"Chart", 2, Bof::Chart, {}},
                                     worksheet("Listed last", number(0, 0, 2))},
                                 false, {2, 1, 0}),
                      {"Listed first", "Listed last"},
                      {{"0,0=n:1"}, {"0,0=n:2"}}},
        SubstreamCase{"worksheet whose EOF is missing",
                      [] {
                          // The values 1 and 2 differ so that the bytes searched for below occur
                          // in the first sheet and not in the second.
                          Workbook w = withSheets(8, {worksheet("One", number(0, 0, 1)), worksheet("Two", number(0, 0, 2))});
                          // The stream is taken before it is packed, as cutting bytes out of a
                          // finished compound file would break its sector layout.
                          QByteArray s = w.stream();
                          // Cut the first sheet's EOF out; the offsets before it stay right.
                          const QByteArray firstEof = number(0, 0, 1) + record(0x000A, {});
                          // The empty EOF record is 4 bytes, so all that follows moves 4 bytes
                          // towards the start, and the offset listed for "Two" now points 4 bytes
                          // past its BOF. The reader must both end "One" at the next BOF and still
                          // give "Two" its cells.
                          s.replace(s.indexOf(firstEof), firstEof.size(), number(0, 0, 1));
                          // The edited stream is packed by hand under the name "Workbook", because
                          // file() would build a fresh stream with the EOF in it.
                          cfbtest::CfbBuilder cfb;
                          cfb.add(QStringLiteral("Workbook"), s);
                          return cfb.build();
                      }(),
                      {"One", "Two"},
                      {{"0,0=n:1"}, {"0,0=n:2"}}},
        SubstreamCase{"sheet offsets that point nowhere",
                      sheetsFile(8, {worksheet("One", number(0, 0, 1)), worksheet("Two", number(0, 0, 2))}, true),
                      {"One", "Two"},
                      {{"0,0=n:1"}, {"0,0=n:2"}}}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

// --- cell records ------------------------------------------------------------------------------

struct CellCase {
    const char *what;
    // Decides how the builder lays out the file and so which text form the records must use:
    // Unicode for 8, code page bytes for 5.
    int biff;
    // Records for the workbook globals, ahead of the sheets; used here for CODEPAGE, which must be
    // known before a BIFF5 label can be decoded.
    QByteArray globals;
    // The records of the single sheet "S", without its BOF and EOF.
    QByteArray records;
    // Every cell the store should hold. Formatted empty cells are listed as "blank", while a
    // formula left without a value is not listed at all.
    QStringList cells;
};

// Needs no set-up of its own, as each test builds its workbook from the case.
class CellRecords : public ::testing::TestWithParam<CellCase> {};

// The whole cell list is compared, so an extra cell fails a case just as a missing one does.
TEST_P(CellRecords, FillTheCellStore)
{
    const CellCase &c = GetParam();
    Workbook w(c.biff);
    w.globals = c.globals;
    w.sheets = {worksheet("S", c.records)};
    auto book = loadBytes(w.file());
    EXPECT_EQ(allCells(*book, 0), c.cells) << c.what;
}

// In an RK number bit 0 means divided by 100, bit 1 means a signed integer, and the upper 30 bits
// hold the value. So 10 is 2; 403 has both bits set and is 100 / 100 = 1; 1072693248 is
// 0x3FF00000, the top of the double 1.0; and 0xFFFFFFFE is the integer -1. The MULRK record gives
// row 4, first column 1, the pairs and last the final column 3.
INSTANTIATE_TEST_SUITE_P(
    Records, CellRecords,
    ::testing::Values(
        CellCase{"MULRK with three pairs", 8, {},
                 record(0x00BD, u16(4) + u16(1) + u16(15) + u32(10) + u16(15) + u32(403) + u16(15) + u32(1072693248) + u16(3)),
                 {"4,1=n:2", "4,2=n:1", "4,3=n:1"}},
        CellCase{"MULBLANK and BLANK", 8, {},
                 record(0x00BE, u16(0) + u16(2) + u16(15) + u16(15) + u16(3)) + record(0x0201, cell(1, 0, 15)),
                 {"0,2=blank", "0,3=blank", "1,0=blank"}},
        CellCase{"RK, NUMBER and BOOLERR", 8, {},
                 record(0x027E, cell(0, 0, 15) + u32(0xFFFFFFFE)) + number(0, 1, -2.5) +
                     record(0x0205, cell(0, 2, 15) + u8(1) + u8(0)) + record(0x0205, cell(0, 3, 15) + u8(0x07) + u8(1)),
                 {"0,0=n:-1", "0,1=n:-2.5", "0,2=b:1", "0,3=e:#DIV/0!"}},
        CellCase{"BIFF8 LABEL", 8, {}, label(0, 0, QStringLiteral("Grüße 日本")), {"0,0=s:Grüße 日本"}},
        CellCase{"BIFF5 LABEL in the file's code page", 5, record(0x0042, u16(1251)),
                 record(0x0204, cell(0, 0, 15) + u16(6) + QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2")),
                 {"0,0=s:Привет"}},
        CellCase{"BIFF5 LABEL without CODEPAGE is Windows-1252", 5, {},
                 record(0x0204, cell(0, 0, 15) + u16(4) + QByteArray("\x80\xE9t\xE9")),
                 {"0,0=s:€été"}},
        CellCase{"number formula without tokens is kept", 8, {}, formula(0, 0, f64(42), {}), {"0,0=n:42"}},
        CellCase{"string formula with its STRING record behind a shared formula", 8, {},
                 formula(0, 0, special(0), tokens5) + record(0x00BC, u16(0) + u16(0) + u8(0) + u8(0) + u8(0) + u8(1) + u16(3) + tokens5) +
                     record(0x0207, str16(QStringLiteral("cached"))),
                 {"0,0=s:cached"}},
        CellCase{"string formula without a STRING record has no value", 8, {},
                 formula(0, 0, special(0), tokens5) + number(1, 0, 1), {"1,0=n:1"}},
        CellCase{"boolean, error and empty-text results", 8, {},
                 formula(0, 0, special(1, 1), tokens5) + formula(0, 1, special(2, 0x2A), tokens5) +
                     formula(0, 2, special(3), tokens5),
                 {"0,0=b:1", "0,1=e:#N/A", "0,2=s:"}},
        CellCase{"shared-formula members take their cached numbers", 8, {},
                 formula(0, 1, f64(2), ptgExp(0, 1), 0x08) +
                     record(0x00BC, u16(0) + u16(2) + u8(1) + u8(1) + u8(0) + u8(3) + u16(3) + tokens5) +
                     formula(1, 1, f64(4), ptgExp(0, 1), 0x08) + formula(2, 1, f64(6), ptgExp(0, 1), 0x08),
                 {"0,1=n:2", "1,1=n:4", "2,1=n:6"}},
        CellCase{"shared-formula member whose SHRFMLA is missing", 8, {},
                 formula(3, 1, f64(8), ptgExp(0, 1), 0x08), {"3,1=n:8"}},
        CellCase{"array formula anchor and member", 8, {},
                 formula(0, 0, f64(1), ptgExp(0, 0)) +
                     record(0x0221, u16(0) + u16(1) + u8(0) + u8(0) + u16(0) + u32(0) + u16(3) + tokens5) +
                     formula(1, 0, f64(9), ptgExp(0, 0)),
                 {"0,0=n:1", "1,0=n:9"}},
        CellCase{"custom views are passed over", 8, {},
                 number(0, 0, 1) + record(0x01AA, QByteArray(10, '\0')) + number(0, 1, 99) + record(0x01AB, u16(0)) +
                     number(0, 2, 3),
                 {"0,0=n:1", "0,2=n:3"}}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

// --- long formula texts and short DIMENSIONS records ------------------------------------------

struct Piece {
    // Characters, not bytes. In a narrow piece each must be below 256, since only one byte of it
    // is written.
    QString chars;
    // True writes two bytes for each character and sets the piece's flags byte to 1. It may differ
    // from piece to piece within one text.
    bool wide;
};

// A formula's text result in a STRING record whose characters go on in CONTINUE records: the
// first piece behind the character count and a flags byte, each further piece behind a flags
// byte of its own. count: the character count written (the pieces' total unless given).
static QByteArray continuedString(const std::vector<Piece> &pieces, int count = -1)
{
    // Gives only the characters; the count and flags bytes are added by the caller, because they
    // differ between the first record and those that follow.
    auto chars = [](const Piece &p) {
        QByteArray out;
        for (QChar c : p.chars) out += p.wide ? u16(c.unicode()) : u8(c.unicode());
        return out;
    };
    // Counts characters over all pieces, whatever their width: "abc", "жз" and "xyz" give 8,
    // though they take 3, 4 and 3 bytes.
    int total = 0;
    for (const Piece &p : pieces) total += int(p.chars.size());
    // There must be at least one piece. A count given by the caller is written as it is, so
    // continuedString({{"abc", false}}, 10) promises 10 characters and stores 3.
    QByteArray out = record(0x0207, u16(count < 0 ? total : count) + u8(pieces[0].wide ? 1 : 0) + chars(pieces[0]));
    // The count is not repeated here, so a reader has to carry the number of characters still due
    // from one record to the next.
    for (size_t i = 1; i < pieces.size(); ++i) out += record(0x003C, u8(pieces[i].wide ? 1 : 0) + chars(pieces[i]));
    return out;
}

// The alphabet over and over, starting at position from, so that pieces cut at any point join into
// one run. letters(8221) ends with "e" and letters(8223, 8221) begins with "f", since 8221 % 26 is
// 5. A lost, doubled or swapped piece breaks the sequence.
static QString letters(int count, int from = 0)
{
    // The contents are undefined until the loop has set each position.
    QString s(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) s[i] = QChar(u'a' + (from + i) % 26);
    return s;
}

// Like CellCase but without globals, which none of these cases needs.
struct LongTextCase {
    const char *what;
    int biff;
    // The formula and its STRING pieces often have a NUMBER record behind them, which shows that
    // reading goes on at the right record after the text.
    QByteArray records;
    // Must list that following number too, not just the text.
    QStringList cells;
};

// Shares its name with a plain test further down; the instantiation prefix keeps the two suites
// apart.
class LongTextsAndShortRecords : public ::testing::TestWithParam<LongTextCase> {};

// A short or odd record may cost nothing but itself: the load must succeed and the cells around it
// must be there.
TEST_P(LongTextsAndShortRecords, KeepEveryValue)
{
    const LongTextCase &c = GetParam();
    Workbook w(c.biff);
    w.sheets = {worksheet("S", c.records)};
    auto book = loadBytes(w.file());
    EXPECT_EQ(allCells(*book, 0), c.cells) << c.what;
}

// The long text splits as 8221 + 8223 + 8223 + 65 = 24732. The first record spends 3 bytes on
// count and flags, each further one a single byte for flags, so the full ones come to exactly
// 8224. A text is complete when its count is reached: "done" has its 4 characters, so the "zz"
// behind it is dropped. With a count of 10 and no CONTINUE, "abc" is kept and the NUMBER record is
// still read as a cell.
INSTANTIATE_TEST_SUITE_P(
    Records, LongTextsAndShortRecords,
    ::testing::Values(
        LongTextCase{"formula text in 8-bit and UTF-16 pieces", 8,
                     formula(0, 0, special(0), tokens5) +
                         continuedString({{"abc", false}, {QStringLiteral("жз"), true}, {"xyz", false}}) + number(1, 0, 7),
                     {"0,0=s:abcжзxyz", "1,0=n:7"}},
        // 24,732 characters in records of at most 8,224 bytes, as the spreadsheet program writes them
        LongTextCase{"24,732-character formula text", 8,
                     formula(0, 0, special(0), tokens5) +
                         continuedString({{letters(8221), false}, {letters(8223, 8221), false},
                                          {letters(8223, 8221 + 8223), false}, {letters(65, 8221 + 2 * 8223), false}}),
                     {"0,0=s:" + letters(24732)}},
        LongTextCase{"UTF-16 formula text that goes on in 8 bits", 8,
                     formula(0, 0, special(0), tokens5) + continuedString({{QStringLiteral("日本"), true}, {"ok", false}}),
                     {"0,0=s:日本ok"}},
        LongTextCase{"a CONTINUE record after the whole text is not part of it", 8,
                     formula(0, 0, special(0), tokens5) + continuedString({{"done", false}}) +
                         record(0x003C, u8(0) + QByteArray("zz")) + number(1, 0, 3),
                     {"0,0=s:done", "1,0=n:3"}},
        LongTextCase{"a count beyond the characters there keeps those that are", 8,
                     formula(0, 0, special(0), tokens5) + continuedString({{"abc", false}}, 10) + number(1, 0, 4),
                     {"0,0=s:abc", "1,0=n:4"}},
        LongTextCase{"empty DIMENSIONS record of type 0", 8, record(0x0000, {}) + number(0, 0, 1), {"0,0=n:1"}},
        LongTextCase{"DIMENSIONS record cut short", 8, record(0x0200, u32(0) + u32(5)) + number(2, 1, 2), {"2,1=n:2"}},
        LongTextCase{"BIFF5 DIMENSIONS record cut short", 5, record(0x0200, u16(0) + u16(1)) + number(0, 3, 5), {"0,3=n:5"}},
        LongTextCase{"BIFF8 DIMENSIONS record whole", 8, record(0x0200, u32(0) + u32(1) + u16(0) + u16(1) + u16(0)) + number(0, 0, 6),
                     {"0,0=n:6"}}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

namespace {

// Collects the global logger's messages for as long as it lives. It must be created before the
// load it watches, and the logger refers to it by pointer, so it has to stay in place.
class LogLines : public TLogAppender {
public:
    LogLines() { TLog::GetGlobalLogger()->AddAppender(this); }
    // Runs before Lines is destroyed, so the logger has let go of the appender by the time its
    // list goes away.
    ~LogLines() override { TLog::GetGlobalLogger()->RemoveAppender(this); }
    void Append(const QString &text) override { Lines.append(text); }
    // All messages, related or not; tests filter them by a piece of text before counting.
    QStringList Lines;
};

}  // namespace

// The parameterized cases show that the values survive a short record; this one shows that the
// skipping is logged, with the file, the sheet and both sizes.
TEST(LongTextsAndShortRecords, AShortDimensionsRecordIsReported)
{
    Workbook w(8);
    // Type 0x0000 is the old DIMENSIONS id, here inside a BIFF8 sheet and with no payload at all.
    w.sheets = {worksheet("Data", record(0x0000, {}) + number(0, 0, 1))};
    LogLines log;
    // The workbook is dropped at once, because only the messages of the load matter.
    loadBytes(w.file());
    const QStringList warnings = log.Lines.filter(QStringLiteral("DIMENSIONS"));
    // Fatal, as the next line takes the first element. The full log is printed, so that a changed
    // wording can be told from a missing message.
    ASSERT_EQ(warnings.size(), 1) << log.Lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("test.xls: sheet \"Data\": a DIMENSIONS record of 0 bytes, shorter than its 12, is skipped")))
        << warnings[0].toStdString();
}

// A macro sheet may hold cells a user meant to import: leaving it out is said once per sheet, by
// its name. Chart sheets, embedded charts and VB modules hold no such cells and pass in silence.
TEST(SkippedSubstreams, EachMacroSheetIsNamedOnceAndNothingElseIsSaid)
{
    // %1 takes the sheet name, and the complete sentence is compared; a change of wording in the
    // reader has to be made here as well.
    const QString macroWarning = QStringLiteral("test.xls: sheet \"%1\" is not a worksheet (an Excel 4 macro sheet); it is read without cells");
    struct Case {
        const char *what;
        QByteArray file;
        // Empty where the load must say nothing of the kind.
        QStringList warnings;  // of the lines that say "is not a worksheet"
    };
    // Each file has exactly one worksheet and it is called "Data", so a single check of the names
    // serves all cases.
    const Case cases[] = {
        {"one macro sheet", sheetsFile(8, {Sheet{"Macro1", 1, Bof::Macro, number(0, 0, 99)}, worksheet("Data", number(0, 0, 1))}),
         {macroWarning.arg(QStringLiteral("Macro1"))}},
        {"two macro sheets around a worksheet",
         sheetsFile(8, {Sheet{"Auto", 1, Bof::Macro, {}}, worksheet("Data", number(0, 0, 1)), Sheet{"Tools", 1, Bof::Macro, label(0, 0, "x")}}),
         {macroWarning.arg(QStringLiteral("Auto")), macroWarning.arg(QStringLiteral("Tools"))}},
        {"BIFF5 macro sheet", sheetsFile(5, {worksheet("Data", number(0, 0, 1)), Sheet{"Makro", 1, Bof::Macro, number(1, 1, 2)}}),
         {macroWarning.arg(QStringLiteral("Makro"))}},
        {"chart sheet", sheetsFile(8, {worksheet("Data", number(0, 0, 1)), Sheet{"Chart", 2, Bof::Chart, number(3, 3, 99)}}), {}},
        {"embedded chart",
         sheetsFile(8, {worksheet("Data", number(0, 0, 1) + Workbook(8).bof(Bof::Chart) + record(0x000A, {}) + number(1, 0, 3))}), {}},
        {"VB module", sheetsFile(5, {Sheet{"Module1", 6, Bof::VBModule, number(0, 0, 99)}, worksheet("Data", number(2, 1, 4))}), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new collector for each case, so that the counts do not include the lines of the case
        // before.
        LogLines log;
        auto book = loadBytes(c.file);
        EXPECT_EQ(sheetNames(*book), QStringList{QStringLiteral("Data")});
        // The total is checked as well as the single warnings: two macro sheets give 2 lines here
        // and one match for each name below, which leaves no room for a repeat or for a line about
        // another sheet.
        EXPECT_EQ(log.Lines.filter(QStringLiteral("is not a worksheet")).size(), c.warnings.size()) << log.Lines.join(u'\n').toStdString();
        for (const QString &warning : c.warnings)
            EXPECT_EQ(log.Lines.filter(warning).size(), 1) << warning.toStdString() << " in:\n" << log.Lines.join(u'\n').toStdString();
    }
}

// --- shared strings ----------------------------------------------------------------------------

struct SstCase {
    const char *what;
    // Each border between pieces is a record border, so a case puts the split exactly where it
    // wants it.
    std::vector<QByteArray> pieces;  // the SST payload, then one CONTINUE payload each
    // Also sets how many cells refer to the table. Cases that expect an error still list one
    // string, "x", which is never compared.
    QStringList strings;
    // Part of the expected message; empty when the load must succeed.
    QString error;
};

// The cases differ only in the string table, so the fixture has nothing to hold.
class SharedStrings : public ::testing::TestWithParam<SstCase> {};

// The strings are read through cells and not from the table directly, so a shift in the table's
// indexes shows up as a wrong text.
TEST_P(SharedStrings, ReadAcrossContinueRecords)
{
    const SstCase &c = GetParam();
    Workbook w(8);
    w.globals = record(0x00FC, c.pieces[0]);
    // Must follow the SST record directly, since a CONTINUE record belongs to whatever record
    // stands before it.
    for (size_t i = 1; i < c.pieces.size(); ++i) w.globals += record(0x003C, c.pieces[i]);
    QByteArray cells;
    // Cell i of column 0 refers to string i, which lets the loop below compare by row.
    for (int i = 0; i < c.strings.size(); ++i) cells += record(0x00FD, cell(i, 0, 15) + u32(uint32_t(i)));
    w.sheets = {worksheet("S", cells)};
    if (!c.error.isEmpty()) {
        EXPECT_TRUE(loadError(w.file()).contains(c.error)) << c.what << ": " << loadError(w.file()).toStdString();
        // A failed load leaves no workbook to look into.
        return;
    }
    auto book = loadBytes(w.file());
    // cellText takes the sheet, then the column, then the row, the reverse of cell(row, col) in
    // the builders.
    for (int i = 0; i < c.strings.size(); ++i)
        EXPECT_EQ(xlstest::cellText(*book, 0, 0, i), QStringLiteral("s:") + c.strings[i]) << c.what << " string " << i;
}

// The total number of uses and the number of distinct strings, both set to count. The case with
// 1000 declares far more than the one string it holds, and reading must stop at the data's end.
static QByteArray sstHead(int count) { return u32(uint32_t(count)) + u32(uint32_t(count)); }
// Ends at the first zero byte, so it cannot carry binary data.
static QByteArray latin(const char *s) { return QByteArray(s); }
// Bare code units with no count or flags; the cases write those themselves so that they can cut a
// string at any byte.
static QByteArray utf16(const QString &s)
{
    QByteArray out;
    for (QChar c : s) out += u16(c.unicode());
    return out;
}

// A CONTINUE record opens with a flags byte only when it goes on within the characters; a new
// string's header or formatting runs follow at once. A split right after the header counts as
// within the characters, and the new flags byte then overrides the header's. Flags 0x0D mean
// 16-bit text with runs and phonetic data: the 2 runs take 8 bytes, 4 on each side of the border,
// then come the 4 bytes "PHON", and only after them the header of "n".
INSTANTIATE_TEST_SUITE_P(
    Splits, SharedStrings,
    ::testing::Values(
        SstCase{"8-bit characters split in the middle",
                {sstHead(2) + u16(10) + u8(0) + latin("abcd"), u8(0) + latin("efghij") + u16(2) + u8(0) + latin("ok")},
                {"abcdefghij", "ok"}, {}},
        SstCase{"8-bit string that goes on in UTF-16",
                {sstHead(1) + u16(5) + u8(0) + latin("ab"), u8(1) + utf16(QStringLiteral("жзи"))},
                {"abжзи"}, {}},
        SstCase{"UTF-16 string that goes on in 8 bits",
                {sstHead(1) + u16(4) + u8(1) + utf16(QStringLiteral("жз")), u8(0) + latin("\xE9x")},
                {"жзéx"}, {}},
        SstCase{"characters start right at the border",
                {sstHead(2) + u16(3) + u8(0), u8(1) + utf16(QStringLiteral("абв")) + u16(1) + u8(0) + latin("z")},
                {"абв", "z"}, {}},
        SstCase{"header of the next string starts the CONTINUE record",
                {sstHead(2) + u16(2) + u8(0) + latin("ab"), u16(2) + u8(0) + latin("cd")},
                {"ab", "cd"}, {}},
        SstCase{"rich text whose runs and phonetic data continue",
                {sstHead(2) + u16(3) + u8(0x0D) + u16(2) + u32(4) + utf16(QStringLiteral("xyz")) + u16(0) + u16(0),
                 u16(1) + u16(1) + latin("PHON") + u16(1) + u8(0) + latin("n")},
                {"xyz", "n"}, {}},
        SstCase{"declared count larger than the strings there", {sstHead(1000) + u16(1) + u8(0) + latin("q")}, {"q"}, {}},
        SstCase{"characters cut off without CONTINUE", {sstHead(1) + u16(10) + u8(0) + latin("abc")}, {"x"},
                QStringLiteral("CONTINUE record is missing in SST")},
        SstCase{"unknown string flags", {sstHead(1) + u16(1) + u8(0x30) + latin("a")}, {"x"},
                QStringLiteral("STT: Unhandled string type in Read (30)")}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

// --- formats and workbook settings -------------------------------------------------------------

static QByteArray xf8(int font, int format) { return record(0x00E0, u16(font) + u16(format) + u16(0x0001) + u8(0x20) + u8(0) + QByteArray(12, '\0')); }
// The BIFF8 form, with the name written by str8. The BIFF5 case repeats the same fields with
// bytes8 for the name.
static QByteArray font8(const QString &name) { return record(0x0031, u16(200) + u16(0) + u16(0x7FFF) + u16(400) + u16(0) + u8(0) + u8(0) + u8(0) + u8(0) + str8(name)); }

// Follows a format from the file's FORMAT and XF records to the style a cell ends up with. Ids the
// model cannot show fall back: the undefined 300 becomes 0, and font index 77 becomes font 0, the
// style sheet's own default.
TEST(Formats, CellsCarryTheNumberFormatOfTheirXF)
{
    struct Case {
        const char *what;
        int biff;
        // Empty for built-in and undefined ids, which have no text in the file.
        QByteArray formatRecord;
        // The format id that XF 16 names, before any fallback.
        int xfFormat;
        int xfFont;
        // The id after the fallback; equal to xfFormat where the file or the model knows the
        // format.
        int expectedFormat;
        // One more than the file's index, because the style sheet puts its default font first. It
        // is compared for BIFF8 only.
        int expectedFont;
    } cases[] = {
        {"BIFF8 custom format", 8, record(0x041E, u16(164) + str16(QStringLiteral("0.000"))), 164, 0, 164, 1},
        {"BIFF8 built-in date", 8, {}, 14, 1, 14, 2},
        {"format id never defined", 8, {}, 300, 0, 0, 1},
        // East Asian built-in date and time ids without a text render as the short date and the time
        {"East Asian date id", 8, {}, 56, 0, 14, 1},
        {"East Asian date id below 50", 8, {}, 30, 0, 14, 1},
        {"East Asian time id", 8, {}, 33, 0, 20, 1},
        {"East Asian id the file gives a text", 8, record(0x041E, u16(57) + str16(QStringLiteral("yyyy"))), 57, 0, 57, 1},
        {"font index beyond the fonts", 8, {}, 0, 77, 0, 0},
        {"BIFF5 date cells keep their date format", 5, record(0x041E, u16(165) + bytes8("yyyy-mm-dd")), 165, 0, 165, 1},
    };
    for (const Case &c : cases) {
        Workbook w(c.biff);
        w.globals = font8(QStringLiteral("Arial")) + font8(QStringLiteral("Courier")) + c.formatRecord;
        // Replaces the globals just built, so the BIFF5 file has one font and no BIFF8 strings.
        if (c.biff == 5) w.globals = record(0x0031, u16(200) + u16(0) + u16(0x7FFF) + u16(400) + u16(0) + u8(0) + u8(0) + u8(0) + u8(0) + bytes8("Arial")) + c.formatRecord;
        // Fills indexes 0 to 15 with plain formats, which makes the XF under test number 16 and
        // sets it apart from the default 15 of the other cells.
        for (int i = 0; i < 16; ++i) w.globals += xf8(0, 0);
        w.globals += xf8(c.xfFont, c.xfFormat);  // XF 16
        w.sheets = {worksheet("S", number(0, 0, 45000, 16))};
        auto book = loadBytes(w.file());
        const TXLSCellMMU &cells = book->GetItems(0).Data().Cells();
        const int xf = TXLSCellMMU::GetStyleIndex(cells.FindCell(0, 0));
        EXPECT_EQ(xf, 17) << c.what;  // one past the file's index: the model's list starts with its default XF
        const TXmDataStyleSheet &styles = book->Model().StyleSheet();
        // Asked through the XF and not the raw id, so the mapping of the East Asian ids, such as
        // 56 to 14 and 33 to 20, is included.
        EXPECT_EQ(styles.NumberFormatIdOfXF(xf), c.expectedFormat) << c.what;
        if (c.biff == 8) {
            EXPECT_EQ(styles.XFs().GetItems(xf).Font, c.expectedFont) << c.what;
        }
    }
}

// BIFF never uses font index 4, so records and indexes part after the fourth font: the fifth
// record is font 5. Without a placeholder every later font reference would be off by one.
TEST(Formats, DateModeAndFontGap)
{
    Workbook w(8);
    // DATEMODE with 1 selects the 1904 date system.
    w.globals = record(0x0022, u16(1));
    for (int i = 0; i < 6; ++i) w.globals += font8(QStringLiteral("F%1").arg(i));
    w.sheets = {worksheet("S", number(0, 0, 1))};
    auto book = loadBytes(w.file());
    EXPECT_TRUE(book->Model().Workbook().Date1904);
    // Fonts 0 to 3, a placeholder for the index the format leaves out, then fonts 4 and 5, all
    // behind the style sheet's own default font.
    auto &fonts = book->Model().StyleSheet().Fonts();
    // 1 default + 4 fonts + 1 placeholder + 2 fonts = 8. File index n sits at n + 1: F3 is index 3
    // at position 4, the placeholder index 4 at 5, and F4 index 5 at 6. The size check is fatal
    // because those positions are read next.
    ASSERT_EQ(fonts.size(), size_t(8));
    EXPECT_EQ(fonts[4].Name, QStringLiteral("F3"));
    EXPECT_TRUE(fonts[5].Name.isEmpty());
    EXPECT_EQ(fonts[6].Name, QStringLiteral("F4"));
}

// --- encryption --------------------------------------------------------------------------------

static Workbook encryptedBook(const QString &password)
{
    Workbook w(8);
    // A fixed value, so the same password always gives the same file.
    const QByteArray verifier = QByteArray::fromHex("5f4e3d2c1b0a99887766554433221100");
    // The password and salt must be the ones the stream is encrypted with, or the password check
    // and the data would disagree.
    w.filePass = rc4test::filePassPayload(password, w.salt, verifier);
    w.encryptWith = password;
    // One narrow and one wide string, so that both kinds of characters pass through decryption.
    w.globals = record(0x00FC, sstHead(2) + u16(5) + u8(0) + latin("hello") + u16(3) + u8(1) + utf16(QStringLiteral("мир")));
    QByteArray cells;
    // Enough records that the stream runs over several 1024-byte blocks.
    for (int r = 0; r < 300; ++r) cells += number(r, 0, r * 1.5);
    // Column 1 of the first two rows refers to the two shared strings, which lie in the globals
    // and so in another part of the stream than the cells.
    cells += record(0x00FD, cell(0, 1, 15) + u32(0)) + record(0x00FD, cell(1, 1, 15) + u32(1));
    w.sheets = {worksheet("Secret", cells), worksheet("Other", label(0, 0, QStringLiteral("end")))};
    // Stored the other way round, so that only the (never encrypted) stream offsets tell which
    // substream belongs to which sheet.
    w.bodyOrder = {1, 0};
    return w;
}

// No password is handed over: the reader has to try the default one by itself and then read on
// without asking.
TEST(Encryption, DefaultPasswordWorkbookReadsLikeAPlainOne)
{
    auto book = loadBytes(encryptedBook(BIFFDefaultPassword).file());
    ASSERT_EQ(sheetNames(*book), QStringList({"Secret", "Other"}));
    // Row 299, column 0, is the last of the numbers: 299 * 1.5 = 448.5. At 18 bytes a record it
    // lies more than 5 KB into the sheet, so it comes out right only if the key has changed at
    // each 1024-byte block.
    EXPECT_EQ(xlstest::cellText(*book, 0, 0, 299), QStringLiteral("n:448.5"));
    EXPECT_EQ(xlstest::cellText(*book, 0, 1, 0), QStringLiteral("s:hello"));
    EXPECT_EQ(xlstest::cellText(*book, 0, 1, 1), QStringLiteral("s:мир"));
    // This sheet is stored first but listed second.
    EXPECT_EQ(xlstest::cellText(*book, 1, 0, 0), QStringLiteral("s:end"));
}

TEST(Encryption, OtherEncryptionIsRefusedWithItsCode)
{
    Workbook cryptoApi = encryptedBook(BIFFDefaultPassword);
    // Only the FILEPASS payload is replaced. The type 1 is that of RC4, and the version after it
    // makes it the CryptoAPI kind; the body need not match, since the reader stops at this record.
    cryptoApi.filePass = u16(1) + u16(4) + u16(2) + QByteArray(200, '\x11');
    Workbook xorObfuscation(8);
    xorObfuscation.filePass = u16(0) + u16(0x1234) + u16(0x5678);
    Workbook biff5(5);
    // BIFF5 has no type field, so the payload is the key and hash alone.
    biff5.filePass = u16(0x1234) + u16(0x5678);
    struct {
        const char *what;
        QByteArray file;
        int code;
        QString text;
        // The BIFF8 BOF takes 4 + 16 = 20 bytes, hexadecimal 14. The BIFF5 one takes 4 + 8 = 12,
        // hence the 0000000C of the last case.
        const char *offset = "00000014";  // the FILEPASS record follows the globals BOF
    } cases[] = {
        {"another password", encryptedBook(QStringLiteral("secret")).file(), 1003,
         QStringLiteral("E1003: File is encrypted, password missing. If you think the file is unencrypted, try \"VelvetSweatshop\"")},
        {"CryptoAPI RC4", cryptoApi.file(), 1002, QStringLiteral("E1002: Unknown type of encryption")},
        {"XOR obfuscation", xorObfuscation.file(), 1002, QStringLiteral("E1002: Unknown type of encryption")},
        {"BIFF5 obfuscation", biff5.file(), 1002, QStringLiteral("E1002: Unknown type of encryption"), "0000000C"},
    };
    for (const auto &c : cases) {
        try {
            loadBytes(c.file);
            // Not fatal, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EXLSError &e) {
            EXPECT_EQ(e.Code(), c.code) << c.what;
            // Record 0 is the BOF and 002F is the FILEPASS id. The text from the reader comes
            // after a carriage return, which is why start and end are checked apart.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Error on reading record # 1, 002F Offs: %1\r").arg(QLatin1String(c.offset))))
                << c.what << ": " << e.what();
            EXPECT_TRUE(e.Message().endsWith(c.text)) << c.what << ": " << e.what();
        }
    }
}

// A password-protected .xlsx is a compound file too, so it reaches this reader. The contents are
// filler, so the streams' names must be enough to recognise it, and the code is the same 1003 as
// for an .xls with another password.
TEST(Encryption, EncryptedOpenXmlPackageAsksForAPassword)
{
    cfbtest::CfbBuilder cfb;
    cfb.add(QStringLiteral("EncryptionInfo"), QByteArray(100, 'i'));
    cfb.add(QStringLiteral("EncryptedPackage"), QByteArray(5000, 'p'));
    try {
        loadBytes(cfb.build());
        FAIL() << "no error";
    } catch (const EXLSError &e) {
        EXPECT_EQ(e.Code(), 1003);
    }
}

// --- damaged and foreign files -----------------------------------------------------------------

TEST(Failures, AreReportedWithTheRecordAndItsOffset)
{
    Workbook badRecord(8);
    // The good cell in front shows that the failure comes at the bad record and not at the start
    // of the sheet.
    badRecord.sheets = {worksheet("S", number(0, 0, 1) + record(0x9999, QByteArray(4, '\0')))};
    Workbook bigBof(8);
    cfbtest::CfbBuilder bigBofFile;
    // Written by hand to get a BOF of 4 + 300 bytes, which the reader must refuse at record 0.
    bigBofFile.add(QStringLiteral("Workbook"), record(0x0809, u16(0x0600) + u16(5) + QByteArray(300, '\0')) + record(0x000A, {}));
    cfbtest::CfbBuilder noStream;
    noStream.add(QStringLiteral("Something"), QByteArray(10, 'x'));
    cfbtest::CfbBuilder noBof;
    // A full-length NUMBER record stands where the BOF belongs, so it is the record's type and not
    // its size that is wrong.
    noBof.add(QStringLiteral("Workbook"), record(0x0203, QByteArray(14, '\0')));
    const QByteArray shortRecord = [] {
        Workbook w(8);
        // The payload ends after 8 of its 14 bytes, in the middle of the double.
        w.sheets = {worksheet("S", record(0x0203, cell(0, 0, 15) + u16(1)))};
        return w.file();
    }();
    struct {
        const char *what;
        QByteArray file;
        QString message;
    } cases[] = {
        {"record id with the top bit set", badRecord.file(), QStringLiteral("Bad record in file")},
        {"globals BOF longer than 256 bytes", bigBofFile.build(), QStringLiteral("Error on reading record # 0, 0809 Offs: 00000000\rInvalid BOF size")},
        {"compound file without a workbook stream", noStream.build(), QStringLiteral("The file is not an Excel workbook")},
        {"workbook stream that starts without BOF", noBof.build(), QStringLiteral("The file is not an Excel workbook")},
        {"cell record shorter than its fields", shortRecord, QStringLiteral("Record is too short")},
        {"raw BIFF4 workbook", QByteArray("\x09\x04\x06\x00\x00\x00\x00\x01\x00\x00", 10), QStringLiteral("BIFF4 Workbook unhandled")},
    };
    for (const auto &c : cases) EXPECT_TRUE(loadError(c.file).contains(c.message)) << c.what << ": " << loadError(c.file).toStdString();
    // The record number and offset depend on how the builder lays out the globals, so only their
    // form is checked: decimal digits, then eight uppercase hexadecimal ones.
    EXPECT_TRUE(loadError(badRecord.file()).contains(QRegularExpression(QStringLiteral("^Error on reading record # \\d+, 9999 Offs: [0-9A-F]{8}\r"))));
}

// --- BIFF2 to BIFF4 files ----------------------------------------------------------------------

TEST(OldVersions, RawFilesGiveOneSheetWithTheirCells)
{
    const QByteArray eof = record(0x000A, {});
    // BIFF2 cells have three attribute bytes where later versions have a 2-byte XF index.
    const QByteArray attr(3, '\0');
    // Raw record streams without a compound file around them. Record ids and layouts change with
    // the version: a BIFF2 formula has one byte each for flags and token length, BIFF3 and BIFF4
    // two each, and the FORMULA id goes from 0006 to 0206 to 0406. In BIFF4 the text result again
    // comes from the STRING record behind its formula, here with a count and plain bytes.
    struct {
        const char *what;
        QByteArray file;
        QStringList cells;
    } cases[] = {
        {"BIFF2",
         record(0x0009, u16(0x0002) + u16(0x0010)) + record(0x0002, u16(0) + u16(0) + attr + u16(7)) +
             record(0x0003, u16(0) + u16(1) + attr + f64(2.5)) + record(0x0004, u16(1) + u16(0) + attr + bytes8("caf\xE9")) +
             record(0x0006, u16(1) + u16(1) + attr + f64(12) + u8(0) + u8(3) + QByteArray("\x1E\x0C\x00", 3)) + eof,
         {"0,0=n:7", "0,1=n:2.5", "1,0=s:café", "1,1=n:12"}},
        {"BIFF3",
         record(0x0209, u16(0x0300) + u16(0x0010)) + number(0, 0, 1.25) + record(0x0204, cell(0, 1, 0) + u16(2) + QByteArray("hi")) +
             record(0x0206, cell(1, 0, 0) + f64(3) + u16(0) + u16(3) + tokens5) + eof,
         {"0,0=n:1.25", "0,1=s:hi", "1,0=n:3"}},
        {"BIFF4 with cached formula results",
         record(0x0409, u16(0x0400) + u16(0x0010)) + record(0x041E, u16(0) + bytes8("0.00")) +
             record(0x0443, u8(0) + u8(0) + QByteArray(10, '\0')) +
             record(0x0406, cell(0, 0, 0) + f64(6.5) + u16(0) + u16(3) + tokens5) +
             record(0x0406, cell(0, 1, 0) + special(0) + u16(0) + u16(3) + tokens5) + record(0x0207, u16(3) + QByteArray("abc")) +
             record(0x0406, cell(0, 2, 0) + special(1, 0) + u16(0) + u16(3) + tokens5) + eof,
         {"0,0=n:6.5", "0,1=s:abc", "0,2=b:0"}},
    };
    for (const auto &c : cases) {
        auto book = loadBytes(c.file);
        // These files have no sheet list to take a name from, so the reader supplies "Sheet1".
        EXPECT_EQ(sheetNames(*book), QStringList{"Sheet1"}) << c.what;
        EXPECT_EQ(allCells(*book, 0), c.cells) << c.what;
    }
}
