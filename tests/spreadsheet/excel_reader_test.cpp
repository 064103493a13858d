// The workbook reader end to end: workbooks written by openpyxl and xlwt, read through the record
// loop into an in-memory writer (one sheet, all sheets, with and without a title row, row
// windows), the sheet lookup, the row positions and the failures a user sees.
#include "WorkbookFixtures.h"
#include "frame/LoopFixtures.h"

#include "frame/UGridDataConverter.h"
#include "frame/UIterativeConverter.h"
#include "frame/base/UException.h"
#include "spreadsheet/UAdaptiveExcelReader.h"
#include "spreadsheet/UExcelObject.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

using namespace loopfixtures;
using namespace workbookfixtures;

namespace {

// Orders and More hold data under the titles Id, Name; Empty has no cell; Titles only its title
// row; Narrow is one column wide. Empty comes before the others, so list positions and the
// workbook's own sheet positions differ.
QList<TSheetSpec> OrdersBook()
{
    return {
        {QStringLiteral("Orders"), {{"Id", "Name"}, {1, "a"}, {2, "b"}, {3, "c"}}},
        {QStringLiteral("Empty"), {}},
        {QStringLiteral("Titles"), {{"Id", "Name"}}},
        {QStringLiteral("More"), {{"Id", "Name"}, {4, "d"}, {5, "e"}}},
        {QStringLiteral("Narrow"), {{"Code"}, {6}, {7}}},
    };
}

class ExcelReaderTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        REQUIRE_WORKBOOK_WRITERS();
        ASSERT_TRUE(Folder.isValid());
    }

    QString Book(const QString &baseName, const QList<TSheetSpec> &sheets)
    {
        const QString path = Folder.filePath(baseName + QString::fromLatin1(GetParam()));
        WriteWorkbook(path, sheets);
        return path;
    }

    std::unique_ptr<TAdaptiveExcelReader> Reader(const QString &path, const QString &sheet, bool header)
    {
        auto reader = std::make_unique<TAdaptiveExcelReader>();
        reader->SetFileName(path);
        reader->SetSheetName(sheet);
        reader->SetHasHeader(header);
        return reader;
    }

    QTemporaryDir Folder;
};

QString ErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        return ErrorMessageOf(error);
    }
    return QStringLiteral("<no error>");
}

// A workbook converted by gnumeric's ssconvert (found by the caller); a failed conversion fails the test.
void RunSsconvert(const QString &ssconvert, const QStringList &arguments)
{
    QProcess convert;
    convert.start(ssconvert, arguments);
    ASSERT_TRUE(convert.waitForFinished(60000));
    ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
}

}  // namespace

