// The database-as-source family: large-object options, the query reader, the cross-kind type
// converter and the table-description mapper. The reader and the mapper run on the real server.
#include "frame/UTableStruct.h"
#include "frame/base/UException.h"
#include "mysql/UBlobUnloadOptions.h"
#include "mysql/UDBFieldTypeMap.h"
#include "mysql/UMysqlClasses.h"
#include "mysql/UMysqlDBDictionary.h"
#include "mysql/UMysqlTableCreator.h"
#include "mysql/USourceSchemaOptions.h"
#include "mysql/USourceTableOptions.h"
#include "mysql/UTableInfo.h"
#include "mysql/UTableInfoMapper.h"
#include "mysql/UUniDBReader.h"
#include "mysql/UUniSqlExecutor.h"
#include "mysql/db/UUniConnection.h"
#include "MysqlServerConnection.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// GoogleTest finds PrintTo through the namespace of the argument's type, so this overload stands
// outside the unnamed namespace below. With it a failed comparison shows the string as quoted
// text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// ---- large-object options ----

TEST(BlobUnloadOptionsTest, FileNamesGroupRowsIntoFolders)
{
    TBlobUnloadOptions options;
    options.FolderRoot = QStringLiteral("/data/blobs");
    EXPECT_EQ(options.FolderFileCount, 1000);
    // The folder number is the row number divided by FolderFileCount, without remainder: 2500 /
    // 1000 = 2, and 999 / 1000 = 0 on the next line. Both parts are padded to eight digits.
    EXPECT_EQ(options.GetBlobFileName(2500), QStringLiteral("/data/blobs/00000002/00002500"));
    EXPECT_EQ(options.GetBlobFileName(999), QStringLiteral("/data/blobs/00000000/00000999"));
    options.FolderFileCount = 0;  // from a hand-edited session: no division by zero
    // A count of 0 works like 1, so each row gets a folder of its own: 7 / 1 = 7.
    EXPECT_EQ(options.GetBlobFileName(7), QStringLiteral("/data/blobs/00000007/00000007"));
}

TEST(BlobUnloadOptionsTest, SessionKeysRoundTripWithDefaults)
{
    QTemporaryDir folder;
    const QString session = folder.filePath(QStringLiteral("s.xlf"));
    // The fields are set to values other than the defaults, such as 250 instead of 1000, so that a
    // key missing from the file would be noticed.
    TBlobUnloadOptions saved;
    saved.ExportBlob = true;
    saved.ToSeparateFile = true;
    saved.FolderRoot = folder.filePath(QStringLiteral("lobs"));
    saved.FolderFileCount = 250;
    saved.SaveToFile(session, QStringLiteral("Unload"));

    TBlobUnloadOptions loaded;
    loaded.LoadFromFile(session, QStringLiteral("Unload"));
    EXPECT_TRUE(loaded.IsEqual(saved));
    EXPECT_TRUE(loaded.ExportBlob);
    EXPECT_EQ(loaded.FolderFileCount, 250);

    // Loading from a section that does not exist resets the fields: the 5 set beforehand becomes
    // 1000 again instead of surviving.
    TBlobUnloadOptions missing;
    missing.FolderFileCount = 5;
    missing.LoadFromFile(session, QStringLiteral("Other"));
    EXPECT_FALSE(missing.ToSeparateFile);
    EXPECT_EQ(missing.FolderFileCount, 1000);
    EXPECT_FALSE(missing.IsEqual(saved));

    TBlobUnloadOptions copy;
    copy.Assign(saved);
    EXPECT_TRUE(copy.IsEqual(saved));
    TLobConvertOptions plain;
    // The two objects have different types. The check asks that they are not equal in both
    // directions at once; one direction alone may hold.
    EXPECT_FALSE(plain.IsEqual(saved) && saved.IsEqual(plain));

    // With 250 files per folder, row 1234 belongs to folder 1234 / 250 = 4. The test has not made
    // the root folder itself, so the path has to be created together with its parent.
    saved.PrepareFolder(1234);
    EXPECT_TRUE(QDir(saved.FolderRoot + QStringLiteral("/00000004")).exists());
}

