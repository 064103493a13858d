// The spreadsheet source of a session: the "Sheet" and "Header" keys (quoted sheet names included),
// comparison, the reader it prepares for a run, the sample and the preview grid, and its creation
// by the session object factory's class name.
#include "WorkbookFixtures.h"

#include "frame/UFenmarqSessionObjectFactory.h"
#include "frame/base/URttiUtil.h"
#include "spreadsheet/UAdaptiveExcelReader.h"
#include "spreadsheet/UExcelSourceOptions.h"
#include "spreadsheet/USpreadsheetClasses.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace workbookfixtures;

namespace {

// Each test gets its own instance of this fixture, so the folder and the file counter start fresh
// and everything written is removed when the test ends.
class ExcelSourceOptionsTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test writes into a folder that
    // could not be created.
    void SetUp() override { ASSERT_TRUE(Folder.isValid()); }

    // Every call takes the next number (s1.xlf, s2.xlf and so on), so a case in a loop never sees
    // keys left by the case before it. The file is closed when the function returns, before the
    // caller reads the path.
    QString Session(const QByteArray &text)
    {
        const QString path = Folder.filePath(QStringLiteral("s%1.xlf").arg(++FileCount));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return path;
    }

    // Opened without text mode, so line endings reach the checks as they are stored.
    static QByteArray Bytes(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // The name is fixed, unlike that of a session file: one book per test. "Orders" comes first,
    // which the fallback to the first sheet relies on, and "My Sheet" has a blank in its name and
    // a single data row.
    QString OrdersBook()
    {
        const QString path = Folder.filePath(QStringLiteral("orders.xlsx"));
        QList<QVariantList> rows{{"OrderId", "Item"}};
        // Fourteen orders are more than the ten that the sample and the preview keep, so the cut
        // shows. Only order 3 carries the long text, 53 characters.
        for (int i = 1; i <= 14; ++i)
            rows.append({i, i == 3 ? QStringLiteral("a rather long item text that is wider than the column") : QStringLiteral("item")});
        WriteWorkbook(path, {{QStringLiteral("Orders"), rows}, {QStringLiteral("My Sheet"), {{"x"}, {"y"}}}});
        return path;
    }

    QTemporaryDir Folder;
    int FileCount = 0;
};

}  // namespace

TEST_F(ExcelSourceOptionsTest, SheetAndHeaderKeysRoundTrip)
{
    struct Case {
        QString Sheet;
        bool Header;
        QByteArray SheetLine;
        QByteArray HeaderLine;
        QString LoadedSheet;
        QString ItemName;  // the sheet's name without "$", or the file's base name for "ALL"
    };
    // A name given in quotes is written with a second pair around it and loads with none, so 'My
    // Sheet' comes back as My Sheet. The lone apostrophe in It's is left as it is. A "$" survives
    // loading and is dropped only from the item name; an empty sheet takes the file's base name,
    // as "ALL" does.
    const Case cases[] = {
        {"Orders", true, "Sheet=Orders", "Header=-1", "Orders", "Orders"},
        {"ALL", false, "Sheet=ALL", "Header=0", "ALL", "book"},
        {"Sales$", false, "Sheet=Sales$", "Header=0", "Sales$", "Sales"},
        {"'My Sheet'", true, "Sheet=''My Sheet''", "Header=-1", "My Sheet", "My Sheet"},
        {"'Q1$'", true, "Sheet=''Q1$''", "Header=-1", "Q1$", "Q1"},
        {"It's", true, "Sheet=It's", "Header=-1", "It's", "It's"},
        {"", false, "Sheet=", "Header=0", "", "book"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Sheet.toStdString());
        TExcelSourceOptions saved;
        saved.SetSourceFile(QStringLiteral("/data/book.xlsx"));
        saved.SetSheet(c.Sheet);
        saved.HasHeader = c.Header;
        const QString file = Session("[Load]\r\n");
        saved.SaveToFile(file, QStringLiteral("Load"));
        const QByteArray text = Bytes(file);
        // The line end is part of the match. Without it the empty case, "Sheet=", would be met by
        // a line with any sheet name.
        EXPECT_TRUE(text.contains(c.SheetLine + "\r\n") || text.contains(c.SheetLine + "\n")) << text.toStdString();
        EXPECT_TRUE(text.contains(c.HeaderLine)) << text.toStdString();

        TExcelSourceOptions loaded;
        loaded.LoadFromFile(file, QStringLiteral("Load"));
        EXPECT_EQ(loaded.Sheet, c.LoadedSheet);
        EXPECT_EQ(loaded.HasHeader, c.Header);
        EXPECT_EQ(loaded.ItemName, c.ItemName);
    }
}