TEST_P(ExcelReaderTest, RecordLoopReadsSheetsAndWindowsIntoAWriter)
{
    const QString path = Book(QStringLiteral("orders"), OrdersBook());
    struct Case {
        const char *Sheet;
        bool Header;
        int LoadRows;  // -1: every row
        int SkipRows;
        QList<QStringList> Rows;
    };
    const Case cases[] = {
        {"Orders", true, -1, 0, {{"1", "a"}, {"2", "b"}, {"3", "c"}}},
        {"", true, -1, 0, {{"1", "a"}, {"2", "b"}, {"3", "c"}}},
        {"orders", false, -1, 0, {{"Id", "Name"}, {"1", "a"}, {"2", "b"}, {"3", "c"}}},
        // Found by name although the empty sheet before it is not listed.
        {"More", true, -1, 0, {{"4", "d"}, {"5", "e"}}},
        {"More", true, 5, 1, {{"5", "e"}}},
        {"Titles", true, -1, 0, {}},
        // All sheets: the title-only sheet adds nothing, the narrow sheet is read with an empty
        // second column instead of ending the stream.
        {"ALL", true, -1, 0, {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}, {"5", "e"}, {"6", ""}, {"7", ""}}},
        {"all", false, -1, 0,
         {{"Id", "Name"}, {"1", "a"}, {"2", "b"}, {"3", "c"}, {"Id", "Name"}, {"Id", "Name"}, {"4", "d"}, {"5", "e"},
          {"Code", ""}, {"6", ""}, {"7", ""}}},
        // Windows that start past one or several sheets land on the right row.
        {"ALL", true, 3, 2, {{"3", "c"}, {"4", "d"}, {"5", "e"}}},
        {"ALL", true, 2, 4, {{"5", "e"}, {"6", ""}}},
        {"ALL", true, 10, 6, {{"7", ""}}},
        {"ALL", false, 3, 5, {{"Id", "Name"}, {"4", "d"}, {"5", "e"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 header %2 window %3+%4")
                         .arg(QLatin1String(c.Sheet)).arg(c.Header).arg(c.SkipRows).arg(c.LoadRows).toStdString());
        auto reader = Reader(path, QString::fromLatin1(c.Sheet), c.Header);
        TMemoryWriter writer({QStringLiteral("id"), QStringLiteral("name")});
        TMemoryItem item;
        item.Reader = reader.get();
        item.Writer = &writer;
        item.LoadRows = c.LoadRows;
        item.SkipRows = c.SkipRows;
        TGridDataConverter converter;
        converter.SetConvertItem(&item);
        EXPECT_TRUE(converter.Execute());
        EXPECT_EQ(converter.GetStatus().FailedRows, 0);
        EXPECT_EQ(writer.Stored, c.Rows);
    }
}

TEST_P(ExcelReaderTest, ColumnsComeFromTheSheetReadEvenWhenTheReaderIsReused)
{
    const QString path = Book(QStringLiteral("orders"), OrdersBook());
    auto reader = Reader(path, QStringLiteral("Narrow"), true);
    reader->Open();
    EXPECT_EQ(reader->GetFieldCount(), 1);
    EXPECT_EQ(reader->GetFieldName(0), QStringLiteral("Code"));
    EXPECT_EQ(reader->GetSheetName(), QStringLiteral("Narrow"));
    reader->Close();

    reader->SetSheetName(QStringLiteral("more"));
    reader->Open();
    EXPECT_EQ(reader->GetFieldCount(), 2);
    EXPECT_EQ(reader->GetFieldName(1), QStringLiteral("Name"));
    EXPECT_EQ(reader->GetSheetName(), QStringLiteral("More"));  // as the workbook spells it
    EXPECT_EQ(reader->GetSheetNames(),
              (QStringList{QStringLiteral("Orders"), QStringLiteral("Titles"), QStringLiteral("More"), QStringLiteral("Narrow")}));
    reader->Close();

    // Reopened, an all-sheets reader still reads every sheet.
    reader->SetSheetName(QStringLiteral("ALL"));
    reader->Open();
    reader->Close();
    reader->Open();
    EXPECT_TRUE(reader->IsAllSheets());
    EXPECT_EQ(reader->GetRowCount(), 7);
    EXPECT_EQ(reader->GetFieldName(0), QStringLiteral("Id"));
    EXPECT_EQ(reader->GetSourceDescription(), QStringLiteral("From File: ") + path + QStringLiteral(" Sheet ALL"));
}

TEST_P(ExcelReaderTest, RowCountsAndPositions)
{
    const QString path = Book(QStringLiteral("orders"), OrdersBook());
    {
        auto reader = Reader(path, QStringLiteral("Orders"), false);
        reader->Open();
        EXPECT_EQ(reader->GetRowCount(), reader->GetTotalRows());
        EXPECT_EQ(reader->GetRowCount(), 4);
        reader->GotoIndex(1);
        EXPECT_EQ(reader->GetValue(0), QStringLiteral("Id"));
        EXPECT_EQ(reader->GetPositionText(), QStringLiteral(" Sheet Orders Row 1"));
    }
    {
        auto reader = Reader(path, QStringLiteral("Orders"), true);
        reader->Open();
        EXPECT_EQ(reader->GetRowCount(), 3);
        reader->GotoIndex(3);
        EXPECT_EQ(reader->GetValue(1), QStringLiteral("c"));
        EXPECT_EQ(reader->GetPositionText(), QStringLiteral(" Sheet Orders Row 4"));
        EXPECT_EQ(ErrorOf([&] { reader->GotoIndex(4); }), QStringLiteral("Index out range. Index: 4, Total: 3"));
    }
    {
        auto reader = Reader(path, QStringLiteral("ALL"), true);
        reader->Open();
        reader->GotoIndex(6);
        EXPECT_EQ(reader->GetPositionText(), QStringLiteral(" Sheet Narrow Row 2"));
        // Going back to an earlier row starts again from the first sheet.
        reader->GotoIndex(2);
        EXPECT_EQ(reader->GetPositionText(), QStringLiteral(" Sheet Orders Row 3"));
        EXPECT_EQ(reader->GetValue(0), QStringLiteral("2"));
    }
}

TEST_P(ExcelReaderTest, OneRowSheetWithTitlesHasNoData)
{
    const QString path = Book(QStringLiteral("titles"), {{QStringLiteral("Only"), {{"CustomerId", "Name"}}}});
    auto reader = Reader(path, QString(), true);
    reader->Open();
    EXPECT_EQ(reader->GetRowCount(), 0);
    EXPECT_FALSE(reader->HasData());
    EXPECT_EQ(reader->GetFieldName(0), QStringLiteral("CustomerId"));
    EXPECT_TRUE(reader->GuessHasHeader());
}

TEST_P(ExcelReaderTest, FailuresNameTheFileAndSheet)
{
    const QString orders = Book(QStringLiteral("orders"), OrdersBook());
    const QString empty = Book(QStringLiteral("empty"), {{QStringLiteral("Blank"), {}}, {QStringLiteral("Blank2"), {}}});
    EXPECT_EQ(ErrorOf([&] { Reader(empty, QString(), true)->Open(); }), QStringLiteral("No sheet in ") + empty);
    EXPECT_EQ(ErrorOf([&] { Reader(empty, QStringLiteral("ALL"), true)->Open(); }), QStringLiteral("No sheet in ") + empty);
    EXPECT_EQ(ErrorOf([&] { Reader(orders, QStringLiteral("Nope"), true)->Open(); }),
              QStringLiteral("No Sheet \"Nope\" in ") + orders);
    // Empty sheets are not listed, so they cannot be asked for either.
    EXPECT_EQ(ErrorOf([&] { Reader(orders, QStringLiteral("Empty"), true)->Open(); }),
              QStringLiteral("No Sheet \"Empty\" in ") + orders);
}

INSTANTIATE_TEST_SUITE_P(Formats, ExcelReaderTest, ::testing::Values(".xlsx", ".xls"),
                         [](const auto &info) { return std::string(info.param + 1); });

TEST(ExcelReaderSheetNames, FoundWithoutLetterCaseAndWithOrWithoutTheProviderDollar)
{
    REQUIRE_WORKBOOK_WRITERS();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("names.xlsx"));
    // Sheet names as a provider lists them ("Sales$") and as a workbook does ("My Sheet").
    WriteWorkbook(path, {{QStringLiteral("Sheet1"), {{"s1"}}},
                         {QStringLiteral("Sales$"), {{"sales"}}},
                         {QStringLiteral("My Sheet"), {{"mine"}}},
                         {QStringLiteral("A$B"), {{"ab"}}}});
    struct Case {
        const char *Asked;
        const char *Found;  // nullptr: not found
    };
    const Case cases[] = {
        {"Sheet1", "Sheet1"},     {"SHEET1", "Sheet1"},     {"Sheet1$", "Sheet1"},   {"sheet1$", "Sheet1"},
        {"Sales", "Sales$"},      {"sales$", "Sales$"},     {"My Sheet$", "My Sheet"}, {"my sheet", "My Sheet"},
        {"A$B", "A$B"},           {"AB", nullptr},          {"$Sheet1", "Sheet1"},   {"Sheet2", nullptr},
        {"Sheet1$$", nullptr},    {"", "Sheet1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Asked);
        TAdaptiveExcelReader reader;
        reader.SetFileName(path);
        reader.SetSheetName(QString::fromLatin1(c.Asked));
        if (!c.Found) {
            EXPECT_EQ(ErrorOf([&] { reader.Open(); }),
                      QStringLiteral("No Sheet \"") + QLatin1String(c.Asked) + QStringLiteral("\" in ") + path);
            continue;
        }
        reader.Open();
        EXPECT_EQ(reader.GetSheetName(), QString::fromLatin1(c.Found));
    }
}

// Without an OLE DB provider the built-in reader's message is the whole answer, and it names the
// file once.
TEST(ExcelReaderFiles, AFileThatIsNoWorkbookNamesOnlyTheBuiltInFailure)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("notes.xlsx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("just some notes, no workbook\n");
    file.close();
    TAdaptiveExcelReader reader;
    reader.SetFileName(path);
    const QString message = ErrorOf([&] { reader.Open(); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Can not read file \"") + path + QStringLiteral("\" as Excel file: ")))
        << message.toStdString();
    EXPECT_EQ(message, QStringLiteral("Can not read file \"") + path + QStringLiteral("\" as Excel file: The file is not an Excel workbook"));
    EXPECT_FALSE(message.contains(QStringLiteral("OLE DB"))) << message.toStdString();
}

