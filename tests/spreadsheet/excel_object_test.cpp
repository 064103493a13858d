// The workbook objects and the choice between them: the header guess, the OLE DB path over a
// provider the test registers (sheet filter, phantom empty sheets, rows read by record number),
// the connection strings, and the order in which the adaptive reader tries the two objects.
#include "WorkbookFixtures.h"
#include "frame/LoopFixtures.h"

#include "frame/UIterativeConverter.h"
#include "frame/base/UException.h"
#include "spreadsheet/UAdaptiveExcelReader.h"
#include "spreadsheet/UAdoExcelObject.h"
#include "spreadsheet/UNativeExcelObject.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace loopfixtures;
using namespace workbookfixtures;

namespace {

// The provider a test registers must be the one the connection string names for its file: ACE for
// book.xlsx, Jet for book.xls. Registered under the other name, it would not be found when the
// object connects.
const QString AceName = QStringLiteral("Microsoft.ACE.OLEDB.12.0");
const QString JetName = QStringLiteral("Microsoft.Jet.OLEDB.4.0");

// A header guess needs only the first-row texts of the current sheet.
class TFirstRowObject : public TExcelObject {
public:
    // Fills the two members directly, with no file to open. FirstRows is keyed by sheet name, so
    // its key has to be the same "S" that SheetNames lists at index 0.
    explicit TFirstRowObject(QStringList firstRow)
    {
        SheetNames << QStringLiteral("S");
        FirstRows.insert(QStringLiteral("S"), std::move(firstRow));
    }
    void OpenFile() override {}
    bool IsSheetEmpty(int) override { return false; }
    void LoadSheetNames() override {}
    int GetSheetRowCount(int) override { return 0; }
    // Answers with no cells, so a guess of true can come only from the texts the constructor put
    // in FirstRows.
    QStringList GetFirstRowCells(int) override { return {}; }
    void SetCurrentSheet(int index) override { CurrentSheetIndex = index; }
    void OpenSheetData() override {}
    void CloseSheetData() override {}
    QVariant GetCellVariant(int, int) override { return {}; }
    QString GetCellString(int, int) override { return {}; }
    QString GetCellText(int, int) override { return {}; }
};

// Takes the OLE DB object first, as it would with an Excel installation recorded.
class TAdoFirstReader : public TAdaptiveExcelReader {
protected:
    // Replaces the decision made without arguments. The static overload with four arguments, which
    // ExcelObjectChoice tests, is called on the base class and is not affected.
    bool ShouldUseAdo() override { return true; }
};

// Gives back the message of what the action throws. When nothing is thrown the result is "<no
// error>", so a comparison with an expected message fails readably instead of passing on an empty
// text. A type not derived from std::exception goes through to the test framework.
QString ErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        return ErrorMessageOf(error);
    }
    return QStringLiteral("<no error>");
}

// The default content, a single "x", is no workbook, so rows that a test reads from such a file
// can come only from a registered provider. The QFile closes when the function returns, which puts
// the bytes on disk before the caller opens the path.
QString TouchFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes = "x")
{
    const QString path = folder.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

}  // namespace