// ---- type conversion between kinds ----

struct ConvertCase {
    const char *source;
    const char *dest;
    const char *type;
    const char *converted;
};

TEST(DBFieldTypeMapTest, ConvertsThroughTheGenericType)
{
    // The kinds are selected by name below, so the dialects are registered first. Each test that
    // needs them does this itself and can therefore run alone or in any order.
    RegisterMysqlDialectClasses();
    // A type passes through the generic type even when both kinds are MySQL, so tinyint(4) comes
    // back as int(4) and varchar as nvarchar. A missing or zero length becomes 255. Text too long
    // for the destination turns into its large text type: varchar(300) fits MySQL but becomes
    // longchar in Access, and varchar(3000) becomes nclob in Oracle. Decimals without a fraction,
    // such as NUMBER(10,0), become bigint.
    const ConvertCase cases[] = {
        {"MySQL", "MySQL", "varchar(300)", "nvarchar(300)"},
        {"MySQL", "MySQL", "VARCHAR(30000)", "text"},
        {"MySQL", "MySQL", "char", "char(255)"},
        {"MySQL", "MySQL", "enum('a','b')", "nvarchar(255)"},
        {"MySQL", "MySQL", "longtext", "longtext"},
        {"MySQL", "MySQL", "mediumblob", "longblob"},
        {"MySQL", "MySQL", "tinyint(4)", "int(4)"},
        {"MySQL", "MySQL", "decimal(10,2)", "decimal(10,2)"},
        {"MySQL", "MySQL", "double", "double"},
        {"MySQL", "MySQL", "timestamp", "timestamp"},
        {"MySQL", "MySQL", "geometry", "varchar(255)"},
        {"MySQL", "MySQL", "binary(0)", "binary(255)"},
        {"Oracle", "MySQL", "NUMBER(10,0)", "bigint"},
        {"Oracle", "MySQL", "number(,)", "bigint"},
        {"Oracle", "MySQL", "timestamp(6)", "timestamp"},
        {"SQL Server", "MySQL", "decimal(18,0)", "bigint"},
        {"SQL Server", "MySQL", "nvarchar(max)", "longtext"},
        {"PostgreSQL", "MySQL", "numeric(,)", "numeric"},
        {"SQLite", "MySQL", "varchar(300)", "longtext"},
        {"MySQL", "SQL Server", "varchar(5000)", "nvarchar(MAX)"},
        {"MySQL", "Oracle", "varchar(3000)", "nclob"},
        {"MySQL", "Oracle", "int", "number(10)"},
        {"MySQL", "PostgreSQL", "blob", "bytea"},
        {"MySQL", "Access", "decimal(8,2)", "numeric"},
        {"MySQL", "Access", "varchar(300)", "longchar"},
        {"MySQL", "DB2", "text", "dbclob"},
        {"PostgreSQL", "DB2", "varchar(5000)", "clob"},
    };
    for (const ConvertCase &c : cases) {
        // A fresh map for each case keeps the source and destination of the previous one out of
        // the result.
        TDBFieldTypeMap map;
        map.SelectSource(QLatin1String(c.source));
        map.SelectDest(QLatin1String(c.dest));
        EXPECT_EQ(map.ConvertType(QLatin1String(c.type)), QLatin1String(c.converted)) << c.source << " " << c.type << " -> " << c.dest;
    }
    // Without a destination the conversion gives an empty string and raises nothing.
    TDBFieldTypeMap unselected;
    unselected.SelectSource(QStringLiteral("MySQL"));
    EXPECT_EQ(unselected.ConvertType(QStringLiteral("int")), QString());

    TDBFieldTypeMap oldServer;
    oldServer.SelectSource(QStringLiteral("MySQL"));
    oldServer.SelectDest(QStringLiteral("SQL Server"));
    // The server version changes the outcome for the same kinds: varchar(5000) gave nvarchar(MAX)
    // in the table above, where no version was set, and gives NTEXT here.
    oldServer.DestServerVersion = 8;
    EXPECT_EQ(oldServer.ConvertType(QStringLiteral("longtext")), QStringLiteral("NTEXT"));
    EXPECT_EQ(oldServer.ConvertType(QStringLiteral("longblob")), QStringLiteral("IMAGE"));
    EXPECT_EQ(oldServer.ConvertType(QStringLiteral("varchar(5000)")), QStringLiteral("NTEXT"));
}

