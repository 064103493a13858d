/*
 * Checks how a workbook object loads files and presents their cells, with no real spreadsheet
 * being parsed. A fake reader sits in both reader slots of the book; loading picks a slot from the
 * first bytes of the file, and the fake notes the call and may run a function that fills the
 * model. The assertions then look at the sheets the book exposes: names, cell kinds, plain and
 * display texts, typed values, extents and number formats. Failed loads are expected to raise and
 * to leave the book without sheets. The error manager is tested apart from the book, and a
 * disabled benchmark times display texts.
 */
#include "spreadsheet/cells/XLSBook.h"

#include "frame/base/UException.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

namespace {

// Stands in for the binary or Open XML reader: records the call and fills the model as told.
class RecordingReader : public TXLSWorkbookReader {
public:
    RecordingReader(QString name, QStringList &calls, std::function<void(TXmManager &)> fill = {})
        : FName(std::move(name)), FCalls(calls), FFill(std::move(fill)) {}

    void ReadWorkbook(TXmManager &model, QIODevice &stream, const QString &fileName) override
    {
        // The book has to switch the model into its reading state before it hands over to a
        // reader.
        EXPECT_TRUE(model.IsReading());
        // Choosing a reader by content means the first bytes were looked at before this call, yet
        // the reader must be given the stream from its start.
        EXPECT_EQ(stream.pos(), 0);
        // The bare file name is logged because the temporary directory differs from run to run; an
        // entry looks like "biff:real.xls".
        FCalls << FName + QLatin1Char(':') + QFileInfo(fileName).fileName();
        if (FFill) FFill(model);
    }

private:
    QString FName;
    // Held by reference, so the list has to outlive the reader that appends to it.
    QStringList &FCalls;
    std::function<void(TXmManager &)> FFill;
};

class BookTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Declared ahead of the book: members are destroyed in reverse order, so the readers handed to
    // the book go away while this list still exists.
    QStringList calls;
    TXLSBook book;

    void SetUp() override
    {
        // Fixed settings keep the expected display texts independent of the locale of the machine
        // that runs the tests.
        book.SetFormatSettings(TFormatSettings::EnglishUS());
        book.SetBiffReader(std::make_unique<RecordingReader>(QStringLiteral("biff"), calls));
        book.SetXlsxReader(std::make_unique<RecordingReader>(QStringLiteral("xlsx"), calls));
    }

    // Returns the full path of the new file. The local QFile closes on return, which flushes the
    // bytes before a caller loads the path. The open check is an EXPECT because gtest's ASSERT
    // macros can't be used in a function that returns a value.
    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Loads a workbook whose sheets a fake reader fills.
    void LoadWith(std::function<void(TXmManager &)> fill)
    {
        // Takes the place of the reader from SetUp, so the log still gets its "xlsx" entry while
        // the model is now filled by the caller's function.
        book.SetXlsxReader(std::make_unique<RecordingReader>(QStringLiteral("xlsx"), calls, std::move(fill)));
        // The leading "PK\x03\x04" routes the load to the reader just set; the nine bytes are
        // those four plus " rest".
        book.LoadFromFile(WriteFile(QStringLiteral("book.xlsx"), QByteArray("PK\x03\x04 rest", 9)));
    }
};

const QByteArray CompoundHead("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 rest of it", 20);
// The explicit length matters: built from the literal alone, the array would end before the zero
// byte and be five bytes long instead of six.
const QByteArray ZipHead("PK\x03\x04\x14\x00", 6);
// Binary workbook records with no container around them, so this head has to be recognised without
// the compound signature. The zeros again need the explicit length.
const QByteArray Biff3Head("\x09\x02\x06\x00\x00\x00", 6);

TEST_F(BookTest, AFreshBookHoldsOneSheetNamedSheet1)
{
    ASSERT_EQ(book.GetCount(), 1);
    EXPECT_EQ(book.GetItems(0).GetName(), QStringLiteral("Sheet1"));
    // "Sheet1" is taken by the sheet the book starts with, so the next free number is 2.
    EXPECT_EQ(book.GetUniqueSheetName(), QStringLiteral("Sheet2"));
    // The look-up ignores case and returns the address of the book's own sheet; a name that isn't
    // there gives a null pointer.
    EXPECT_EQ(book.FindSheet(QStringLiteral("SHEET1")), &book.GetItems(0));
    EXPECT_EQ(book.FindSheet(QStringLiteral("Sheet2")), nullptr);
    // The requested number of sheets is clamped to 0..255: 300 gives 255 and -4 gives 0, with no
    // error in either case.
    book.ClearWorkbook(300);
    EXPECT_EQ(book.GetCount(), 255);
    book.ClearWorkbook(-4);
    EXPECT_EQ(book.GetCount(), 0);
}