// A workbook whose damage cost every cell says so, naming the file once; one whose sheets are
// merely empty keeps "No sheet in" (FailuresNameTheFileAndSheet).
TEST(ExcelReaderFiles, DamagedWorkbookSaysItIsDamaged)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("lost.xlsx"));
    QProcess python;
    python.start(testenv::systemPython(),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "main = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'\n"
                                 "rels = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'\n"
                                 "pkg = 'http://schemas.openxmlformats.org/package/2006/relationships'\n"
                                 "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                                 "z.writestr('[Content_Types].xml', '<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>')\n"
                                 "z.writestr('_rels/.rels', f'<Relationships xmlns=\"{pkg}\"><Relationship Id=\"rId1\" "
                                 "Type=\"{rels}/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>')\n"
                                 "z.writestr('xl/workbook.xml', f'<workbook xmlns=\"{main}\" xmlns:r=\"{rels}\"><sheets>"
                                 "<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>')\n"
                                 "z.writestr('xl/_rels/workbook.xml.rels', f'<Relationships xmlns=\"{pkg}\"><Relationship Id=\"rId1\" "
                                 "Type=\"{rels}/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>')\n"
                                 "z.close()\n"),
                  path});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    TAdaptiveExcelReader reader;
    reader.SetFileName(path);
    EXPECT_EQ(ErrorOf([&] { reader.Open(); }),
              QStringLiteral("Can not read file \"") + path +
                  QStringLiteral("\" as Excel file: the workbook is damaged: sheet \"Data\" is skipped: its part "
                                 "xl/worksheets/sheet1.xml is missing"));
}