TEST(DBFieldTypeMapTest, ConvertTypesCopiesWithinAKindAndFitsTheRowAcrossKinds)
{
    RegisterMysqlDialectClasses();
    TDBFieldTypeMap same;
    same.SelectSource(QStringLiteral("MySQL"));
    // "MySQL" and "Mysql" differ in case alone and count as the same kind. Items have the form
    // name=type. Within one kind this path gives varchar(255) for an enum, where ConvertType gives
    // nvarchar(255).
    same.SelectDest(QStringLiteral("Mysql"));
    EXPECT_EQ(same.ConvertTypes({QStringLiteral("a=enum('x','y')"), QStringLiteral("b=decimal(9,3)")}),
              QStringList({QStringLiteral("a=varchar(255)"), QStringLiteral("b=decimal(9,3)")}));

    TDBFieldTypeMap across;
    across.SelectSource(QStringLiteral("PostgreSQL"));
    across.SelectDest(QStringLiteral("MySQL"));
    // MySQL limits a row to 65535 bytes. At four bytes per character two varchar(9000) columns
    // would need 72000, while text columns keep their content outside that limit. The integer
    // column is converted on its own and is not affected.
    EXPECT_EQ(across.ConvertTypes({QStringLiteral("a=varchar(9000)"), QStringLiteral("b=varchar(9000)"), QStringLiteral("c=integer")}),
              QStringList({QStringLiteral("a=text"), QStringLiteral("b=text"), QStringLiteral("c=int")}));
}

struct SimplifyCase {
    const char *value;
    const char *simplified;
};

TEST(TableInfoMapperTest, DefaultsAreSimplified)
{
    // Enclosing parentheses go layer by layer, so ((0)) becomes 0. Quotes, the N prefix and a cast
    // after :: are removed as well. The parentheses of current_timestamp() belong to the call and
    // stay. A nextval default ends up empty, because it refers to a sequence of the source
    // database.
    const SimplifyCase cases[] = {
        {"('abc')", "abc"},
        {"((0))", "0"},
        {"nextval('items_id_seq'::regclass)", ""},
        {"'open'::character varying", "open"},
        {"N'abc'", "abc"},
        {"current_timestamp()", "current_timestamp()"},
        {"42", "42"},
        {"", ""},
    };
    for (const SimplifyCase &c : cases)
        EXPECT_EQ(TTableInfoMapper::SimplifyDefaultValue(QLatin1String(c.value)), QLatin1String(c.simplified)) << c.value;
}

// ---- on the server ----

class DBSourceServerTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterMysqlDialectClasses(); }

    // Runs after the test body, so readers, dictionaries and executors local to a test are gone
    // before the connection they point to. The connection is still null when a test ended before
    // connecting.
    void TearDown() override
    {
        if (!Connection)
            return;
        // Each statement has its own try block, so one failure does not keep the remaining
        // statements and tables from being cleaned up.
        for (const QString &statement : Cleanup) {
            try {
                Connection->ExecSQL(statement);
            } catch (const Exception &) {
            }
        }
        for (const QString &table : Tables) {
            try {
                // Names are recorded before their tables are created, so a test that stopped early
                // may list a table that does not exist.
                Connection->ExecSQL(QStringLiteral("drop table if exists `%1`").arg(table));
            } catch (const Exception &) {
            }
        }
    }

    // The process id and a random number keep test runs that share a server apart. Recording the
    // name here makes TearDown drop the table even if the test fails right after creating it.
    QString NewTableName(const QString &stem)
    {
        const QString name = QStringLiteral("%1_%2_%3")
                                 .arg(stem)
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QRandomGenerator::global()->bounded(1000000));
        Tables.append(name);
        return name;
    }

    // Owns the connection; the tests pass the plain pointer on, so it must stay set until they are
    // done.
    std::unique_ptr<TUniConnection> Connection;
    QStringList Tables;
    QStringList Cleanup;  // run before the tables are dropped
};