TEST_F(BookTest, TheReaderIsChosenByContentWhateverTheExtension)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *reader;
    };
    // Several names contradict their bytes on purpose: "real.xls" and "compound.xlsx" share one
    // head and must reach the same reader, as must "zipped.xls" and "upper.XLSX".
    const Case cases[] = {
        {"real.xls", CompoundHead, "biff"},
        {"compound.xlsx", CompoundHead, "biff"},  // also an encrypted .xlsx: the binary reader refuses it
        {"zipped.xls", ZipHead, "xlsx"},
        {"zipped.xlsm", ZipHead, "xlsx"},
        {"raw.dat", Biff3Head, "biff"},
        {"upper.XLSX", ZipHead, "xlsx"},
    };
    for (const Case &c : cases) {
        // Emptied for each case, so the comparison with a one-element list also proves that
        // exactly one reader ran, and ran once.
        calls.clear();
        book.LoadFromFile(WriteFile(QString::fromLatin1(c.name), c.bytes));
        EXPECT_EQ(calls, QStringList{QString::fromLatin1(c.reader) + QLatin1Char(':') + QString::fromLatin1(c.name)});
    }
}

TEST_F(BookTest, FilesThatAreNoWorkbookAreRefusedCleanly)
{
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    // Three ways to fail recognition: no bytes at all, plain text under a workbook extension, and
    // a zip signature cut off after two of its four bytes.
    const Case cases[] = {{"empty.xlsx", QByteArray()}, {"text.xls", "id;name\n1;x\n"}, {"short.xlsx", "PK"}};
    for (const Case &c : cases) {
        try {
            book.LoadFromFile(WriteFile(QString::fromLatin1(c.name), c.bytes));
            ADD_FAILURE() << c.name << " was read";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("The file is not an Excel workbook")) << c.name;
        }
        // A refused file also costs the book what it held before: the sheet of the fresh book is
        // gone, not kept.
        EXPECT_EQ(book.GetCount(), 0);
    }
    // The refusal comes from the content check, before a reader is called.
    EXPECT_TRUE(calls.isEmpty());
    // A file that can't be opened is reported with a different exception type from one whose
    // content is not recognised.
    EXPECT_THROW(book.LoadFromFile(dir.filePath(QStringLiteral("missing.xlsx"))), EInOutError);
}

TEST_F(BookTest, AFailedReadLeavesNoSheets)
{
    // Adds a sheet first and raises afterwards, so a partly filled model exists when the load
    // breaks off. The sheet count of 0 at the end shows that this half-read sheet is dropped.
    auto failing = [](TXmManager &model) {
        model.Worksheets().Add().SetName(QStringLiteral("Half"));
        model.Errors().Error(QString(), XLSErrorCode::PasswordMissing);
    };
    try {
        LoadWith(failing);
        ADD_FAILURE() << "no error";
    } catch (const EXLSError &e) {
        EXPECT_EQ(e.Code(), 1003);
        EXPECT_EQ(e.Message(), QStringLiteral("E1003: File is encrypted, password missing. If you think the file "
                                              "is unencrypted, try \"VelvetSweatshop\""));
    }
    EXPECT_EQ(book.GetCount(), 0);
}

TEST_F(BookTest, AMissingReaderIsReported)
{
    // Has none of the readers that SetUp gives the fixture's book, so the zip head is recognised
    // but nobody can read it. The sheet a new book starts with is gone after the failure.
    TXLSBook bare;
    EXPECT_THROW(bare.LoadFromFile(WriteFile(QStringLiteral("a.xlsx"), ZipHead)), Exception);
    EXPECT_EQ(bare.GetCount(), 0);
}

