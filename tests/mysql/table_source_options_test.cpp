// A database table as the source of a session: its session keys (with the older column list), the
// errors without a source database, and the reader it makes, reading every column kind of a real
// table in the chosen column order.
#include "WriterFixtures.h"

#include "frame/UConvertApp.h"
#include "frame/UConvertSessionObjectFactory.h"
#include "frame/base/UMyIniFile.h"
#include "frame/base/URttiUtil.h"
#include "mysql/UBlobUnloadOptions.h"
#include "mysql/UDBReadSettings.h"
#include "mysql/USourceSchemaOptions.h"
#include "mysql/USourceTableOptions.h"
#include "mysql/UTableSourceOptions.h"
#include "mysql/UUniDBReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>

using namespace writertest;

namespace {

// The text carries its own section header, because the tests here load from differently named
// sections. The file is closed on return and lasts as long as the caller's temporary folder.
QString WriteSessionFile(const QTemporaryDir &dir, const QString &text)
{
    const QString fileName = dir.filePath(QStringLiteral("s.xlf"));
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    return fileName;
}

// Turns a thrown Exception into its message, so that a test can compare the exact text. An action
// that throws nothing gives the "<no error>" marker, which then fails the comparison in a readable
// way. An exception of another type is not caught here and fails the test.
QString MessageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

}  // namespace

TEST(TableSourceOptions, KeysRoundTripThroughASessionSection)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("s.xlf"));
    TTableSourceOptions saved;
    saved.SchemaOptions->Schema = QStringLiteral("shop");
    saved.SchemaOptions->ShowViews = true;
    saved.SetSource(QStringLiteral("orders"));
    // The columns are added out of table order on purpose: the saved keys and the loaded names
    // must keep the order of choosing, total before id.
    saved.AddSelectedColumn(2, QStringLiteral("total"));
    saved.AddSelectedColumn(0, QStringLiteral("id"));
    saved.MapColumns = true;
    saved.SaveToFile(fileName, QStringLiteral("Source"));

    const TMyIniFile ini(fileName);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Source"), QStringLiteral("SourceSchema"), {}), QStringLiteral("shop"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Source"), QStringLiteral("SourceTable"), {}), QStringLiteral("orders"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Source"), QStringLiteral("ShowViews"), {}), QStringLiteral("1"));
    // Indexes count from zero in the model and from one in the file, so columns 2 and 0 are
    // written as "3|1".
    EXPECT_EQ(ini.ReadString(QStringLiteral("Source"), QStringLiteral("Columns"), {}), QStringLiteral("3|1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Source"), QStringLiteral("SelectedColumnNames"), {}), QStringLiteral("total|id"));

    TTableSourceOptions loaded;
    loaded.LoadFromFile(fileName, QStringLiteral("Source"));
    EXPECT_TRUE(loaded.IsEqual(saved));
    EXPECT_EQ(loaded.GetTableName(), QStringLiteral("orders"));
    EXPECT_EQ(loaded.TableOptions->Schema, QStringLiteral("shop")) << "the table model keeps a copy of the schema";
    // ShowViews was set on SchemaOptions only; loading copies it to the table options along with
    // the schema.
    EXPECT_TRUE(loaded.TableOptions->ShowViews);
    EXPECT_EQ(loaded.SelectedNames, QStringList({QStringLiteral("total"), QStringLiteral("id")}));

    loaded.SetSource(QStringLiteral("items"));
    EXPECT_FALSE(loaded.IsEqual(saved)) << "another table";
    // The table is set back first, so that the view switch is the only difference in the next
    // comparison.
    loaded.SetSource(QStringLiteral("orders"));
    loaded.SchemaOptions->ShowViews = false;
    EXPECT_FALSE(loaded.IsEqual(saved)) << "another view switch";
    // IsEqual accepts options of another class and must answer false for them.
    TSourceTableOptions tableOnly;
    EXPECT_FALSE(saved.IsEqual(tableOnly));
}