// Writes a small .xls with xlwt (sheet Data: name, amount / apple, 12.5), then sets the length of
// the last record of the given type so far that it runs past the end of the workbook stream.
// Prints that record's offset in the stream.
const char *kCutRecordScript = R"(
import sys, struct, xlwt
book = xlwt.Workbook()
sheet = book.add_sheet("Data")
sheet.write(0, 0, "name"); sheet.write(0, 1, "amount"); sheet.write(1, 0, "apple"); sheet.write(1, 1, 12.5)
book.save(sys.argv[1])
data = bytearray(open(sys.argv[1], "rb").read())
stream = 512  # xlwt writes the workbook stream in one run right after the compound file's header
position, found = stream, None
while position + 4 <= len(data):
    record, length = struct.unpack_from("<HH", data, position)
    if record == 0 and length == 0:
        break
    if record == int(sys.argv[2]):
        found = position
    position += 4 + length
struct.pack_into("<H", data, found + 2, 0xFFF0)
open(sys.argv[1], "wb").write(bytes(data))
print("%08X" % (found - stream))
)";

struct CutRecordCase {
    int record;
    const char *what;
    bool lostEverything;  // the record comes before any cell
};

// An .xls record that runs past the end of its stream is damage: the read stops before it and
// says so with the record's type and offset, the cells before it stay, and a workbook that lost
// every cell to it is refused as damaged rather than said to have no sheet.
TEST(ExcelReaderFiles, RecordRunningPastItsStreamIsDamage)
{
    if (!testenv::pythonHasModule(QStringLiteral("xlwt"))) {
        if (testenv::underCi()) FAIL() << "python3-xlwt is needed";
        GTEST_SKIP() << "python3-xlwt is not installed";
    }
    const CutRecordCase cases[] = {
        {0x0085, "the sheet list", true},
        {0x027E, "the last number cell", false},
    };
    for (const CutRecordCase &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("cut.xls"));
        QProcess python;
        python.start(testenv::systemPython(), {QStringLiteral("-c"), QString::fromLatin1(kCutRecordScript), path,
                                               QString::number(c.record)});
        ASSERT_TRUE(python.waitForFinished(30000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        const QString offset = QString::fromLatin1(python.readAllStandardOutput()).trimmed();
        const QString damage = QStringLiteral("the record of type %1 at offset %2 runs past the end of the workbook stream: "
                                              "it declares 65520 bytes")
                                   .arg(QString::number(c.record, 16).toUpper().rightJustified(4, QLatin1Char('0')), offset);
        TLogCapture log;
        TAdaptiveExcelReader reader;
        reader.SetFileName(path);
        reader.SetHasHeader(true);
        if (c.lostEverything) {
            const QString message = ErrorOf([&] { reader.Open(); });
            EXPECT_TRUE(message.startsWith(QStringLiteral("Can not read file \"") + path +
                                           QStringLiteral("\" as Excel file: the workbook is damaged: ") + damage))
                << message.toStdString();
            continue;
        }
        reader.Open();
        EXPECT_TRUE(log.Lines.join(u'\n').contains(path + QStringLiteral(": ") + damage)) << log.Lines.join(u'\n').toStdString();
        ASSERT_EQ(reader.GetRowCount(), 1);
        reader.GotoIndex(1);
        EXPECT_EQ(reader.GetValue(0), QStringLiteral("apple"));
        EXPECT_EQ(reader.GetValue(1), QString()) << "the cut record's number is not kept";
    }
}

// A workbook read past damage that may have changed or cut off its values (a part whose checksum
// does not match, an .xls record cut off by the end of its stream) leaves the record loop knowing
// it, so the run can say the import is not whole. Damage mended without a change to the values (a
// lost package relationship) and a sound workbook leave it not knowing any.
TEST(ExcelReaderFiles, RecordLoopKnowsWhenTheValuesReadMayBeDamaged)
{
    REQUIRE_WORKBOOK_WRITERS();
    QTemporaryDir folder;
    ASSERT_EQ(QProcess::execute(testenv::systemPython(),
                                {testenv::testDataDir() + QStringLiteral("/spreadsheet/xlsx/make_damaged.py"), folder.path()}),
              0);
    const QString cut = folder.filePath(QStringLiteral("cut.xls"));
    QProcess python;
    python.start(testenv::systemPython(), {QStringLiteral("-c"), QString::fromLatin1(kCutRecordScript), cut, QString::number(0x027E)});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QString sound = folder.filePath(QStringLiteral("sound.xlsx"));
    WriteWorkbook(sound, {{QStringLiteral("Data"), {{"name", "amount"}, {"apple", 12.5}}}});
    struct Case {
        QString file;
        bool damaged;
    };
    const Case cases[] = {
        {folder.filePath(QStringLiteral("wrong_crc.xlsx")), true},
        {cut, true},
        {folder.filePath(QStringLiteral("no_package_rels.xlsx")), false},
        {sound, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        TAdaptiveExcelReader reader;
        reader.SetFileName(c.file);
        reader.SetSheetName(QStringLiteral("Data"));
        reader.SetHasHeader(true);
        TMemoryWriter writer({QStringLiteral("name"), QStringLiteral("amount")});
        TMemoryItem item;
        item.Reader = &reader;
        item.Writer = &writer;
        TGridDataConverter converter;
        converter.SetConvertItem(&item);
        EXPECT_TRUE(converter.Execute());
        ASSERT_FALSE(writer.Stored.isEmpty());
        EXPECT_EQ(writer.Stored.first().value(0), QStringLiteral("apple")) << "the values read before or past the damage stay";
        EXPECT_EQ(converter.SourceWasDamaged(), c.damaged);
    }
}

TEST(ExcelReaderFiles, BinaryWorkbookIsNamedAsOne)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.xlsb"));
    QProcess python;
    python.start(testenv::systemPython(),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                                 "z.writestr('[Content_Types].xml', '<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>')\n"
                                 "z.writestr('xl/workbook.bin', bytes(16))\n"
                                 "z.close()\n"),
                  path});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0);
    TAdaptiveExcelReader reader;
    reader.SetFileName(path);
    const QString message = ErrorOf([&] { reader.Open(); });
    EXPECT_EQ(message, QStringLiteral("Can not read file \"") + path +
                           QStringLiteral("\" as Excel file: The workbook is a binary workbook (.xlsb), which is not supported; save it as .xlsx"));
}