TEST_F(DBSourceServerTest, ReaderGivesTextsHexAndBlobFiles)
{
    REQUIRE_MARIADB(server);
    Connection = ConnectToTestServer(server);
    const QString table = NewTableName(QStringLiteral("src_read"));
    Connection->ExecSQL(QStringLiteral("create table `%1` (id int primary key, name varchar(20), code varbinary(4), body blob)").arg(table));
    // Row 2 is NULL in all columns but the key. The binary values include 00 and FF bytes, which
    // are not printable text.
    Connection->ExecSQL(QStringLiteral("insert into `%1` values (1, 'one', x'00FF10', x'414243'), (2, NULL, NULL, NULL), "
                                       "(3, 'three', x'7F', x'00')").arg(table));

    QTemporaryDir folder;
    TBlobUnloadOptions lobs;
    lobs.ToSeparateFile = true;
    lobs.FolderRoot = folder.filePath(QStringLiteral("lobs"));
    // Two rows per folder are enough to see the folder change within three rows: 1 / 2 = 0 and 3 /
    // 2 = 1.
    lobs.FolderFileCount = 2;

    TUniDBReader reader;
    reader.SetConnection(Connection.get());
    // The reader gets the address of the options, which are declared before it and so outlive it.
    reader.LobOptions = &lobs;
    reader.SourceKind = QStringLiteral("Query");
    reader.SqlText = QStringLiteral("select id, name, code, body from `%1` order by id").arg(table);
    reader.Open();
    EXPECT_EQ(reader.FieldNames, QStringList({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("code"), QStringLiteral("body")}));
    EXPECT_EQ(reader.GetRowCount(), 3);
    ASSERT_TRUE(reader.HasData());
    EXPECT_EQ(reader.GetValue(1), QStringLiteral("one"));
    // The varbinary column is given as hexadecimal digits, while GetValue returns the blob
    // column's bytes as text.
    EXPECT_EQ(reader.GetValue(2), QStringLiteral("00FF10"));
    EXPECT_EQ(reader.GetValue(3), QStringLiteral("ABC"));
    // FilteredValue also writes the large object to a file and returns the path in place of the
    // content. The column name is part of the file name, which keeps two blob columns of one row
    // apart.
    const QString blobFile = reader.FilteredValue(3);
    EXPECT_EQ(blobFile, lobs.FolderRoot + QStringLiteral("/00000000/00000001.body.blob"));
    QFile written(blobFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("ABC"));

    // Rows are counted from 1, and jumping forward over row 2 is allowed.
    reader.GotoIndex(3);
    EXPECT_EQ(reader.GetRowIndex(), 3);
    EXPECT_EQ(reader.GetValue(0), QStringLiteral("3"));
    EXPECT_EQ(reader.FilteredValue(3), lobs.FolderRoot + QStringLiteral("/00000001/00000003.body.blob"));
    // Row 3 is the last, so this step ends the query. From then on going back to row 1 raises
    // instead of running the query again.
    reader.Next();
    EXPECT_FALSE(reader.HasData());
    try {
        reader.GotoIndex(1);
        ADD_FAILURE() << "went back to row 1 of a finished query";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Query is end"));
    }
    reader.Close();
    // Close clears the field list and the row count, so no figures of the finished query remain.
    EXPECT_EQ(reader.GetFieldCount(), 0);
    EXPECT_EQ(reader.GetRowCount(), 0);

    // A preview of a query reads only the first rows.
    reader.OpenFirst(2);
    // The limit is appended to SqlText itself and is still there after opening, so the property no
    // longer holds the text that was assigned.
    EXPECT_TRUE(reader.SqlText.endsWith(QStringLiteral(" limit 2")));
    EXPECT_EQ(reader.GetRowCount(), 2);
}