TEST_F(ExcelSourceOptionsTest, HeaderReadAsAnyNonZeroNumber)
{
    struct Case {
        QByteArray Line;
        bool Header;
    };
    // A missing key and a value that is not a number both count as no header.
    const Case cases[] = {{"", false}, {"Header=0\n", false}, {"Header=-1\n", true}, {"Header=1\n", true}, {"Header=yes\n", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Line.toStdString());
        TExcelSourceOptions loaded;
        loaded.LoadFromFile(Session("[Load]\nSourceFile=/d/a.xls\n" + c.Line), QStringLiteral("Load"));
        EXPECT_EQ(loaded.HasHeader, c.Header);
    }
}

TEST_F(ExcelSourceOptionsTest, SheetSavedOnWindowsWithProviderQuotesFindsTheWorkbookSheet)
{
    REQUIRE_WORKBOOK_WRITERS();
    const QString book = OrdersBook();
    // An OLE DB provider lists a sheet whose name has a blank as 'My Sheet$'.
    TExcelSourceOptions options;
    options.LoadFromFile(Session("[Load]\r\nSourceFile=" + book.toUtf8() + "\r\nSheet='My Sheet$'\r\nHeader=-1\r\n"),
                         QStringLiteral("Load"));
    // Loading strips the quotes but keeps the "$"; the reader's sheet name, checked after
    // AfterLoad, no longer has it.
    EXPECT_EQ(options.Sheet, QStringLiteral("My Sheet$"));
    options.AfterLoad();
    // With Header=-1 the "x" is taken as the title, which leaves "y" as the only sample row.
    EXPECT_EQ(options.OriginNames, QStringList{QStringLiteral("x")});
    EXPECT_EQ(options.SampleRows.size(), 1);
    EXPECT_EQ(options.GetReader()->GetSheetName(), QStringLiteral("My Sheet"));
    EXPECT_EQ(options.ItemName, QStringLiteral("My Sheet"));
}

TEST_F(ExcelSourceOptionsTest, ComparisonAndDescription)
{
    TExcelSourceOptions a, b;
    for (TExcelSourceOptions *options : {&a, &b}) {
        options->SetSourceFile(QStringLiteral("/d/book.xlsx"));
        options->SetSheet(QStringLiteral("Orders"));
    }
    EXPECT_TRUE(a.IsEqual(b));
    // Sheet names that differ only in case make the sources unequal.
    b.SetSheet(QStringLiteral("orders"));
    EXPECT_FALSE(a.IsEqual(b));
    // Each difference is undone before the next one is made, so every check fails for one reason
    // only.
    b.SetSheet(QStringLiteral("Orders"));
    b.HasHeader = true;
    EXPECT_FALSE(a.IsEqual(b));
    b.HasHeader = false;
    b.SetSourceFile(QStringLiteral("/d/other.xlsx"));
    EXPECT_FALSE(a.IsEqual(b));

    EXPECT_EQ(a.GetSourceDescription(), QStringLiteral("/d/book.xlsx sheet: Orders"));
    a.SetSheet(QString());
    EXPECT_EQ(a.GetSourceDescription(), QStringLiteral("/d/book.xlsx"));
    // The file name is still set here: a URL takes its place in the description.
    a.SourceUrl = QStringLiteral("http://127.0.0.1/book.xlsx");
    EXPECT_EQ(a.GetSourceDescription(), QStringLiteral("http://127.0.0.1/book.xlsx"));
}