// Every workbook of the corpus is read through to its end or refused with a message.
TEST(ExcelReaderFiles, CorpusLoadsOrIsRefusedCleanly)
{
    REQUIRE_CORPUS(corpus);
    int read = 0, refused = 0;
    QStringList refusals;
    QDirIterator files(corpus, {QStringLiteral("*.xls"), QStringLiteral("*.xlsx"), QStringLiteral("*.xlsm")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        SCOPED_TRACE(path.toStdString());
        try {
            TAdaptiveExcelReader reader;
            reader.SetFileName(path);
            reader.SetSheetName(QStringLiteral("ALL"));
            reader.SetHasHeader(true);
            reader.Open();
            if (reader.GetRowCount() > 0)
                reader.GotoIndex(1);
            for (int rows = 0; reader.HasData() && rows < 2000; ++rows) {
                for (int col = 0; col < reader.GetFieldCount(); ++col)
                    reader.GetValue(col);
                reader.Next();
            }
            reader.Close();
            ++read;
        } catch (const Exception &error) {
            EXPECT_FALSE(error.Message().isEmpty());
            ++refused;
            refusals << error.Message().simplified().left(300);
        }
    }
    std::printf("corpus: %d read, %d refused\n", read, refused);
    for (const QString &refusal : refusals)
        std::printf("  refused: %s\n", qPrintable(refusal));
    EXPECT_GT(read, refused);
}

TEST(ExcelReaderAllSheets, NarrowSheetIsWarnedAboutOncePerOpening)
{
    REQUIRE_WORKBOOK_WRITERS();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("orders.xlsx"));
    WriteWorkbook(path, OrdersBook());
    TLogCapture log;
    TAdaptiveExcelReader reader;
    reader.SetFileName(path);
    reader.SetSheetName(QStringLiteral("ALL"));
    reader.SetHasHeader(true);
    reader.Open();
    // Positioned twice past the narrow sheet's start, then read to the end.
    reader.GotoIndex(7);
    reader.GotoIndex(6);
    QStringList ids;
    for (; reader.HasData(); reader.Next())
        ids << reader.GetValue(0) + QLatin1Char('/') + reader.GetValue(1);
    EXPECT_EQ(ids, (QStringList{"6/", "7/"}));
    const QString warning = QStringLiteral("Sheet Narrow of ") + path +
                            QStringLiteral(" has 1 columns, fewer than the 2 of the first sheet: the missing columns are read as empty");
    int seen = 0;
    for (const QString &line : log.Lines)
        seen += line.contains(warning) ? 1 : 0;
    EXPECT_EQ(seen, 1) << log.Lines.join(u'\n').toStdString();
}

