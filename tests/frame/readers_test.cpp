// The reader base texts, the file reader base and the column and row-window decorators.
#include "LoopFixtures.h"

#include "frame/UDBReader.h"
#include "frame/UFileReader.h"
#include "frame/UPartColumnDataReader.h"
#include "frame/UPartRowDataReader.h"
#include "frame/base/UDebugHelper.h"
#include "frame/base/USystemUtil.h"

#include <QFile>
#include <functional>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace loopfixtures;

namespace {

// A file source whose cells are "<row>:<column>" and whose columns are named by the test.
class TCellFileReader : public TFileReader {
public:
    // The names go into the list of the base class, which is where GetFieldName and GetFieldCount
    // get them; the class itself supplies only the cells and the position.
    explicit TCellFileReader(QStringList columns) { ColumnNames = std::move(columns); }
    // Opening puts the position at 0, before the first row. Rows count from 1 to 3, so HasData is
    // false until GotoIndex or Next has been called.
    void Open() override { FRowIndex = 0; }
    void Close() override {}
    void GotoIndex(int index) override { FRowIndex = index; }
    bool HasData() override { return FRowIndex >= 1 && FRowIndex <= 3; }
    void Next() override { ++FRowIndex; }
    int GetRowCount() override { return 3; }
    QString GetCellValue(int column) override { return QStringLiteral("%1:%2").arg(FRowIndex).arg(column); }
};

// Opening for writing creates the file even when the content is empty, which the empty-file test
// relies on. The QFile is local and closes on return, so the bytes are on disk before a reader
// looks at the size.
QString MakeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &content)
{
    const QString fileName = folder.filePath(name);
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return fileName;
}

}  // namespace

TEST(DataReader, PositionTextAndDescription)
{
    TMemoryReader reader({QStringLiteral("a")}, NumberedRows(9), QStringLiteral("/tmp/x_bad.csv"));
    reader.Open();
    reader.GotoIndex(7);
    EXPECT_EQ(reader.GetPositionText(), QStringLiteral(" Row 7"));
    EXPECT_EQ(reader.Describe(),
              QStringLiteral("DataReader class TMemoryReader\r\n Desc: From Memory: /tmp/x_bad.csv"));
    // The window comes as count, then first row. Its description is its own class line followed by
    // the full text of the reader inside, so nested readers are described from the outside in.
    TPartRowDataReader window(&reader, 2, 1);
    EXPECT_EQ(window.Describe(), QStringLiteral("FilterDataReader class TPartRowDataReader\r\n ") + reader.Describe());
}

// The refusal comes from SetFileName and not from a later Open. Each message ends in the full
// path, so a user can tell which of several files was meant.
TEST(FileReader, MissingAndEmptyFilesAreRefused)
{
    QTemporaryDir folder;
    const QString empty = MakeFile(folder, QStringLiteral("empty.xlsx"), QByteArray());
    const QString missing = folder.filePath(QStringLiteral("missing.xlsx"));
    TCellFileReader reader({QStringLiteral("a")});
    // FAIL leaves the test function at once instead of throwing, so the catch below cannot mistake
    // it for the expected error.
    try {
        reader.SetFileName(missing);
        FAIL() << "missing file accepted";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Can not find file: ") + missing);
    }
    try {
        reader.SetFileName(empty);
        FAIL() << "empty file accepted";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("The file is empty: ") + empty);
    }
    // A refused name is not kept: after both attempts the reader still has no file.
    EXPECT_TRUE(reader.GetFileName().isEmpty());
}

TEST(FileReader, BadFileNameFollowsTheSourceExtension)
{
    struct Case {
        const char *Source;
        const char *BadFile;
    };
    const Case cases[] = {
        {"data.xlsx", "data_bad.csv"},  {"data.XLSX", "data_bad.txt"}, {"data.xlsm", "data_bad.txt"},
        {"data.xls", "data_bad.csv"},   {"data.txt", "data_bad.csv"},  {"my.data.xls", "my.data_bad.csv"},
        {"noextension", "noextension_bad.txt"},
    };
    QTemporaryDir folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Source);
        TCellFileReader reader({QStringLiteral("a")});
        // The content is one byte because SetFileName would refuse an empty file before the name
        // could be checked.
        reader.SetFileName(MakeFile(folder, QString::fromLatin1(c.Source), "x"));
        EXPECT_EQ(reader.GetBadFileName(), folder.filePath(QString::fromLatin1(c.BadFile)));
    }
}