// One cell that ends with Id, Name or Date in any letter case is enough, wherever it stands in the
// row: "12", "x", "customerid" passes on its third cell. The ending decides, so "Identity" and
// "IDs" do not count, and an empty row is no header.
TEST(ExcelObjectHeaderGuess, TitleLikeCellsMakeAHeader)
{
    struct Case {
        QStringList FirstRow;
        bool Header;
    };
    const Case cases[] = {
        {{"CUSTOMER_ID"}, true},
        {{"Name"}, true},
        {{"BirthDate"}, true},
        {{"Identity"}, false},
        {{"12", "x", "customerid"}, true},
        {{"Amount", "Price"}, false},
        {{"Id "}, false},  // the text itself must end with the word
        {{}, false},
        {{"", "IDs"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.FirstRow.join(u',').toStdString());
        TFirstRowObject object(c.FirstRow);
        EXPECT_EQ(object.GuessHasHeader(), c.Header);
    }
}

// The extension is compared without letter case, yet the path keeps its spelling: a.XLSB gets the
// ACE provider and stays a.XLSB in Data Source. A file without an extension is treated like .xls.
// HDR=NO leaves the title row among the records, so skipping it is up to the reader.
TEST(ExcelObjectConnection, ProviderAndPropertiesFollowTheExtension)
{
    struct Case {
        const char *File;
        const char *Expected;
    };
    const Case cases[] = {
        {"/d/a.xlsx", "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/a.xlsx;Extended Properties=\"Excel 12.0 Xml;HDR=NO;IMEX=1\""},
        {"/d/a.XLSB", "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/a.XLSB;Extended Properties=\"Excel 12.0;HDR=NO;IMEX=1\""},
        {"/d/a.xlsm", "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/a.xlsm;Extended Properties=\"Excel 12.0 Macro;HDR=NO;IMEX=1\""},
        {"/d/a.xls", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.xls;Extended Properties=\"Excel 8.0;HDR=NO;IMEX=1\""},
        {"/d/a", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a;Extended Properties=\"Excel 8.0;HDR=NO;IMEX=1\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.File);
        const QString text = BuildExcelConnectionString(QString::fromLatin1(c.File));
        EXPECT_EQ(text, QString::fromLatin1(c.Expected));
        // The extended properties hold semicolons inside quotes. A parser that split at each
        // semicolon would end them at "Excel 8.0" for a.xls and fail the check of their ending
        // below.
        const TOleDbConnectionString parts = TOleDbConnectionString::Parse(text);
        EXPECT_EQ(parts.DataSource, QString::fromLatin1(c.File));
        EXPECT_TRUE(parts.ExtendedProperties.endsWith(QLatin1String("HDR=NO;IMEX=1")));
    }
}

// An empty version means no Excel is recorded and rules OLE DB out whatever the architectures are.
// With a version, an x86 system accepts either Excel, while the x64 rows accept it where program
// and Excel have the same architecture.
TEST(ExcelObjectChoice, OleDbOnlyWithARecordedExcelOfAFittingArchitecture)
{
    struct Case {
        const char *Os, *App, *Excel, *Version;
        bool UseAdo;
    };
    const Case cases[] = {
        {"x64", "x64", "x86", "", false},      // nothing recorded, as on this platform
        {"x86", "x86", "x86", "", false},
        {"x86", "x86", "x86", "16.0", true},
        {"x86", "x86", "x64", "16.0", true},   // a 32-bit system runs whatever is there
        {"x64", "x86", "x86", "16.0", true},
        {"x64", "x86", "x64", "16.0", false},  // a 32-bit program cannot load a 64-bit provider
        {"x64", "x64", "x64", "15.0", true},
    };
    for (const Case &c : cases) {
        // Starting from a std::string makes each + append text; two plain character pointers can
        // not be added.
        SCOPED_TRACE(std::string(c.Os) + c.App + c.Excel + c.Version);
        EXPECT_EQ(TAdaptiveExcelReader::ShouldUseAdo(QLatin1String(c.Os), QLatin1String(c.App), QLatin1String(c.Excel),
                                                     QLatin1String(c.Version)),
                  c.UseAdo);
    }
}

// A decorated name is dropped when a plainer form of it is listed too: "Data$_" goes beside
// "Data$", and "Data$" goes beside "Data". With no plainer form in the list it is a sheet of its
// own, so "Data$_" beside "Other$" stays.
TEST(ExcelObjectOleDb, ProviderSheetListIsFilteredAndPhantomSheetsDropped)
{
    struct Case {
        QStringList Listed;
        QStringList Kept;
    };
    const Case cases[] = {
        {{"Data$", "Data$_"}, {"Data$"}},
        {{"Data", "Data$", "Data$_"}, {"Data"}},
        {{"Data$_", "Other$"}, {"Data$_", "Other$"}},
        {{"A$", "B$", "B$_", "C"}, {"A$", "B$", "C"}},
    };
    QTemporaryDir folder;
    const QString path = TouchFile(folder, QStringLiteral("book.xlsx"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Listed.join(u',').toStdString());
        QList<TMemoryTable> tables;
        // Three rows of three columns keep each sheet clear of the rule for short, narrow sheets,
        // so a missing name here is due to the name filter.
        for (const QString &name : c.Listed)
            tables.append({name, QStringLiteral("TABLE"), {{"a", "b", "c"}, {1, 2, 3}, {4, 5, 6}}});
        // An entry of type VIEW must add neither its name nor its one row.
        tables.append({QStringLiteral("Print_Area"), QStringLiteral("VIEW"), {{"x"}}});
        TScopedMemoryProvider provider(AceName, tables);
        TAdoExcelObject object;
        object.Open(path);
        EXPECT_EQ(object.SheetNames, c.Kept);
        // Rows are counted with the title row and for kept sheets only: 3 for the first case, 9
        // for the last, where three of four names remain.
        EXPECT_EQ(object.TotalRows, 3 * c.Kept.size());
    }
}

// The first sheet, two columns wide, sets the measure. Phantom$ has one row and one column and is
// dropped, as is Nothing$ without rows. Wide$ also has a single row but three columns, and Long$
// is narrow but has three rows, so both stay.
TEST(ExcelObjectOleDb, ShortSheetsNoWiderThanTheFirstCountAsEmpty)
{
    QTemporaryDir folder;
    const QString path = TouchFile(folder, QStringLiteral("book.xls"));
    TScopedMemoryProvider provider(JetName, {
        {QStringLiteral("First$"), QStringLiteral("TABLE"), {{"a", "b"}, {1, 2}, {3, 4}}},
        {QStringLiteral("Phantom$"), QStringLiteral("TABLE"), {{QVariant()}}},
        {QStringLiteral("Wide$"), QStringLiteral("TABLE"), {{"a", "b", "c"}}},
        {QStringLiteral("Long$"), QStringLiteral("TABLE"), {{"a"}, {1}, {2}}},
        {QStringLiteral("Nothing$"), QStringLiteral("TABLE"), {}},
    });
    TAdoExcelObject object;
    object.Open(path);
    EXPECT_EQ(object.SheetNames, (QStringList{"First$", "Wide$", "Long$"}));
    // First$ gives 3, Wide$ 1 and Long$ 3; the single row of Phantom$ is not counted.
    EXPECT_EQ(object.TotalRows, 7);
    // The path appears once: listing the sheets, dropping the empty ones and counting rows share
    // one connection.
    EXPECT_EQ(provider.Connected, QStringList{path});
}

TEST(ExcelObjectOleDb, ReaderOverAProviderReadsByRecordNumber)
{
    QTemporaryDir folder;
    const QString path = TouchFile(folder, QStringLiteral("book.xlsx"));
    TScopedMemoryProvider provider(AceName, {
        {QStringLiteral("Sheet1$"), QStringLiteral("TABLE"), {{"OrderId", "Item"}, {10, "pen"}, {11, "ink"}, {12, "nib"}}},
        {QStringLiteral("Sheet1$_"), QStringLiteral("TABLE"), {{"x"}}},
        {QStringLiteral("Extra$"), QStringLiteral("TABLE"), {{"OrderId", "Item"}, {13, "cap"}, {14, "box"}}},
    });
    TAdoFirstReader reader;
    reader.SetFileName(path);
    reader.SetSheetName(QStringLiteral("Sheet1"));
    reader.SetHasHeader(true);
    reader.Open();
    // GetWorkbook points at whichever of the reader's two objects served the file, so comparing
    // addresses tells which one it was.
    EXPECT_EQ(reader.GetWorkbook(), &reader.AdoObject());
    EXPECT_EQ(reader.GetSheetName(), QStringLiteral("Sheet1$"));
    EXPECT_TRUE(reader.GuessHasHeader());
    // Indexes start at 1 and count data rows. With the title row set apart, index 3 is record 4,
    // the "nib" row, and the position text names that record.
    reader.GotoIndex(3);
    EXPECT_EQ(reader.GetValue(0), QStringLiteral("12"));
    EXPECT_EQ(reader.GetValue(1), QStringLiteral("nib"));
    EXPECT_EQ(reader.GetPositionText(), QStringLiteral(" Sheet Sheet1 Row 4"));
    // The description keeps the provider's spelling "Sheet1$", while the position text above shows
    // the name without the dollar.
    EXPECT_EQ(reader.GetSourceDescription(), QStringLiteral("From File: ") + path + QStringLiteral(" Sheet Sheet1$"));

    // The same reader is opened again for the whole workbook. Each sheet's title row is skipped,
    // giving 3 + 2 ids, and an "x" among them would mean that the filtered "Sheet1$_" had been
    // read.
    reader.SetSheetName(QStringLiteral("all"));
    reader.Open();
    QStringList ids;
    reader.GotoIndex(1);
    for (; reader.HasData(); reader.Next())
        ids << reader.GetValue(0);
    EXPECT_EQ(ids, (QStringList{"10", "11", "12", "13", "14"}));
}

TEST(ExcelObjectAdaptive, BuiltInFirstThenTheProviderOnce)
{
    QTemporaryDir folder;
    const QString path = TouchFile(folder, QStringLiteral("broken.xlsx"), "not a workbook at all");
    TScopedMemoryProvider provider(AceName, {{QStringLiteral("Rescued$"), QStringLiteral("TABLE"), {{"a"}, {"b"}}}});
    TLogCapture log;
    TAdaptiveExcelReader reader;
    reader.SetFileName(path);
    reader.Open();
    EXPECT_EQ(reader.GetWorkbook(), &reader.AdoObject());
    EXPECT_EQ(reader.GetSheetName(), QStringLiteral("Rescued$"));
    // No header was asked for, so "a" counts as a row as well as "b".
    EXPECT_EQ(reader.GetRowCount(), 2);
    const QString joined = log.Lines.join(u'\n');
    EXPECT_TRUE(joined.contains(QStringLiteral("Use NativeExcelObject"))) << joined.toStdString();
    EXPECT_TRUE(joined.contains(QStringLiteral("NativeExcelObject failed, try AdoExcelObject."))) << joined.toStdString();
    EXPECT_TRUE(joined.contains(QStringLiteral("ConnectionString: Provider=Microsoft.ACE.OLEDB.12.0;Data Source=") + path))
        << joined.toStdString();
    // The fallback connects a single time; a second entry would mean the provider was tried again.
    EXPECT_EQ(provider.Connected.size(), 1);
}

TEST(ExcelObjectAdaptive, ProviderFirstThenTheBuiltInObject)
{
    REQUIRE_WORKBOOK_WRITERS();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("real.xlsx"));
    // The file and the provider below hold different texts, so the value read shows which source
    // was used, independently of the object's address.
    WriteWorkbook(path, {{QStringLiteral("Native"), {{"Name"}, {"from the file"}}}});
    {
        // No provider registered: the built-in object reads the file.
        TLogCapture log;
        TAdoFirstReader reader;
        reader.SetFileName(path);
        reader.SetHasHeader(true);
        reader.Open();
        EXPECT_EQ(reader.GetWorkbook(), &reader.NativeObject());
        reader.GotoIndex(1);
        EXPECT_EQ(reader.GetValue(0), QStringLiteral("from the file"));
        EXPECT_TRUE(log.Lines.join(u'\n').contains(QStringLiteral("AdoExcelObject failed, try NativeExcelObject.")));
    }
    {
        // A registered provider is used and the built-in object is left alone.
        TScopedMemoryProvider provider(AceName, {{QStringLiteral("Provided$"), QStringLiteral("TABLE"), {{"Name"}, {"from the provider"}}}});
        TAdoFirstReader reader;
        reader.SetFileName(path);
        reader.SetHasHeader(true);
        reader.Open();
        EXPECT_EQ(reader.GetWorkbook(), &reader.AdoObject());
        reader.GotoIndex(1);
        EXPECT_EQ(reader.GetValue(0), QStringLiteral("from the provider"));
    }
}

TEST(ExcelObjectAdaptive, BothFailingNamesTheBuiltInFailure)
{
    QTemporaryDir folder;
    const QString path = TouchFile(folder, QStringLiteral("broken.xls"), "not a workbook at all");
    {
        TAdaptiveExcelReader reader;
        reader.SetFileName(path);
        const QString message = ErrorOf([&] { reader.Open(); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("Can not read file \"") + path + QStringLiteral("\" as Excel file: ")))
            << message.toStdString();
        // No provider is registered: its "cannot be found" would say nothing about the file.
        EXPECT_EQ(message, QStringLiteral("Can not read file \"") + path + QStringLiteral("\" as Excel file: The file is not an Excel workbook"));
    }
    {
        // A registered provider that fails too adds its own reason.
        TOleDbProviders::Register(JetName, [](const TOleDbConnectionString &) -> std::unique_ptr<TOleDbConnection> {
            // The lambda needs its written return type: with only a throw in the body it would be
            // deduced as void and would not fit the factory type.
            throw Exception(QStringLiteral("the provider can not read it either"));
        });
        TAdaptiveExcelReader reader;
        reader.SetFileName(path);
        const QString message = ErrorOf([&] { reader.Open(); });
        // The registry is static and outlives this block, and the next block expects no provider.
        // ErrorOf has already caught the failure, so this line is reached although Open threw.
        TOleDbProviders::Register(JetName, nullptr);
        EXPECT_EQ(message, QStringLiteral("Can not read file \"") + path +
                               QStringLiteral("\" as Excel file: The file is not an Excel workbook\r\nThe OLE DB attempt failed too: "
                                              "the provider can not read it either. Excel file: ") +
                               path);
    }
    {
        // Provider first: the second attempt, the built-in one, reaches the caller as it is.
        TAdoFirstReader reader;
        // Here the OLE DB attempt fails first for lack of a provider, and its message must not
        // show up in the one the caller gets.
        reader.SetFileName(path);
        const QString message = ErrorOf([&] { reader.Open(); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("Can not read file \"") + path + QStringLiteral("\" as Excel file: ")))
            << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("Provider cannot be found"))) << message.toStdString();
    }
}