TEST(TableSourceOptions, OlderColumnListsAreReadOnlyFromTheUnloadSection)
{
    struct Case {
        const char *name;
        const char *section;
        const char *body;
        QStringList selected;
    };
    // The quotes do not protect a comma: "a,x" in quotes still gives the two names a and x.
    // UnloadFields is used only when SelectedFields is empty. The last case holds both the newer
    // list, parted by "|", and an older one, and the newer list wins whole, with nothing merged
    // in.
    const std::vector<Case> cases = {
        {"quoted names", "Unload", "SelectedFields=\"b\", \"a,x\"\r\n", {"b", "a", "x"}},
        {"any letter case of the section", "UNLOAD", "SelectedFields=b,a\r\n", {"b", "a"}},
        {"the older key when the newer is empty", "unload", "SelectedFields=\r\nUnloadFields=\"c\",d\r\n", {"c", "d"}},
        {"another section ignores them", "Source", "SelectedFields=b,a\r\n", {}},
        {"a selection already made wins", "Unload", "SelectedColumnNames=k|l\r\nSelectedFields=b,a\r\n", {"k", "l"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString section = QString::fromLatin1(c.section);
        // The header in the file and the name passed to LoadFromFile come from the same string, so
        // the letter-case example tests how the model recognises the section, not how the ini file
        // finds it.
        const QString fileName = WriteSessionFile(dir, QLatin1Char('[') + section + QStringLiteral("]\r\n") + QString::fromLatin1(c.body));
        TTableSourceOptions options;
        options.LoadFromFile(fileName, section);
        EXPECT_EQ(options.SelectedNames, c.selected);
    }
    // With no SourceSchema or SourceTable key present, the schema and table are taken from the
    // older Schema and Table keys.
    QTemporaryDir dir;
    TTableSourceOptions older;
    older.LoadFromFile(WriteSessionFile(dir, QStringLiteral("[Unload]\r\nSchema=legacy\r\nTable=items\r\n")), QStringLiteral("Unload"));
    EXPECT_EQ(older.GetSchema(), QStringLiteral("legacy"));
    EXPECT_EQ(older.GetTableName(), QStringLiteral("items"));
}

// This program sets up no source database: every operation that needs one says so and names the table.
TEST(TableSourceOptions, WithoutASourceDatabaseErrorsNameTheTable)
{
    TTableSourceOptions options;
    options.SchemaOptions->Schema = QStringLiteral("shop");
    // The missing table is reported before the missing database, so this check has to run before
    // SetSource.
    EXPECT_EQ(MessageOf([&] { options.GetSelectSql(); }), QStringLiteral("TTableSourceOptions.GetSelectSql: no source table is chosen"));
    options.SetSource(QStringLiteral("orders"));
    EXPECT_EQ(options.ItemName, QStringLiteral("orders"));
    EXPECT_EQ(options.SourceName, QStringLiteral("orders"));
    EXPECT_EQ(options.GetSourceName(), QStringLiteral("orders"));
    // With no connection there is no title to show, so the part after "DB:" stays empty.
    EXPECT_EQ(options.GetSourceDescription(), QStringLiteral("DB: , Table: shop.orders"));
    EXPECT_EQ(MessageOf([&] { options.GetSelectSql(); }),
              QStringLiteral("TTableSourceOptions.GetSelectSql: no source database for table shop.orders"));
    // The prefix names the inner step that failed, not the method called: GetDataReader reports
    // CreateDataReader, and PrepareConvert below reports PrepareSampleReader.
    EXPECT_EQ(MessageOf([&] { options.GetDataReader(); }),
              QStringLiteral("TTableSourceOptions.CreateDataReader: no source database for table shop.orders"));
    EXPECT_EQ(MessageOf([&] { options.PrepareConvert(); }),
              QStringLiteral("TTableSourceOptions.PrepareSampleReader: no source database for table shop.orders"));
    EXPECT_EQ(MessageOf([&] { options.ApplyFieldNames(); }),
              QStringLiteral("TTableSourceOptions.ApplyFieldNames: no source database for table shop.orders"));
    // A table source keeps no such parameter: setting one is accepted without an error, and
    // reading it back gives an empty text.
    options.SetParam(QStringLiteral("url"), QStringLiteral("x"));
    EXPECT_EQ(options.GetParam(QStringLiteral("url")), QString());
}

TEST(TableSourceOptions, MadeByTheNameTheSessionFactoryAsksFor)
{
    // Objects can be made by name only once their classes are registered, so this call comes
    // first.
    RegisterMysqlDBClasses();
    // The short name gets a "U" in front for the unit and a "T" for the class, with a dot between
    // them.
    const QString name = TConvertSessionObjectFactory::QualifiedClassName(QStringLiteral("TableSourceOptions"));
    EXPECT_EQ(name, QStringLiteral("UTableSourceOptions.TTableSourceOptions"));
    // The object comes back as the base type, so the cast below is what proves that the right
    // class was made.
    const auto options = TRttiUtil::CreateObject<TSourceOptions>(name);
    EXPECT_NE(dynamic_cast<TTableSourceOptions *>(options.get()), nullptr);
    EXPECT_TRUE(TRttiUtil::IsRegistered(QStringLiteral("UUniDBReader.TUniDBReader")));
}

namespace {

// SourceOf joins a new model to the fixture's two factories through plain pointers. The fixture
// keeps ownership, so a model must not be used after the fixture is gone.
class TableSourceTest : public DestinationTest {
protected:
    std::unique_ptr<TTableSourceOptions> SourceOf(const QString &table)
    {
        auto options = std::make_unique<TTableSourceOptions>();
        options->SetObjectFactories(Factory.get(), ConvertFactory.get());
        options->SetSource(table);
        return options;
    }

    // Every value of the current row, as the record loop takes it.
    static QStringList RowValues(TDataReader &reader)
    {
        QStringList values;
        // FilteredValue is not a plain read: once LobOptions is set, it is the call that writes a
        // blob to its file. Calling this helper then would create files as a side effect.
        for (int i = 0; i < reader.GetFieldCount(); ++i)
            values << reader.FilteredValue(i);
        return values;
    }
};

}  // namespace

TEST_F(TableSourceTest, ReaderReadsEveryColumnKind)
{
    const QString table = CreateTable(QStringLiteral("src_kinds"),
                                      QStringLiteral("(id int primary key, tiny tinyint, big bigint, ubig bigint unsigned, "
                                                     "amount decimal(30,10), ratio double, day date, moment datetime, span time, "
                                                     "flag bit(1), note varchar(100), body text, data blob, code varbinary(8))"));
    // Row 1 holds edge values: the lowest tinyint and bigint, the highest unsigned bigint, a
    // decimal with more digits than a double can keep, a leap day and the longest TIME. Row 2 is
    // all NULL apart from its key, and row 3 has zeros, negatives and empty texts. Escapes pass
    // through C++ first and then SQL: four backslashes here reach the server as two and are stored
    // as one.
    Exec(QStringLiteral("insert into `%1` values "
                        "(1, -128, -9223372036854775808, 18446744073709551615, 12345678901234567890.0123456789, 0.1, "
                        "'2024-02-29', '2024-02-29 23:59:58', '838:59:59', b'1', 'it''s a \\\\ \"test\"', 'line1\\nline2', "
                        "x'414243', x'00FF'), "
                        "(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
                        "(3, 0, 0, 0, -0.5, -1e300, '1000-01-01', '9999-12-31 00:00:00', '-00:00:01', b'0', '', '', x'', x'')")
             .arg(table));
    auto options = SourceOf(table);
    EXPECT_EQ(options->GetSchema(), Server->database) << "a new model starts in the connection's schema";
    EXPECT_TRUE(options->SchemaOptions->TableNames.contains(table));
    // Fills the origin names, the sample rows and the table structure, which the checks below
    // read.
    options->PrepareConvert();
    const QStringList columns = {"id", "tiny", "big", "ubig", "amount", "ratio", "day", "moment", "span", "flag", "note", "body", "data", "code"};
    EXPECT_EQ(options->OriginNames, columns);
    EXPECT_EQ(options->SampleRows.size(), 3);
    // No column was chosen, yet the statement names every column in table order instead of using a
    // star, and puts the schema before the table.
    EXPECT_EQ(options->GetSelectSql(), QStringLiteral("select `id`,`tiny`,`big`,`ubig`,`amount`,`ratio`,`day`,`moment`,`span`,"
                                                      "`flag`,`note`,`body`,`data`,`code` from `%1`.`%2`").arg(Server->database, table));
    EXPECT_EQ(options->GetTableStruct()->FieldNames, columns);
    EXPECT_EQ(options->GetTableStruct()->AllFieldDBTypes.size(), columns.size());
    const QString description = options->Describe();
    EXPECT_TRUE(description.contains(QStringLiteral("\r\nSource:") + options->GetSourceDescription())) << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral("\r\nSource Field DB Type:\r\nid=int"))) << description.toStdString();

    QTemporaryDir folder;
    // The reader is later given a pointer to these options, not a copy, so they have to stay alive
    // while it reads.
    TBlobUnloadOptions lobs;
    lobs.ToSeparateFile = true;
    lobs.FolderRoot = folder.filePath(QStringLiteral("lobs"));
    TDataReader *reader = options->GetDataReader();
    ASSERT_NE(dynamic_cast<TUniDBReader *>(reader), nullptr);
    EXPECT_EQ(reader, options->GetRawDataReader()) << "the select list chooses the columns, no column view";
    reader->Open();
    EXPECT_EQ(reader->GetRowCount(), 3);
    EXPECT_EQ(reader->GetSourceDescription(), QStringLiteral("From Table: %1.%2").arg(Server->database, table));
    // Row numbers count from one, so this is the first row, while column indexes count from zero.
    reader->GotoIndex(1);

    // The two binary columns differ: the blob bytes x'414243' read as the text "ABC", but the
    // varbinary value reads as the hexadecimal digits "00FF".
    const QStringList first = {"1", "-128", "-9223372036854775808", "18446744073709551615", "12345678901234567890.0123456789",
                               "0.1", "2024-02-29", "2024-02-29 23:59:58", "838:59:59", "1", "it's a \\ \"test\"",
                               "line1\nline2", "ABC", "00FF"};
    EXPECT_EQ(RowValues(*reader), first);
    reader->Next();
    EXPECT_EQ(RowValues(*reader), QStringList({"2", "", "", "", "", "", "", "", "", "", "", "", "", ""})) << "NULL reads as an empty text";
    reader->Next();
    // The decimal column has ten places, so -0.5 comes back as "-0.5000000000". The empty texts of
    // this row look just like the NULLs of row 2, so the text alone cannot tell them apart.
    EXPECT_EQ(RowValues(*reader), QStringList({"3", "0", "0", "0", "-0.5000000000", "-1e300", "1000-01-01", "9999-12-31 00:00:00",
                                               "-00:00:01", "0", "", "", "", ""}));
    // Stepping past the last row is allowed; HasData then turns false, which is what ends a
    // reading loop.
    reader->Next();
    EXPECT_FALSE(reader->HasData());
    reader->Close();

    // Large binary values to files of their own, one folder per FolderFileCount rows.
    static_cast<TUniDBReader *>(reader)->LobOptions = &lobs;
    reader->Open();
    reader->GotoIndex(1);
    // Column 12 is "data". Its path is the root, a numbered folder, then the row number, the
    // column name and ".blob", so row 1 gives 00000000/00000001.data.blob.
    const QString blobFile = reader->FilteredValue(12);
    EXPECT_EQ(blobFile, lobs.FolderRoot + QStringLiteral("/00000000/00000001.data.blob"));
    QFile written(blobFile);
    // Stops the test here if the file is missing, since the next line reads from it.
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("ABC"));
    EXPECT_EQ(reader->GetValue(12), QStringLiteral("ABC")) << "only the value the loop writes goes to a file";
    EXPECT_EQ(reader->FilteredValue(13), QStringLiteral("00FF")) << "short binary values stay hexadecimal";
    reader->Next();
    EXPECT_EQ(reader->FilteredValue(12), QString()) << "a NULL blob writes no file";
    // Row 2 would have been given this name, so its absence shows that NULL leaves not even an
    // empty file.
    EXPECT_FALSE(QFile::exists(lobs.FolderRoot + QStringLiteral("/00000000/00000002.data.blob")));
    reader->Close();

    // Dates formatted on reading keep what the server's own texts hold: the edges of the date range
    // and times beyond a day.
    GFormatDatesOnDBRead = true;
    reader->Open();
    QStringList dates;
    // Open already stands on the first row, so the loop needs no GotoIndex. Columns 6, 7 and 8 are
    // day, moment and span; the NULL row joins three empty texts into "||".
    for (; reader->HasData(); reader->Next())
        dates << QStringList({reader->GetValue(6), reader->GetValue(7), reader->GetValue(8)}).join(QLatin1Char('|'));
    // The switch is global, so it is put back as soon as the rows are read; otherwise later tests
    // would read their dates in this mode too.
    GFormatDatesOnDBRead = false;
    EXPECT_EQ(dates, QStringList({"2024-02-29|2024-02-29 23:59:58|838:59:59", "||", "1000-01-01|9999-12-31 00:00:00|-00:00:01"}));
    reader->Close();
}