struct CountCase {
    const char *label;
    const char *sql;
    int rowCount;
};

TEST_F(DBSourceServerTest, RowCountFromTheQueryOrACountQuery)
{
    REQUIRE_MARIADB(server);
    Connection = ConnectToTestServer(server);
    // The last query is valid by itself, but its two columns are both named a, which is not
    // allowed in a derived table. A count wrapped around it fails, and Open still succeeds with -1
    // for an unknown number of rows.
    const CountCase cases[] = {
        {"one select", "select 1 union all select 2", 2},
        {"two selects: count query", "select 1 as a union all select 2 union all select 3", 3},
        {"count query fails", "select 1 as a, 2 as a union all select 3, 4", -1},
    };
    for (const CountCase &c : cases) {
        TUniDBReader reader;
        reader.SetConnection(Connection.get());
        reader.SourceKind = QStringLiteral("Query");
        reader.SqlText = QLatin1String(c.sql);
        reader.Open();
        EXPECT_EQ(reader.GetRowCount(), c.rowCount) << c.label;
    }

    // A failure of the query itself is raised by Open, in contrast to a failed count.
    TUniDBReader failing;
    failing.SetConnection(Connection.get());
    failing.SqlText = QStringLiteral("select * from no_such_table_here");
    EXPECT_THROW(failing.Open(), Exception);
}

// A source table mapped to a MySQL destination and created there.
TEST_F(DBSourceServerTest, MappedTableIsCreatedOnTheDestination)
{
    REQUIRE_MARIADB(server);
    Connection = ConnectToTestServer(server);
    const QString source = NewTableName(QStringLiteral("src_map"));
    const QString dest = NewTableName(QStringLiteral("dst_map"));
    // The columns are chosen for what mapping changes: an enum, a text column with a prefix index,
    // and a short varchar whose unique index can be kept.
    Connection->ExecSQL(QStringLiteral("create table `%1` (id int auto_increment primary key, state enum('open','shut') default 'open', "
                                       "body text, note varchar(30) default 'it''s', key ix_body (body(10)), unique key ux_note (note))")
                            .arg(source));
    TMysqlDBDictionary dictionary;
    dictionary.SetConnection(Connection.get());
    TTableInfoMapper mapper;
    // The mapper reads the source table through the dictionary, so Map raises as long as none has
    // been set.
    EXPECT_THROW(mapper.Map(QStringLiteral("Mysql"), QString(), dest, QString(), QStringLiteral("Mysql"), source), Exception);
    mapper.SetSourceDictionary(&dictionary);
    const auto info = mapper.Map(QStringLiteral("Mysql"), QString(), dest, QString(), QStringLiteral("Mysql"), source);
    EXPECT_EQ(info->TableName, dest);
    EXPECT_EQ(ValueOfName(info->ColumnTypes, QStringLiteral("state")), QStringLiteral("varchar(255)"));
    // ix_body disappears with its column type: MySQL needs a prefix length to index a text column.
    // The note column stays a varchar, so ux_note is carried over.
    EXPECT_EQ(info->IndexColumns, QStringList({QStringLiteral("ux_note=note")})) << "no index on a text column";
    EXPECT_EQ(ValueOfName(info->Defaults, QStringLiteral("note")), QStringLiteral("its"));

    TUniSqlExecutor executor(Connection.get());
    TMysqlTableCreator creator;
    creator.SetSqlExecutor(&executor);
    // The creator receives a plain pointer; info keeps ownership and lives until the end of the
    // test.
    creator.SetTableInfo(info.get());
    ASSERT_TRUE(creator.Execute()) << creator.GetSqlText().toStdString();
    // Reading the new table back from the server checks what was really created, not just the
    // description handed to the creator. Column order, key, auto increment, default and the
    // remaining index must all have survived.
    const auto back = dictionary.GetTableInfo(QString(), dest);
    EXPECT_EQ(back->Columns, QStringList({QStringLiteral("id"), QStringLiteral("state"), QStringLiteral("body"), QStringLiteral("note")}));
    EXPECT_EQ(back->PrimaryKeys, QStringList({QStringLiteral("id=-1")}));
    EXPECT_EQ(ValueOfName(back->AutoIncrements, QStringLiteral("id")), QStringLiteral("-1"));
    EXPECT_EQ(ValueOfName(back->Defaults, QStringLiteral("state")), QStringLiteral("open"));
    EXPECT_EQ(back->IndexColumns, QStringList({QStringLiteral("ux_note=note")}));
}

}  // namespace