TEST_F(ExcelSourceOptionsTest, RunReaderFollowsTheSetType)
{
    REQUIRE_WORKBOOK_WRITERS();
    const QString book = OrdersBook();
    struct Case {
        QString SetType;
        QString Sheet;
        QString ReaderSheet;
        QString ItemName;
    };
    // In the NToN cases "my sheet" finds "My Sheet" whatever the case, and the reader keeps the
    // spelling it was given. An item name "orders" comes from orders.xlsx, while "Orders" is the
    // sheet.
    const Case cases[] = {
        {"SetType1To1", "Orders", "Orders", "Orders"},
        {"SetTypeNTo1", "Missing", "Missing", "Missing"},  // every file is read with the saved name
        {"SetTypeNToN", "Missing", "Orders", "Orders"},    // a file without it reads its first sheet
        {"SetTypeNToN", "my sheet", "my sheet", "my sheet"},
        {"SetTypeNToN", "all", "all", "orders"},
        {"SetType1To1", "", "", "orders"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.SetType + QLatin1Char(' ') + c.Sheet).toStdString());
        TExcelSourceOptions options;
        options.SetSourceFile(book);
        options.SetType = c.SetType;
        options.SetSheet(c.Sheet);
        options.HasHeader = true;
        // The file, set type, sheet and header must be set before this call, which passes them on
        // to the reader and settles the item name.
        options.ConfigDataReader();
        EXPECT_EQ(options.GetReader()->GetSheetName(), c.ReaderSheet);
        EXPECT_TRUE(options.GetReader()->GetHasHeader());
        EXPECT_EQ(options.ItemName, c.ItemName);
    }
    TExcelSourceOptions missing;
    missing.SetSourceFile(Folder.filePath(QStringLiteral("gone.xlsx")));
    EXPECT_THROW(missing.ConfigDataReader(), Exception);
}

TEST_F(ExcelSourceOptionsTest, SampleAndPreviewGridHoldTenRows)
{
    REQUIRE_WORKBOOK_WRITERS();
    TExcelSourceOptions options;
    options.SetSourceFile(OrdersBook());
    options.SetSheet(QStringLiteral("Orders"));
    options.HasHeader = true;
    options.AfterLoad();
    EXPECT_EQ(options.OriginNames, (QStringList{"OrderId", "Item"}));
    // Fatal, because first() and last() below need a list that is not empty.
    ASSERT_EQ(options.SampleRows.size(), TSourceOptions::SampleRowCount);
    EXPECT_EQ(options.SampleRows.first(), (QStringList{"1", "item"}));
    EXPECT_EQ(options.SampleRows.last(), (QStringList{"10", "item"}));

    TAdaptiveExcelReader &reader = *options.GetReader();
    reader.Open();
    reader.GotoIndex(1);
    TExcelPreviewGrid grid;
    FillExcelPreviewGrid(grid, reader, ExcelPreviewRowCount);
    // Column 0 holds the row numbers and row 0 the titles, so two columns and ten rows make a grid
    // of 3 by 11. Cell takes the column first.
    EXPECT_EQ(grid.ColCount, 3);
    EXPECT_EQ(grid.RowCount, 11);
    EXPECT_EQ(grid.Cell(1, 0), QStringLiteral("OrderId"));
    EXPECT_EQ(grid.Cell(0, 10), QStringLiteral("10"));
    EXPECT_EQ(grid.Cell(1, 10), QStringLiteral("10"));
    // The cell keeps the whole text; only the column width is capped.
    EXPECT_EQ(grid.Cell(2, 3).size(), 53);
    EXPECT_EQ(grid.ColWidths[1], grid.FontSize * 7);                 // the title "OrderId"
    EXPECT_EQ(grid.ColWidths[2], TExcelPreviewGrid::MaxColWidth);  // the long text, capped

    // Without a header the titles stay empty and the title row is data.
    reader.SetHasHeader(false);
    // The header setting moves the first data row, so the reader is opened and positioned again
    // before the grid is refilled.
    reader.Open();
    reader.GotoIndex(1);
    FillExcelPreviewGrid(grid, reader, 3);
    EXPECT_EQ(grid.RowCount, 4);
    EXPECT_EQ(grid.Cell(1, 0), QString());
    EXPECT_EQ(grid.Cell(1, 1), QStringLiteral("OrderId"));
    // Grid row 3 is now order 2, as the titles take row 1; with a header it held the long text of
    // order 3.
    EXPECT_EQ(grid.Cell(2, 3), QStringLiteral("item"));
}

TEST(ExcelSourceClasses, TheSessionFactoryMakesTheSourceByName)
{
    // The classes must be registered before the factory is asked for one by name.
    RegisterSpreadsheetClasses();
    TFenmarqSessionObjectFactory factory;
    auto options = factory.NewSourceRole<TSourceOptions>(QStringLiteral("Excel"), QStringLiteral("SourceOptions"));
    // Fatal, since the next check goes through the pointer.
    ASSERT_NE(dynamic_cast<TExcelSourceOptions *>(options.get()), nullptr);
    EXPECT_NE(dynamic_cast<TAdaptiveExcelReader *>(options->GetRawDataReader()), nullptr);
}