TEST_F(BookTest, SheetsAppearInWorkbookOrderWithTheirCells)
{
    LoadWith([](TXmManager &model) {
        TXmDataWorksheet &first = model.Worksheets().Add();
        first.SetName(QStringLiteral("Orders"));
        TXmDataWorksheet &second = model.Worksheets().Add();
        second.SetName(QStringLiteral("Empty"));
        // Cell arguments run column, row, XF index, value. The first sheet is filled after the
        // second was added, so this depends on the reference from the earlier Add staying valid.
        first.Cells().AddString(0, 0, 0, u"id");
        first.Cells().AddNumber(0, 1, 0, 17);
    });
    ASSERT_EQ(book.GetCount(), 2);
    EXPECT_EQ(book.GetItems(0).GetName(), QStringLiteral("Orders"));
    EXPECT_EQ(book.GetItems(1).GetName(), QStringLiteral("Empty"));
    EXPECT_EQ(book.GetItems(0).GetAsString(0, 0), QStringLiteral("id"));
    EXPECT_EQ(book.GetItems(0).GetAsFmtString(0, 1), QStringLiteral("17"));
    EXPECT_TRUE(book.GetItems(1).IsEmpty());
}

TEST_F(BookTest, CellTextsValuesAndDisplayTextsByKind)
{
    LoadWith([](TXmManager &model) {
        TXmDataStyleSheet &styles = model.StyleSheet();
        styles.NumberFormats().SetFormat(QStringLiteral("#,##0.00"), 164);
        // Index 0 is there already, which is why the first XF added here gets index 1. Cells
        // written with 0 below show no special number format.
        styles.XFs().Add().NumberFormat = 164;  // XF 1
        TXmDataWorksheet &sheet = model.Worksheets().Add();
        sheet.SetName(QStringLiteral("Kinds"));
        TXLSCellMMU &c = sheet.Cells();
        c.AddBlank(0, 0, 1);
        c.AddBoolean(1, 0, 0, true);
        c.AddError(2, 0, 0, errNA);
        c.AddString(3, 0, 0, u"text");
        c.AddNumber(4, 0, 1, 1234.5);
        // One helper belongs to the cell store and is reused for each formula: clear it, set
        // position and result, then store. Without the Clear, the XF index and the text "A1" of
        // the first formula could carry over into the next ones.
        TXLSFormulaHelper &f = c.Formula();
        f.Clear();
        f.SetPosition(5, 0);
        f.SetXF(1);
        f.SetNumber(2.5);
        f.SetFormulaText(QStringLiteral("A1"));
        c.StoreFormula();
        f.Clear();
        f.SetPosition(6, 0);
        // Here a position and a result are enough; the formula text is left out in this and the
        // two following cells.
        f.SetString(QStringLiteral("cached"));
        c.StoreFormula();
        f.Clear();
        f.SetPosition(7, 0);
        f.SetBoolean(false);
        c.StoreFormula();
        f.Clear();
        f.SetPosition(8, 0);
        f.SetError(errDiv0);
        c.StoreFormula();
    });
    const TXLSWorksheet &sheet = book.GetItems(0);
    struct Case {
        int col;
        TXLSCellType kind;
        const char *text;
        const char *display;
        QVariant value;
    };
    // The text column ignores the number format and the display column applies it: 1234.5 under
    // "#,##0.00" gives "1234.5" and "1,234.50". Column 20 was not written, and differs from the
    // blank in column 0 just by its kind; both yield empty texts and an integer 0.
    const Case cases[] = {
        {0, xctBlank, "", "", QVariant(0)},
        {1, xctBoolean, "TRUE", "TRUE", QVariant(true)},
        {2, xctError, "#N/A", "#N/A", QVariant(QStringLiteral("#N/A"))},
        {3, xctString, "text", "text", QVariant(QStringLiteral("text"))},
        {4, xctFloat, "1234.5", "1,234.50", QVariant(1234.5)},
        {5, xctFloatFormula, "2.5", "2.50", QVariant(2.5)},
        {6, xctStringFormula, "cached", "cached", QVariant(QStringLiteral("cached"))},
        {7, xctBooleanFormula, "FALSE", "FALSE", QVariant(false)},
        {8, xctErrorFormula, "#DIV/0!", "#DIV/0!", QVariant(QStringLiteral("#DIV/0!"))},
        {20, xctNone, "", "", QVariant(0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.col);
        EXPECT_EQ(sheet.GetCellType(c.col, 0), c.kind);
        EXPECT_EQ(sheet.GetAsString(c.col, 0), QString::fromLatin1(c.text));
        EXPECT_EQ(sheet.GetAsFmtString(c.col, 0), QString::fromLatin1(c.display));
        EXPECT_EQ(sheet.GetAsVariant(c.col, 0), c.value);
        // Compared apart from the value because QVariant equality converts between numeric types:
        // an integer 0 equals false, so a wrong type could slip through the check above.
        EXPECT_EQ(sheet.GetAsVariant(c.col, 0).typeId(), c.value.typeId());
    }
}

TEST_F(BookTest, DimensionsCountOnlyCellsWithValues)
{
    LoadWith([](TXmManager &model) {
        TXmDataWorksheet &blanks = model.Worksheets().Add();
        blanks.SetName(QStringLiteral("Blanks"));
        // Blank cells carry a format but no value, so neither of these two may widen the extent.
        blanks.Cells().AddBlank(3, 3, 1);
        blanks.Cells().AddBlank(9, 40, 0);
        TXmDataWorksheet &data = model.Worksheets().Add();
        data.SetName(QStringLiteral("Data"));
        data.Cells().AddBlank(30, 0, 0);
        data.Cells().AddNumber(2, 1, 0, 1);
        data.Cells().AddString(5, 7, 0, u"x");
        data.Cells().AddBlank(7, 9, 0);
    });
    TXLSWorksheet &blanks = book.GetItems(0);
    blanks.CalcDimensions();
    // With no valued cell the last indexes come out as this number, two above the smallest 32-bit
    // int, and not as 0 or -1. A loop from 0 up to it runs no pass.
    EXPECT_EQ(blanks.GetLastRow(), -2147483646);
    EXPECT_EQ(blanks.GetLastCol(), -2147483646);
    // Blank cells do count here: a sheet can have content by this test and still have no extent.
    EXPECT_FALSE(blanks.IsEmpty());
    TXLSWorksheet &data = book.GetItems(1);
    data.CalcDimensions();
    // Valued cells are at column 2, row 1 and column 5, row 7, which gives rows 1..7 and columns
    // 2..5. The blanks at column 30, row 0 and column 7, row 9 lie outside and change nothing.
    EXPECT_EQ(data.GetFirstRow(), 1);
    EXPECT_EQ(data.GetLastRow(), 7);
    EXPECT_EQ(data.GetFirstCol(), 2);
    EXPECT_EQ(data.GetLastCol(), 5);
}

TEST_F(BookTest, LocaleDateAndTimeFormats)
{
    LoadWith([](TXmManager &model) {
        TXmDataStyleSheet &styles = model.StyleSheet();
        styles.NumberFormats().SetFormat(QStringLiteral("dd/mm/yyyy"), 14);  // the locale's text stays
        for (int id : {14, 20, 22, 164}) styles.XFs().Add().NumberFormat = id;  // XF 1..4
        // The text for id 164 arrives after the XF that refers to it, so a format id must not be
        // resolved for good when the XF is added.
        styles.NumberFormats().SetFormat(QStringLiteral("yyyy-mm-dd"), 164);
        model.Worksheets().Add().SetName(QStringLiteral("Dates"));
    });
    const TXLSWorksheet &sheet = book.GetItems(0);
    const TFormatSettings en = TFormatSettings::EnglishUS();
    const TFormatSettings de = TFormatSettings::GermanDE();
    struct Case {
        int xf;
        double value;
        const char *english;
        const char *german;
    };
    // Day 45000 is 15 March 2023 and the fraction .5 is noon. Format 22 drops the time for a whole
    // number, as the two rows with XF 3 show. The custom pattern of XF 4 ignores the locale, 1e12
    // is too large for a date and falls back to the plain number, and XF 0 changes just the
    // decimal separator.
    const Case cases[] = {
        {1, 45000, "3/15/2023", "15.03.2023"},
        {2, 45000.5, "12:00:00 PM", "12:00:00"},
        {3, 45000.5, "3/15/2023 12:00:00 PM", "15.03.2023 12:00:00"},
        {3, 45000, "3/15/2023", "15.03.2023"},
        {4, 45000, "2023-03-15", "2023-03-15"},
        {1, 1e12, "1000000000000", "1000000000000"},
        {0, 45000.25, "45000.25", "45000,25"},
    };
    for (const Case &c : cases) {
        // The settings change on the book while the sheet reference stays the same, so the sheet
        // has to use the book's current settings at each call.
        book.SetFormatSettings(en);
        EXPECT_EQ(sheet.FormatCellNumber(c.value, c.xf), QString::fromLatin1(c.english)) << c.xf << " " << c.value;
        book.SetFormatSettings(de);
        EXPECT_EQ(sheet.FormatCellNumber(c.value, c.xf), QString::fromLatin1(c.german)) << c.xf << " " << c.value;
    }
}

TEST_F(BookTest, Workbooks1904ShowTheirOwnDates)
{
    LoadWith([](TXmManager &model) {
        model.Workbook().Date1904 = true;
        model.StyleSheet().XFs().Add().NumberFormat = 14;
        model.StyleSheet().NumberFormats().SetFormat(QStringLiteral("d mmm yyyy"), 164);
        model.StyleSheet().XFs().Add().NumberFormat = 164;
        model.Worksheets().Add().SetName(QStringLiteral("Mac"));
    });
    const TXLSWorksheet &sheet = book.GetItems(0);
    // In the 1904 system day 0 is 1 January 1904, and its numbers run 1462 behind the 1900 system:
    // 43538 + 1462 = 45000, the 15 March 2023 of the test before.
    EXPECT_EQ(sheet.FormatCellNumber(43538, 1), QStringLiteral("3/15/2023"));
    EXPECT_EQ(sheet.FormatCellNumber(0, 2), QStringLiteral("1 Jan 1904"));
}

TEST(ErrorManager, MessagesCountsAndWarnings)
{
    TXLSErrorManager errors;
    try {
        errors.Error(QString(), XLSErrorCode::UnknownEncryption);
        ADD_FAILURE();
    } catch (const EXLSError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("E1002: Unknown type of encryption"));
    }
    EXPECT_THROW(errors.Error(QString(), 3001), EXLSError);
    // A code without a text of its own still yields a usable message: letter, number, colon and a
    // space.
    EXPECT_EQ(TXLSErrorManager::MessageText('E', 3001, QString()), QStringLiteral("E3001: "));
    errors.Warning(QStringLiteral("unknown element x"), XLSErrorCode::XmlReadError);
    EXPECT_EQ(errors.WarningCount(), 2);  // the two errors; warning 2001 is ignored
    EXPECT_EQ(errors.ErrorCount(), 2);
    errors.IgnoreWarning2001 = false;
    // This switch turns Error from raising into collecting, so the call with "y" below returns
    // normally.
    errors.KeepMessages = true;
    errors.Warning(QStringLiteral("unknown element x"), XLSErrorCode::XmlReadError);
    errors.Error(QStringLiteral("y"), XLSErrorCode::XmlReadError);  // kept, not raised
    // The two errors raised earlier are missing from the list, since messages are kept from the
    // switch onwards.
    EXPECT_EQ(errors.Messages, (QStringList{QStringLiteral("W2001: XML read error: \"unknown element x\""),
                                            QStringLiteral("E2001: XML read error: \"y\"")}));
    // Errors add to the warning count as well: 2 from before, plus one warning and one error,
    // makes 4.
    EXPECT_EQ(errors.WarningCount(), 4);
    EXPECT_EQ(errors.LastError(), 2001);
}

}  // namespace