namespace {

// ---- source schema and table models ----

TEST(SourceModelsTest, KeysRoundTripAndOlderNamesAreRead)
{
    QTemporaryDir folder;
    const QString session = folder.filePath(QStringLiteral("s.xlf"));
    TSourceSchemaOptions schema;
    schema.Schema = QStringLiteral("shop");
    schema.ShowViews = true;
    schema.SaveToFile(session, QStringLiteral("Unload"));
    TSourceTableOptions table;
    table.TableName = QStringLiteral("orders");
    // Both models are written to the same section of the same file, so the second save must leave
    // the keys of the first in place.
    table.SaveToFile(session, QStringLiteral("Unload"));

    TSourceSchemaOptions schemaBack;
    schemaBack.LoadFromFile(session, QStringLiteral("Unload"));
    EXPECT_TRUE(schemaBack.IsEqual(schema));
    TSourceTableOptions tableBack;
    tableBack.LoadFromFile(session, QStringLiteral("Unload"));
    EXPECT_TRUE(tableBack.IsEqual(table));
    // The comparison has to reject a model of another type.
    EXPECT_FALSE(tableBack.IsEqual(schema));

    const QString older = folder.filePath(QStringLiteral("old.xlf"));
    QFile file(older);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Unload]\r\nSchema=legacy\r\nTable=items\r\n");
    // Closing writes out the buffered text before the models open the file by name.
    file.close();
    // The objects from above are reused on purpose: "shop" must give way to "legacy", and
    // ShowViews, which is not in this file, must fall back to false instead of staying true.
    schemaBack.LoadFromFile(older, QStringLiteral("Unload"));
    tableBack.LoadFromFile(older, QStringLiteral("Unload"));
    EXPECT_EQ(schemaBack.Schema, QStringLiteral("legacy"));
    EXPECT_FALSE(schemaBack.ShowViews);
    EXPECT_EQ(tableBack.TableName, QStringLiteral("items"));
}

TEST_F(DBSourceServerTest, SchemaModelListsTablesAndOnRequestViews)
{
    REQUIRE_MARIADB(server);
    Connection = ConnectToTestServer(server);
    const QString table = NewTableName(QStringLiteral("src_list"));
    // The view takes its name from the same helper, so that name is in Tables too. The drop
    // statement added to Cleanup runs first and removes the view before the table it selects from.
    const QString view = NewTableName(QStringLiteral("src_view"));
    Connection->ExecSQL(QStringLiteral("create table `%1` (id int)").arg(table));
    Connection->ExecSQL(QStringLiteral("create view `%1` as select id from `%2`").arg(view, table));
    Cleanup.append(QStringLiteral("drop view if exists `%1`").arg(view));
    TMysqlDBDictionary dictionary;
    dictionary.SetConnection(Connection.get());
    TSourceSchemaOptions schema;
    // Setting the dictionary is enough to choose the connection's database as schema and to fill
    // the table list, here without views.
    schema.SetDictionary(&dictionary);
    EXPECT_EQ(schema.Schema, server.database);
    EXPECT_TRUE(schema.TableNames.contains(table));
    EXPECT_FALSE(schema.TableNames.contains(view));
    schema.ShowViews = true;
    // The list is filled again explicitly after ShowViews has changed; the names collected before
    // do not contain the view.
    schema.FillTableNames();
    EXPECT_TRUE(schema.TableNames.contains(view));
}

}  // namespace