// The columns are the first sheet's: of a wider later sheet, the values right of them are counted
// (not its title row, not its blank cells) and named once, however often the workbook is opened.
TEST(ExcelReaderAllSheets, WiderSheetIsWarnedAboutOnceWithTheValuesNotImported)
{
    REQUIRE_WORKBOOK_WRITERS();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("wide.xlsx"));
    WriteWorkbook(path, {{QStringLiteral("Orders"), {{"Id", "Name"}, {1, "a"}}},
                         {QStringLiteral("Wide"), {{"Id", "Name", "Note", "Extra", "More"}, {2, "b", "x", QVariant(), 7}, {3, "c", QVariant(), QVariant(), "z"}}}});
    TLogCapture log;
    TAdaptiveExcelReader reader;
    reader.SetFileName(path);
    reader.SetSheetName(QStringLiteral("ALL"));
    reader.SetHasHeader(true);
    for (int opening = 0; opening < 2; ++opening) {
        reader.Open();
        QStringList ids;
        for (reader.GotoIndex(1); reader.HasData(); reader.Next())
            ids << reader.GetValue(0) + QLatin1Char('/') + reader.GetValue(1);
        EXPECT_EQ(ids, (QStringList{"1/a", "2/b", "3/c"}));
        reader.Close();
    }
    const QString warning = QStringLiteral("Sheet Wide of %1 reaches column E, past column B, the last of the first sheet: "
                                           "3 non-empty cells right of column B were not imported").arg(path);
    EXPECT_EQ(log.Lines.filter(warning).size(), 1) << log.Lines.join(u'\n').toStdString();
}