TEST(ExcelObjectNative, SheetsAreAddressedByNameAfterEmptyOnesAreDropped)
{
    REQUIRE_WORKBOOK_WRITERS();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("gaps.xls"));
    WriteWorkbook(path, {{QStringLiteral("Blank"), {}}, {QStringLiteral("Data"), {{"x", "y"}, {1}}},
                         {QStringLiteral("Blank2"), {}}, {QStringLiteral("Last"), {{"z"}}}});
    TNativeExcelObject object;
    object.Open(path);
    EXPECT_EQ(object.SheetNames, (QStringList{"Data", "Last"}));
    EXPECT_EQ(object.TotalRows, 3);
    // Index 1 means the second listed sheet, "Last", which is the fourth in the file. Used as a
    // position in the file, it would select "Data". Rows and columns of cells count from 1.
    object.SetCurrentSheet(1);
    EXPECT_EQ(object.GetCellText(1, 1), QStringLiteral("z"));
    EXPECT_EQ(object.GetCurrentFirstRow(), QStringList{"z"});
    object.SetCurrentSheet(0);
    EXPECT_EQ(object.GetCellText(2, 1), QStringLiteral("1"));
    EXPECT_EQ(object.GetCurrentRowCount(), 2);
    // A fresh file starts at its first sheet again.
    object.Open(path);
    EXPECT_EQ(object.CurrentSheetIndex, 0);
}