namespace {

// Benchmark: run with --gtest_also_run_disabled_tests to see the display-text rate.
TEST(SheetReadBenchmark, DISABLED_DisplayTextsOfAMillionNumbers)
{
    TXLSBook book;
    book.SetFormatSettings(TFormatSettings::EnglishUS());
    // Fills the model of the book's first sheet directly, so no file or reader takes part in the
    // measurement.
    TXmManager &model = book.Model();
    model.StyleSheet().NumberFormats().SetFormat(QStringLiteral("#,##0.00"), 164);
    model.StyleSheet().NumberFormats().SetFormat(QStringLiteral("yyyy-mm-dd hh:mm"), 165);
    model.StyleSheet().XFs().Add().NumberFormat = 164;
    model.StyleSheet().XFs().Add().NumberFormat = 165;
    TXLSCellMMU &cells = book.GetItems(0).Data().Cells();
    // XF indexes 0, 1 and 2 alternate by column, mixing unformatted numbers, grouped decimals and
    // dates.
    for (int r = 0; r < 100000; ++r)
        for (int c = 0; c < 10; ++c) cells.AddNumber(c, r, c % 3, 45000 + r * 0.37 + c);
    const TXLSWorksheet &sheet = book.GetItems(0);
    QElapsedTimer timer;
    timer.start();
    // Summing the lengths uses each result, so the formatting can't be optimised away.
    qint64 characters = 0;
    for (int r = 0; r < 100000; ++r)
        for (int c = 0; c < 10; ++c) characters += sheet.GetAsFmtString(c, r).size();
    std::printf("1,000,000 display texts (%lld characters) in %lld ms\n", (long long)characters, (long long)timer.elapsed());
}

}  // namespace