// Of a wider later sheet, only the cells that show something are counted as not imported: a
// number (zero too), a boolean, an error or a text; not a blank, nor a formula whose result is "".
// The workbook is libxlsxwriter's (make_xlsxwriter_wide.c, which counts its cells by hand); gnumeric
// makes the .xls of it, with results it works out itself.
TEST(ExcelReaderAllSheets, WiderSheetCountsOnlyTheCellsThatShowSomething)
{
    const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    if (ssconvert.isEmpty()) {
        if (testenv::underCi()) FAIL() << "ssconvert (gnumeric) needed";
        GTEST_SKIP() << "ssconvert (gnumeric) needed";
    }
    QTemporaryDir folder;
    const QString xlsx = folder.filePath(QStringLiteral("wide.xlsx"));
    ASSERT_TRUE(QFile::copy(testenv::testDataDir() + QStringLiteral("/spreadsheet/xlsx/xlsxwriter_wide.xlsx"), xlsx));
    const QString xls = folder.filePath(QStringLiteral("wide.xls"));
    ASSERT_NO_FATAL_FAILURE(RunSsconvert(ssconvert, {QStringLiteral("-T"), QStringLiteral("Gnumeric_Excel:excel_biff8"), xlsx, xls}));
    for (const QString &path : {xlsx, xls}) {
        SCOPED_TRACE(path.toStdString());
        TLogCapture log;
        TAdaptiveExcelReader reader;
        reader.SetFileName(path);
        reader.SetSheetName(QStringLiteral("ALL"));
        reader.SetHasHeader(true);
        reader.Open();
        QStringList ids;
        for (reader.GotoIndex(1); reader.HasData(); reader.Next())
            ids << reader.GetValue(0) + QLatin1Char('/') + reader.GetValue(1);
        EXPECT_EQ(ids, (QStringList{"1/a", "2/b", "3/c"}));
        const QString warning = QStringLiteral("Sheet Wide of %1 reaches column G, past column B, the last of the first sheet: "
                                               "6 non-empty cells right of column B were not imported").arg(path);
        EXPECT_EQ(log.Lines.filter(warning).size(), 1) << log.Lines.join(u'\n').toStdString();
    }
}

// Workbooks that gnumeric writes from a text file hold the same rows when read back.
TEST(ExcelReaderFiles, GnumericWorkbooksReadAsTheTextTheyWereMadeFrom)
{
    const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    if (ssconvert.isEmpty()) {
        if (testenv::underCi()) FAIL() << "ssconvert (gnumeric) needed";
        GTEST_SKIP() << "ssconvert (gnumeric) needed";
    }
    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("stock.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ItemId,Name,Count\n7,pen,12\n8,\"ink, blue\",0\n9,,3\n10,\xc3\xa9tui,-4\n");
    file.close();
    const QList<QStringList> expected{{"7", "pen", "12"}, {"8", "ink, blue", "0"}, {"9", "", "3"}, {"10", "\u00e9tui", "-4"}};
    for (const char *extension : {".xls", ".xlsx"}) {
        SCOPED_TRACE(extension);
        const QString book = folder.filePath(QStringLiteral("stock") + QLatin1String(extension));
        ASSERT_NO_FATAL_FAILURE(RunSsconvert(ssconvert, {csv, book}));

        TAdaptiveExcelReader reader;
        reader.SetFileName(book);
        reader.SetHasHeader(true);
        TMemoryWriter writer({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("count")});
        TMemoryItem item;
        item.Reader = &reader;
        item.Writer = &writer;
        TGridDataConverter converter;
        converter.SetConvertItem(&item);
        EXPECT_TRUE(converter.Execute());
        EXPECT_EQ(writer.Stored, expected);
        EXPECT_EQ(reader.GetFieldName(0), QStringLiteral("ItemId"));
        EXPECT_TRUE(reader.GuessHasHeader());
    }
}