// A session reads its sample and then its rows through two opens of one file: the second open of
// an unchanged file keeps what the first read, while a file rewritten in between is read again.
TEST(NativeExcelObjectReopen, AnUnchangedFileIsKeptAndARewrittenOneIsReadAgain)
{
    REQUIRE_WORKBOOK_WRITERS();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("again.xlsx"));
    WriteWorkbook(path, {{QStringLiteral("S"), {{"name"}, {"first"}}}});
    TNativeExcelObject object;
    object.Open(path);
    object.SetCurrentSheet(0);
    EXPECT_EQ(object.GetCellText(2, 1), QStringLiteral("first"));

    object.Open(path);
    object.SetCurrentSheet(0);
    EXPECT_EQ(object.GetCellText(2, 1), QStringLiteral("first"));

    // The new text and the extra row differ from what the object holds, so stale content would
    // show in both checks below. The count of 3 includes the title row, since the object itself
    // sets no header apart.
    WriteWorkbook(path, {{QStringLiteral("S"), {{"name"}, {"second"}, {"third"}}}});
    object.Open(path);
    object.SetCurrentSheet(0);
    EXPECT_EQ(object.GetCellText(2, 1), QStringLiteral("second"));
    EXPECT_EQ(object.GetSheetRowCountByName(QStringLiteral("S")), 3);

    // The object has opened this path before, so an Open that compared only the path with the one
    // it holds would succeed here.
    QFile::remove(path);
    EXPECT_THROW(object.Open(path), Exception) << "a file gone since the last read is not served from memory";
}