// The chosen columns are read in the chosen order, whether chosen now or by an older session's
// column list; odd names are quoted, never pasted into the statement.
TEST_F(TableSourceTest, ReadsTheChosenColumnsInTheChosenOrder)
{
    // Each odd name tries a different character: a single quote, a backtick, which must be doubled
    // inside backticks, and a comma, which a careless split of the column list would cut in two.
    const QString table = CreateTable(QStringLiteral("src_pick"),
                                      QStringLiteral("(id int, `it's` varchar(10), `we``ird` varchar(10), `a,b` int)"));
    Exec(QStringLiteral("insert into `%1` values (1, 'x', 'y', 7), (2, 'p', 'q', 8)").arg(table));
    struct Case {
        const char *name;
        QStringList chosen;        // set on the model
        const char *sessionBody;   // or loaded from an "Unload" section
        QStringList fields;
        QStringList firstRow;
    };
    // The first case picks the third column before the first, so both the names and the values
    // must come out swapped: "y" before "1". The column "a,b" appears only in the case with no
    // choice, because the older list format splits at commas even within quotes.
    const std::vector<Case> cases = {
        {"chosen on the model", {"we`ird", "id"}, "", {"we`ird", "id"}, {"y", "1"}},
        {"all columns", {}, "", {"id", "it's", "we`ird", "a,b"}, {"1", "x", "y", "7"}},
        {"older column list", {}, "SelectedFields=\"it's\",\"id\"\r\n", {"it's", "id"}, {"x", "1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto options = SourceOf(table);
        // An empty body means that the case loads no session and works on the model alone.
        if (*c.sessionBody) {
            // The folder and its file are gone at the end of this block, so the model must take
            // all it needs during LoadFromFile.
            QTemporaryDir dir;
            const QString fileName = WriteSessionFile(
                dir, QStringLiteral("[Unload]\r\nSourceTable=%1\r\n").arg(table) + QString::fromLatin1(c.sessionBody));
            options->LoadFromFile(fileName, QStringLiteral("Unload"));
        }
        for (const QString &name : c.chosen)
            options->SelectedNames << name;
        // Runs after both ways of choosing columns, because the structure and the reader are built
        // from the selection as it stands now.
        options->PrepareConvert();
        EXPECT_EQ(options->GetTableStruct()->FieldNames, c.fields);
        TDataReader *reader = options->GetDataReader();
        reader->Open();
        reader->GotoIndex(1);
        // The reader must report the plain names, without the backticks that the statement puts
        // around them.
        QStringList names;
        for (int i = 0; i < reader->GetFieldCount(); ++i)
            names << reader->GetFieldName(i);
        EXPECT_EQ(names, c.fields);
        EXPECT_EQ(RowValues(*reader), c.firstRow);
        reader->Close();
    }
}

TEST_F(TableSourceTest, ServerErrorsNameTheTable)
{
    const QString table = CreateTable(QStringLiteral("src_err"), QStringLiteral("(id int)"));
    // The name is made but no table is created for it, so the server has nothing to find.
    const QString missing = UniqueName(QStringLiteral("src_missing"));
    auto absent = SourceOf(missing);
    EXPECT_TRUE(MessageOf([&] { absent->PrepareConvert(); }).contains(missing));

    auto unknownColumn = SourceOf(table);
    unknownColumn->SelectedNames = {QStringLiteral("id"), QStringLiteral("gone")};
    // Both steps are inside the action, so the check holds whether the unknown column is noticed
    // while preparing or on opening.
    const QString message = MessageOf([&] {
        unknownColumn->PrepareConvert();
        unknownColumn->GetDataReader()->Open();
    });
    EXPECT_TRUE(message.contains(table)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("gone"))) << message.toStdString();
}

TEST_F(TableSourceTest, ConvertFactoryMakesReadersWithTheReadBuffer)
{
    struct Case {
        int setting;
        int rowsPerFetch;
    };
    // ReadBuffer is a static setting shared by the whole program, so its value is kept here and
    // put back after the loop.
    const int saved = TDBReadSettings::ReadBuffer;
    // A setting in range is used as it is, up to 65535. The values just outside, 0 and 65536, fall
    // back to 50 rows per fetch.
    for (const Case c : {Case{200, 200}, Case{0, 50}, Case{65536, 50}, Case{65535, 65535}}) {
        // Has to be set before NewReader, since the check looks at the row count a newly made
        // reader already carries.
        TDBReadSettings::ReadBuffer = c.setting;
        const auto reader = ConvertFactory->NewReader();
        auto *uniReader = dynamic_cast<TUniDBReader *>(reader.get());
        ASSERT_NE(uniReader, nullptr);
        EXPECT_EQ(uniReader->FetchRows, c.rowsPerFetch) << c.setting;
    }
    TDBReadSettings::ReadBuffer = saved;

    // The reader it makes already works on the factory's connection.
    const QString table = CreateTable(QStringLiteral("src_fac"), QStringLiteral("(id int)"));
    Exec(QStringLiteral("insert into `%1` values (5)").arg(table));
    const auto reader = ConvertFactory->NewReader();
    // Only the statement is set before Open and no connection is given, so the read works only if
    // the factory has already supplied one.
    reader->SqlText = QStringLiteral("select id from `%1`").arg(table);
    reader->Open();
    EXPECT_EQ(reader->GetRowCount(), 1);
    EXPECT_EQ(reader->GetValue(0), QStringLiteral("5"));
}
