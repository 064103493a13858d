// The .xlsx reader over packages built in the test: cell types, strings, formulas, references,
// sheet kinds, and the refusal of packages it can not read.
#include "spreadsheet/xlsx/XLSReadXLSX.h"

#include "XlsxModel.h"
#include "XlsxPackage.h"
#include "frame/base/UException.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using xlsxtest::Package;

QString ReadError(const QByteArray &bytes, const TXLSZipLimits &limits = TXLSZipLimits())
{
    xlsxtest::Model model;
    try {
        model.Read(bytes, limits);
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("no error");
}

std::string Strings(int count)
{
    std::string s;
    for (int i = 0; i < count; ++i) s += "<si><t>text" + std::to_string(i) + "</t></si>";
    return s;
}

struct CellCase {
    const char *name;
    std::string rows;                                        // sheetData content
    std::vector<std::pair<const char *, std::string>> cells; // reference -> description
    std::string sst = Strings(13);
};

const CellCase kCellCases[] = {
    {"shared string index", "<row r='5'><c r='C5' t='s'><v>12</v></c></row>", {{"C5", "s:text12"}}},
    {"blank with format", "<row r='1'><c r='A1' s='3'/></row>", {{"A1", "blank"}}},
    {"numbers", "<row r='1'><c r='A1'><v>12.5</v></c><c r='B1'><v>-1E-3</v></c><c r='C1' t='n'><v>1e12</v></c></row>",
     {{"A1", "n:12.5"}, {"B1", "n:-0.001"}, {"C1", "n:1000000000000"}}},
    {"booleans", "<row r='1'><c r='A1' t='b'><v>1</v></c><c r='B1' t='b'><v>0</v></c></row>", {{"A1", "b:1"}, {"B1", "b:0"}}},
    {"errors", "<row r='1'><c r='A1' t='e'><v>#N/A</v></c><c r='B1' t='e'><v>#DIV/0!</v></c></row>", {{"A1", "e:7"}, {"B1", "e:2"}}},
    {"unknown error literal kept as text", "<row r='1'><c r='A1' t='e'><v>#SPILL!</v></c></row>", {{"A1", "s:#SPILL!"}}},
    {"date cell becomes a serial date",
     "<row r='1'><c r='A1' t='d'><v>2020-01-01</v></c><c r='B1' t='d'><v>2020-01-01T12:00:00Z</v></c>"
     "<c r='C1' t='d'><v>1900-02-28</v></c><c r='D1' t='d'><v>1900-03-01</v></c></row>",
     {{"A1", "n:43831"}, {"B1", "n:43831.5"}, {"C1", "n:59"}, {"D1", "n:61"}}},
    {"date that is no date stays text", "<row r='1'><c r='A1' t='d'><v>someday</v></c></row>", {{"A1", "s:someday"}}},
    {"string cell", "<row r='1'><c r='A1' t='str'><v>plain &amp; simple</v></c></row>", {{"A1", "s:plain & simple"}}},
    {"inline string", "<row r='1'><c r='A1' t='inlineStr'><is><t>x</t></is></c></row>", {{"A1", "s:x"}}},
    {"inline string with runs is joined",
     "<row r='1'><c r='A1' t='inlineStr'><is><r><rPr><b/></rPr><t>bold</t></r><r><t xml:space='preserve'> plain</t></r>"
     "<rPh sb='0' eb='1'><t>PHON</t></rPh></is></c></row>",
     {{"A1", "s:bold plain"}}},
    {"escapes decoded once", "<row r='1'><c r='A1' t='inlineStr'><is><t>a_x000D_b_x005F_x000D_</t></is></c><c r='B1' t='s'><v>0</v></c></row>",
     {{"A1", "s:a\rb_x000D_"}, {"B1", "s:line\r\nbreak_x0041_"}},
     "<si><t>line_x000D_\nbreak_x005F_x0041_</t></si>"},
    {"raw line ends read as LF, escaped and referenced CR stay",
     "<row r='1'><c r='A1' t='inlineStr'><is><t>a\r\nb\rc</t></is></c><c r='B1' t='s'><v>0</v></c>"
     "<c r='C1' t='str'><v>x&#13;\r\ny</v></c></row>",
     {{"A1", "s:a\nb\nc"}, {"B1", "s:one\ntwo\r\nthree"}, {"C1", "s:x\r\ny"}},
     "<si><r><t>one\r\n</t></r><r><t>two_x000D_\r\nthree</t></r></si>"},
    {"shared string with runs is joined", "<row r='1'><c r='A1' t='s'><v>0</v></c></row>", {{"A1", "s:ab"}},
     "<si><r><t>a</t></r><r><rPr/><t>b</t></r></si>"},
    {"lower-case references read, row 0 skipped",
     "<row r='0'><c r='A0'><v>9</v></c></row><row r='1'><c r='a1'><v>1</v></c><c r='$b$1'><v>2</v></c></row>"
     "<row r='2'><c r='c0'><v>5</v></c><c r='xfd2'><v>3</v></c></row>",
     {{"A1", "n:1"}, {"B1", "n:2"}, {"C2", "none"}, {"XFD2", "n:3"}}},
    {"unknown type read as text", "<row r='1'><c r='A1' t='x'><v>what</v></c></row>", {{"A1", "s:what"}}},
    {"not a number read as text", "<row r='1'><c r='A1'><v>12abc</v></c></row>", {{"A1", "s:12abc"}}},
    {"empty value is blank", "<row r='1'><c r='A1'><v></v></c><c r='B1' t='s'><v/></c></row>", {{"A1", "blank"}, {"B1", "blank"}}},
    {"formula without cached value is blank", "<row r='2'><c r='B2'><f>A1*2</f></c></row>", {{"B2", "blank"}}},
    {"formula results",
     "<row r='1'><c r='A1'><f>1+1</f><v>2</v></c><c r='B1' t='str'><f>\"a\"&amp;\"b\"</f><v>ab</v></c>"
     "<c r='C1' t='b'><f>TRUE()</f><v>1</v></c><c r='D1' t='e'><f>NA()</f><v>#N/A</v></c>"
     "<c r='E1' t='e'><f>X()</f><v>#FOO</v></c><c r='F1' t='str'><f>\"\"</f><v></v></c></row>",
     {{"A1", "fn:2"}, {"B1", "fs:ab"}, {"C1", "fb:1"}, {"D1", "fe:7"}, {"E1", "fs:#FOO"}, {"F1", "fs:"}}},
    {"shared formula dependents keep their values",
     "<row r='1'><c r='A1'><f t='shared' ref='A1:A2' si='0'>B1+1</f><v>3</v></c></row>"
     "<row r='2'><c r='A2'><f t='shared' si='0'/><v>4</v></c></row>",
     {{"A1", "fn:3"}, {"A2", "fn:4"}}},
    {"missing references continue from the previous cell and row",
     "<row><c><v>1</v></c><c><v>2</v></c></row><row><c r='C2'><v>3</v></c><c><v>4</v></c></row><row><c><v>5</v></c></row>",
     {{"A1", "n:1"}, {"B1", "n:2"}, {"C2", "n:3"}, {"D2", "n:4"}, {"A3", "n:5"}}},
    {"last cell of the sheet", "<row r='1048576'><c r='XFD1048576'><v>7</v></c></row>", {{"XFD1048576", "n:7"}}},
    {"cells out of order, the later of two writes wins",
     "<row r='1'><c r='D1'><v>4</v></c><c r='B1'><v>2</v></c><c r='A1' t='s'><v>0</v></c><c r='B1' t='s'><v>1</v></c></row>"
     "<row r='2'><c r='C2'><v>1.5</v></c></row><row r='1'><c r='C1' t='b'><v>1</v></c><c r='B1'><v>5</v></c></row>",
     {{"A1", "s:text0"}, {"B1", "n:5"}, {"C1", "b:1"}, {"D1", "n:4"}, {"C2", "n:1.5"}}},
};

class ReaderCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(ReaderCells, StoredAsExpected)
{
    const CellCase &c = GetParam();
    Package p;
    p.Parts["xl/worksheets/sheet1.xml"] = xlsxtest::Worksheet(c.rows);
    p.Parts["xl/sharedStrings.xml"] = xlsxtest::SharedStrings(c.sst);
    xlsxtest::Model model;
    model.Read(p.Build());
    for (const auto &[ref, expected] : c.cells) EXPECT_EQ(model.Describe(QString::fromLatin1(ref)), expected) << ref;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReaderCells, ::testing::ValuesIn(kCellCases), [](const auto &info) {
    std::string n = info.param.name;
    for (char &ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// A full row whose cells come last column first (as a damaged or hostile writer may send them) loads
// whole, each value in its column.
TEST(ReaderCells, AFullRowInReverseOrderLoadsWhole)
{
    auto columnName = [](int col) {
        std::string name;
        for (++col; col > 0; col = (col - 1) / 26) name.insert(name.begin(), char('A' + (col - 1) % 26));
        return name;
    };
    std::string row = "<row r='3'>";
    for (int col = 16383; col >= 0; --col) row += "<c r='" + columnName(col) + "3'><v>" + std::to_string(col) + "</v></c>";
    Package p;
    p.Parts["xl/worksheets/sheet1.xml"] = xlsxtest::Worksheet(row + "</row>");
    xlsxtest::Model model;
    model.Read(p.Build());
    for (int col = 0; col < 16384; ++col)
        ASSERT_EQ(model.Describe(QString::fromStdString(columnName(col) + "3")), "n:" + std::to_string(col)) << col;
}

TEST(ReaderCells, FormatIndexAndRowAttributesAreKept)
{
    Package p;
    p.Parts["xl/worksheets/sheet1.xml"] =
        xlsxtest::Worksheet("<row r='3' ht='30' customHeight='1' hidden='1' x14ac:dyDescent='0.25' xmlns:x14ac='urn:x'>"
                            "<c r='A3' s='2'><v>43831</v></c><c r='B3' s='99'><v>1</v></c></row>",
                            "<dimension ref='A3:B3'/>");
    xlsxtest::Model model;
    model.Errors.KeepMessages = true;
    model.Read(p.Build());
    EXPECT_EQ(model.StyleOf(QStringLiteral("A3")), 2);
    EXPECT_EQ(model.StyleOf(QStringLiteral("B3")), 0) << "a format that does not exist is dropped";
    TXLSRowHeader header;
    ASSERT_TRUE(model.Sheet().Cells().GetRowHeader(2, header));
    EXPECT_EQ(header.Height, 600);
    EXPECT_TRUE(header.Flags & TXLSRowHeader::Hidden);
    const TXLSDimension &d = model.Sheet().Cells().Dimension();
    EXPECT_EQ(std::vector<int>({d.FirstRow, d.LastRow, d.FirstCol, d.LastCol}), std::vector<int>({2, 2, 0, 1}));
}

TEST(ReaderCells, PrefixedDocumentsReadLikePlainOnes)
{
    Package p;
    p.Parts["xl/worksheets/sheet1.xml"] = "<x:worksheet xmlns:x='" + xlsxtest::kMainNs +
                                          "'><x:sheetData><x:row r='1'><x:c r='A1' t='s'><x:v>0</x:v></x:c>"
                                          "<x:c r='B1'><x:v>2.5</x:v></x:c></x:row></x:sheetData></x:worksheet>";
    p.Parts["xl/sharedStrings.xml"] = "<s:sst xmlns:s='" + xlsxtest::kMainNs + "'><s:si><s:t>prefixed</s:t></s:si></s:sst>";
    p.Parts["xl/workbook.xml"] = "<w:workbook xmlns:w='" + xlsxtest::kMainNs + "' xmlns:rel='" + xlsxtest::kRelNs +
                                 "'><w:sheets><w:sheet name='P' sheetId='1' rel:id='rId1'/></w:sheets></w:workbook>";
    xlsxtest::Model model;
    model.Read(p.Build());
    EXPECT_EQ(model.Sheet().Name(), QStringLiteral("P"));
    EXPECT_EQ(model.Describe(QStringLiteral("A1")), "s:prefixed");
    EXPECT_EQ(model.Describe(QStringLiteral("B1")), "n:2.5");
}

TEST(ReaderWorkbook, SheetListNumberFormatsAndDateSystem)
{
    Package p;
    p.Parts["xl/workbook.xml"] = Package::Workbook({{"One", "rId1"}, {"Two &amp; more", "rId4"}}, "<workbookPr date1904='1'/>");
    p.Parts["xl/_rels/workbook.xml.rels"] = Package::Rels({{"rId1", xlsxtest::kRelTypes + "worksheet", "worksheets/sheet1.xml"},
                                                           {"RID4", xlsxtest::kRelTypes + "worksheet", "/xl/worksheets/other.xml"},
                                                           {"rId3", xlsxtest::kRelTypes + "styles", "styles.xml"}});
    p.Parts["xl/worksheets/other.xml"] = xlsxtest::Worksheet("<row r='1'><c r='A1' t='d'><v>1904-01-02</v></c></row>");
    p.Parts["xl/styles.xml"] = xlsxtest::Styles(3, "<numFmts count='1'><numFmt numFmtId='164' formatCode='0.000&quot;kg&quot;'/></numFmts>");
    p.Parts.erase("xl/sharedStrings.xml");
    xlsxtest::Model model;
    model.Read(p.Build());
    ASSERT_EQ(model.Manager.Worksheets().Count(), 2);
    EXPECT_EQ(model.Sheet(1).Name(), QStringLiteral("Two & more"));
    EXPECT_TRUE(model.Manager.Workbook().Date1904);
    EXPECT_EQ(model.Describe(QStringLiteral("A1"), 1), "n:1");
    const TXmNumberFormat *format = model.Manager.StyleSheet().NumberFormats().GetItems(164);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->Format, QStringLiteral("0.000\"kg\""));
    EXPECT_EQ(model.Manager.StyleSheet().NumberFormatIdOfXF(2), 14);
}

TEST(ReaderWorkbook, SheetsWithoutCellsDoNotStopTheWorksheets)
{
    Package p;
    p.Parts["xl/workbook.xml"] = Package::Workbook({{"Chart", "rId5"}, {"Macro", "rId6"}, {"Dialog", "rId7"}, {"Data", "rId1"}});
    p.Parts["xl/_rels/workbook.xml.rels"] =
        Package::Rels({{"rId1", xlsxtest::kRelTypes + "worksheet", "worksheets/sheet1.xml"},
                       {"rId2", xlsxtest::kRelTypes + "sharedStrings", "sharedStrings.xml"},
                       {"rId5", xlsxtest::kRelTypes + "chartsheet", "chartsheets/sheet1.xml"},
                       {"rId6", "http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet", "macrosheets/sheet1.xml"},
                       {"rId7", xlsxtest::kRelTypes + "dialogsheet", "dialogsheets/sheet1.xml"}});
    p.Parts["xl/worksheets/sheet1.xml"] = xlsxtest::Worksheet("<row r='1'><c r='A1'><v>5</v></c></row>");
    // a damaged drawing of the worksheet is off the road to the cells
    p.Parts["xl/worksheets/_rels/sheet1.xml.rels"] = Package::Rels({{"rId1", xlsxtest::kRelTypes + "drawing", "../drawings/drawing1.xml"}});
    p.Parts["xl/drawings/drawing1.xml"] = "<broken";
    p.Parts["xl/drawings/_rels/drawing1.xml.rels"] = "not xml at all";
    xlsxtest::Model model;
    model.Read(p.Build());
    ASSERT_EQ(model.Manager.Worksheets().Count(), 4);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(model.Sheet(i).Cells().IsEmpty()) << i;
    EXPECT_EQ(model.Describe(QStringLiteral("A1"), 3), "n:5");
}

TEST(ReaderWorkbook, RelationshipCycleDoesNotHang)
{
    Package p;
    p.Parts["xl/worksheets/_rels/sheet1.xml.rels"] = Package::Rels({{"rId1", "urn:loop", "../workbook.xml"}});
    p.Parts["xl/_rels/workbook.xml.rels"] = Package::Rels({{"rId1", xlsxtest::kRelTypes + "worksheet", "worksheets/sheet1.xml"},
                                                           {"rId9", "urn:loop", "worksheets/sheet1.xml"}});
    p.Parts["xl/worksheets/sheet1.xml"] = xlsxtest::Worksheet("<row r='1'><c r='A1'><v>1</v></c></row>");
    xlsxtest::Model model;
    model.Read(p.Build());
    EXPECT_EQ(model.Describe(QStringLiteral("A1")), "n:1");
}

struct RefusalCase {
    const char *name;
    std::function<void(Package &)> change;
    const char *message;
};

const RefusalCase kRefusalCases[] = {
    {"no root relationships and no workbook where writers put it",
     [](Package &p) {
         p.Parts.erase("_rels/.rels");
         p.Parts["xl/book.xml"] = p.Parts["xl/workbook.xml"];
         p.Parts.erase("xl/workbook.xml");
     },
     "Can not find workbook in OPC"},
    {"no content types", [](Package &p) { p.Parts.erase("[Content_Types].xml"); }, "Can not find file [Content_Types].xml in ZIP"},
    {"two workbooks",
     [](Package &p) {
         p.Parts["_rels/.rels"] = Package::Rels({{"rId1", xlsxtest::kRelTypes + "officeDocument", "xl/workbook.xml"},
                                                 {"rId2", xlsxtest::kRelTypes + "officeDocument", "xl/workbook.xml"}});
     },
     "More than one workbook in OPC"},
    {"binary workbook",
     [](Package &p) {
         p.Parts["_rels/.rels"] = Package::Rels({{"rId1", xlsxtest::kRelTypes + "officeDocument", "xl/workbook.bin"}});
         p.Parts["xl/workbook.bin"] = std::string("\x83\x01\x00", 3);
     },
     "binary workbook (.xlsb)"},
    {"invalid cell reference",
     [](Package &p) { p.Parts["xl/worksheets/sheet1.xml"] = xlsxtest::Worksheet("<row r='2'>\n<c r='XFE2'><v>1</v></c></row>"); },
     "sheet \"Sheet1\": xl/worksheets/sheet1.xml, line 3: invalid cell reference \"XFE2\""},
    {"invalid row number",
     [](Package &p) { p.Parts["xl/worksheets/sheet1.xml"] = xlsxtest::Worksheet("<row r='1048577'><c><v>1</v></c></row>"); },
     "invalid row number \"1048577\""},
    {"shared string out of range",
     [](Package &p) { p.Parts["xl/worksheets/sheet1.xml"] = xlsxtest::Worksheet("<row r='1'><c r='B1' t='s'><v>5</v></c></row>"); },
     "cell B1: shared string 5 does not exist"},
    {"doctype in a sheet",
     [](Package &p) {
         p.Parts["xl/worksheets/sheet1.xml"] = "<!DOCTYPE w [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;'>]>" + xlsxtest::Worksheet("");
     },
     "DOCTYPE"},
    {"sheet cut short",
     [](Package &p) {
         p.Parts["xl/worksheets/sheet1.xml"] = xlsxtest::Worksheet("<row r='1'><c r='A1'><v>1</v></c></row>").substr(0, 200);
     },
     "Unexcpected end of file in XML"},
    {"utf16 sheet",
     [](Package &p) { p.Parts["xl/worksheets/sheet1.xml"] = std::string("\xFF\xFE<\0w\0/\0>\0", 10); }, "UTF-16"},
};

class ReaderRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ReaderRefusals, WithClearMessage)
{
    const RefusalCase &c = GetParam();
    Package p;
    c.change(p);
    const QString message = ReadError(p.Build());
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, ReaderRefusals, ::testing::ValuesIn(kRefusalCases), [](const auto &info) {
    std::string n = info.param.name;
    for (char &ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(ReaderLimits, ZipBombSheetFailsFast)
{
    Package p;
    std::string rows;
    const std::string row = "<row><c><v>1</v></c></row>";
    while (rows.size() < 8 * 1024 * 1024) rows += row;
    p.Parts["xl/worksheets/sheet1.xml"] = xlsxtest::Worksheet(rows);
    TXLSZipLimits limits;
    limits.MaxTotalInflated = 2 * 1024 * 1024;
    EXPECT_TRUE(ReadError(p.Build(), limits).contains(QStringLiteral("inflates to more than")));
}

}  // namespace

namespace {

TEST(ReaderWorkbook, LostStylePartOnlyCostsTheFormats)
{
    Package p;
    p.Parts.erase("xl/styles.xml");
    p.Parts["xl/worksheets/sheet1.xml"] = xlsxtest::Worksheet("<row r='1'><c r='A1' s='2'><v>43831</v></c></row>");
    xlsxtest::Model model;
    model.Read(p.Build());
    EXPECT_EQ(model.Describe(QStringLiteral("A1")), "n:43831");
    EXPECT_EQ(model.StyleOf(QStringLiteral("A1")), 0);
}

}  // namespace

namespace {

// Names the reader does not know are warnings (code 2001), once per name and part, and never
// stop the read.
TEST(ReaderWorkbook, UnknownNamesAreReportedOnce)
{
    Package p;
    std::string rows;
    for (int r = 1; r <= 50; ++r)
        rows += "<row r='" + std::to_string(r) + "' x14ac:dyDescent='0.25'><c r='A" + std::to_string(r) + "' zz='1'><v>1</v></c></row>";
    p.Parts["xl/worksheets/sheet1.xml"] =
        "<worksheet xmlns='" + xlsxtest::kMainNs + "' xmlns:x14ac='urn:x14ac'><sheetData>" + rows + "<foo/></sheetData></worksheet>";
    xlsxtest::Model model;
    model.Errors.IgnoreWarning2001 = false;
    model.Errors.KeepMessages = true;
    model.Read(p.Build());
    EXPECT_EQ(model.Describe(QStringLiteral("A50")), "n:1");
    const QString all = model.Errors.Messages.join(u'\n');
    EXPECT_EQ(model.Errors.Messages.size(), 3) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Unknown Attribute \"x14ac:dyDescent\""))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Unknown Attribute \"zz\""))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Unknown Element \"foo\""))) << all.toStdString();
}

}  // namespace