TEST(FileReader, OptionalFileNameColumn)
{
    QTemporaryDir folder;
    TCellFileReader reader({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    reader.SetFileName(MakeFile(folder, QStringLiteral("june.sales.xlsx"), "x"));
    reader.Open();
    reader.GotoIndex(2);
    EXPECT_EQ(reader.GetFieldCount(), 3);
    // The flag is set after Open and takes effect at once. The new column goes behind the file's
    // own, at position 3, so the existing positions keep their meaning: column 1 still reads 2:1.
    reader.AddFileNameColumn = true;
    EXPECT_EQ(reader.GetFieldCount(), 4);
    EXPECT_EQ(reader.GetFieldName(3), QStringLiteral("FileName"));
    EXPECT_EQ(reader.GetValue(3), QStringLiteral("june.sales.xlsx"));
    EXPECT_EQ(reader.FilteredValue(1), QStringLiteral("2:1"));
    // Only the last ending is removed, so june.sales.xlsx gives june.sales and not june.
    reader.FileNameWithoutExt = true;
    EXPECT_EQ(reader.GetValue(3), QStringLiteral("june.sales"));
    EXPECT_EQ(reader.GetSourceDescription(), QStringLiteral("From File: ") + folder.filePath(QStringLiteral("june.sales.xlsx")));
}

TEST(FileReader, FileFactsAreLoggedOncePerFile)
{
    QTemporaryDir folder;
    TCellFileReader reader({QStringLiteral("a")});
    reader.SetFileName(MakeFile(folder, QStringLiteral("facts.txt"), "one\r\ntwo\r\nthree"));
    // The file has two line ends and a last line without one; that last line counts too, making
    // three.
    EXPECT_EQ(reader.LineCount, 3);
    TDebugHelper::ClearLog();
    TLogCapture log;
    reader.LogFileInfo();
    // The number of lines logged is remembered and not written out as a figure, so the test stays
    // valid when another fact is added to the log.
    const int lines = log.Lines.size();
    EXPECT_TRUE(log.Lines.contains(QStringLiteral("[debug]\t3 lines")));
    reader.LogFileInfo();
    EXPECT_EQ(log.Lines.size(), lines);
    // The record of what was already logged is reset by ClearLog and not by the reader: the same
    // reader repeats all its lines afterwards, hence twice the count.
    TDebugHelper::ClearLog();
    reader.LogFileInfo();
    EXPECT_EQ(log.Lines.size(), 2 * lines);
}

TEST(PartColumnReader, ShowsTheSelectedColumnsInTheirOrder)
{
    TMemoryReader inner({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                        {{QStringLiteral("a1"), QStringLiteral("b1"), QStringLiteral("c1")}}, QString());
    inner.Open();
    inner.GotoIndex(1);
    // The entries are positions in the source, in the order to be shown: field 0 is c, field 1 is
    // a. The entry -1 is a column without a source, whose name and value are both empty.
    const QStringList indexes{QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("-1")};
    TPartColumnDataReaderAdapter adapter;
    TPartColumnDataReader *reader = adapter.Wrap(&inner, &indexes);
    EXPECT_EQ(reader->GetFieldCount(), 3);
    EXPECT_EQ((QStringList{reader->GetFieldName(0), reader->GetFieldName(1), reader->GetFieldName(2)}),
              (QStringList{"c", "a", ""}));
    EXPECT_EQ((QStringList{reader->GetValue(0), reader->FilteredValue(1), reader->GetValue(2)}),
              (QStringList{"c1", "a1", ""}));
    // Choosing columns does not touch the rows, so the view reports the row of the reader inside.
    EXPECT_EQ(reader->GetRowIndex(), 1);

    // Wrapping does not check the entries; the text that is no number raises EConvertError only
    // when a value is asked for.
    const QStringList broken{QStringLiteral("x")};
    TPartColumnDataReader *second = adapter.Wrap(&inner, &broken);
    EXPECT_THROW(second->GetValue(0), EConvertError);
}

TEST(PartColumnReader, ASelectionPastTheSourceIsAMessageNamingTheColumnAndThePlace)
{
    QTemporaryDir folder;
    TCellFileReader inner({QStringLiteral("a"), QStringLiteral("b")});
    inner.SetFileName(MakeFile(folder, QStringLiteral("two.txt"), "x"));
    inner.Open();
    const QString place = QStringLiteral("file ") + folder.filePath(QStringLiteral("two.txt"));
    // Messages count columns from 1, so position 6 is reported as column 7 of a file that has 2.
    const QStringList indexes{QStringLiteral("0"), QStringLiteral("6")};
    TPartColumnDataReader reader(&inner, &indexes);
    // Asking for field 2 of a selection of two is a different mistake from selecting a column the
    // source lacks, and it gets its own message, which does not name the file. Holding the calls
    // as functions lets one loop check the message of each.
    const struct {
        const char *what;
        std::function<void()> call;
        QString message;
    } cases[] = {
        {"the check after opening", [&] { reader.CheckColumns(); },
         QStringLiteral("Column 7 is selected, but %1 has 2 columns.").arg(place)},
        {"a field name", [&] { reader.GetFieldName(1); }, QStringLiteral("Column 7 is selected, but %1 has 2 columns.").arg(place)},
        {"a column past the selection", [&] { reader.GetFieldName(2); },
         QStringLiteral("Column 3 asked of a selection of 2 columns")},
        {"the file reader itself", [&] { inner.GetFieldName(6); },
         QStringLiteral("Column 7 is not in %1, which has 2 columns.").arg(place)},
    };
    for (const auto &c : cases) {
        try {
            // A call that returns without an error is noted with ADD_FAILURE, which does not end
            // the test, so the remaining cases still run.
            c.call();
            ADD_FAILURE() << c.what << " raised nothing";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.message) << c.what;
        }
    }
    const QStringList served{QStringLiteral("1"), QStringLiteral("-1")};
    TPartColumnDataReader fits(&inner, &served);
    EXPECT_NO_THROW(fits.CheckColumns()) << "an empty column (-1) is no column of the source";
    EXPECT_EQ(fits.GetFieldName(0), QStringLiteral("b"));
}

// The visible rows are the smaller of the count and what remains from the start row, never below
// 0: start 11 of 12 rows leaves 2 although 5 are asked for, and start 20 gives 0, not a negative
// number.
TEST(PartRowReader, WindowsOverTwelveRows)
{
    struct Case {
        int Start;
        int Count;
        int Rows;
    };
    // The cases are written start first, while the constructor takes the count first: {11, 5, 2}
    // becomes a window of 5 rows from row 11.
    const Case cases[] = {{11, 5, 2}, {1, 5, 5}, {1, 0, 0}, {13, 5, 0}, {20, 3, 0}, {1, 100, 12}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Start << "/" << c.Count);
        TMemoryReader inner({QStringLiteral("id"), QStringLiteral("name")}, NumberedRows(12), QString());
        TPartRowDataReader window(&inner, c.Count, c.Start);
        EXPECT_EQ(window.GetRowCount(), c.Rows);
    }
    TMemoryReader inner({QStringLiteral("id"), QStringLiteral("name")}, NumberedRows(12), QString());
    TPartRowDataReader window(&inner, 5, 11);
    window.Open();
    // Positions in the window count from 1 again: its row 1 is row 11 of the source. After Next
    // the value comes from row 12, but GetRowIndex says 2.
    window.GotoIndex(1);
    EXPECT_EQ(window.GetValue(0), QStringLiteral("11"));
    window.Next();
    EXPECT_EQ(window.GetValue(0), QStringLiteral("12"));
    EXPECT_EQ(window.GetRowIndex(), 2);
    EXPECT_FALSE(window.IsRowCountUnknown());
}

TEST(DBReader, DescriptionAndBadFileStayInTheDocumentsFolder)
{
    // The overrides are empty because only the description and the bad file name are under test;
    // no connection is needed.
    class TTableReader : public TDBReader {
    public:
        void Open() override {}
        void Close() override {}
        void GotoIndex(int) override {}
        bool HasData() override { return false; }
        void Next() override {}
        QString GetFieldName(int column) override { return FieldNames.at(column); }
        QString GetValue(int) override { return {}; }
    } reader;
    struct Case {
        const char *Kind;
        const char *Schema;
        const char *Table;
        const char *Description;
        const char *BadFile;
    };
    // The file name comes from the table name in small letters with slashes and backslashes turned
    // into underscores. Thus ../../Escape\Me becomes .._.._escape_me, a plain file name that
    // cannot lead out of the folder. The schema is part of the description but not of the file
    // name.
    const Case cases[] = {
        {"Table", "shop", "Orders", "From Table: shop.Orders", "orders_bad.csv"},
        {"Table", "", "Orders", "From Table: Orders", "orders_bad.csv"},
        {"Query", "", "../../Escape\\Me", "From Query: select 1", ".._.._escape_me_bad.csv"},
    };
    const QString folder = GetDocumentsFolder() + QStringLiteral("/Rondelo/");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Table);
        reader.SourceKind = QString::fromLatin1(c.Kind);
        reader.SchemaName = QString::fromLatin1(c.Schema);
        reader.TableName = QString::fromLatin1(c.Table);
        reader.SqlText = QStringLiteral("select 1");
        EXPECT_EQ(reader.GetSourceDescription(), QString::fromLatin1(c.Description));
        EXPECT_EQ(reader.GetBadFileName(), folder + QString::fromLatin1(c.BadFile));
    }
    // A bad file can only be written into a folder that is there, so it must exist once a name in
    // it has been handed out.
    EXPECT_TRUE(QDir(folder).exists());
}
