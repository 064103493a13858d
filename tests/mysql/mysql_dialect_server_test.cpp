// The dialect, the SQL text builder and the dictionary against the real MariaDB server.
#include "frame/UTableStruct.h"
#include "frame/base/UException.h"
#include "frame/recognition/UDateFormatParser.h"
#include "mysql/UMysqlClasses.h"
#include "mysql/UMysqlDBDictionary.h"
#include "mysql/UMysqlDBHelper.h"
#include "mysql/UMysqlDateFormatParser.h"
#include "mysql/USqlCreator.h"
#include "mysql/UTableInfo.h"
#include "mysql/UDataTypeUtil.h"
#include "mysql/db/UUniConnection.h"
#include "mysql/db/UUniQuery.h"
#include "MysqlServerConnection.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <gtest/gtest.h>

// Kept in the global namespace, next to QString, so that GoogleTest finds it when it prints a
// failed comparison.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The sample texts include umlauts, so the bytes are decoded as UTF-8.
QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Names no other test program uses at the same time.
QString UniqueSuffix()
{
    // The process id keeps programs on one machine apart, and the random part separates repeated
    // calls and programs on other machines that use the same server.
    return QStringLiteral("%1_%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->bounded(1000000));
}

// Holds the connection and the statements that undo a test's work. A test opens Connection itself
// and adds a drop statement to Cleanup for each object it creates.
class ServerTest : public ::testing::Test {
protected:
    // Runs before each test, so the registration is repeated within one process.
    void SetUp() override { RegisterMysqlDialectClasses(); }

    void TearDown() override
    {
        // A test that ended before it connected has created nothing to drop.
        if (!Connection)
            return;
        for (const QString &statement : Cleanup) {
            // Each statement has its own try block, so one failed drop does not keep the later
            // ones from running.
            try {
                Connection->ExecSQL(statement);
            } catch (const Exception &) {
            }
        }
    }

    std::unique_ptr<TUniConnection> Connection;
    // Run from first to last in TearDown, so an object that depends on another has to be placed
    // before it.
    QStringList Cleanup;
};

// Texts written into an SQL file under one SQL mode read back the same when the file is replayed
// under the other: with and without NO_BACKSLASH_ESCAPES.
TEST_F(ServerTest, SqlFileLiteralsReadTheSameUnderEverySqlMode)
{
    // The macro also introduces the name server, which the next line uses.
    REQUIRE_MARIADB(server);
    Connection = ConnectToTestServer(server);
    const QString table = QStringLiteral("literal_rt_") + UniqueSuffix();
    Connection->ExecSQL(QStringLiteral("create table `%1` (id int primary key, v text, d datetime, n decimal(12,3))").arg(table));
    // Registered straight after the create statement, so the table is dropped even if a later step
    // throws.
    Cleanup << QStringLiteral("drop table if exists `%1`").arg(table);

    TTableStruct structure;
    structure.SetDBType(QStringLiteral("Mysql"));
    structure.TableName = table;
    structure.FieldNames = {QStringLiteral("id"), QStringLiteral("v"), QStringLiteral("d"), QStringLiteral("n")};
    structure.FieldTypes = {{QStringLiteral("id"), TFieldType::ftInteger}, {QStringLiteral("v"), TFieldType::ftMemo},
                            {QStringLiteral("d"), TFieldType::ftDateTime}, {QStringLiteral("n"), TFieldType::ftFloat}};
    // Entries have the form column=format. Day-first is needed here because 24/12/2020 has no
    // valid month-first reading.
    structure.DateFormats = {QStringLiteral("d=%d/%m/%Y")};
    structure.LoadType = QStringLiteral("Append");
    TSqlCreator creator;
    creator.SetTableStruct(&structure);
    creator.SetFormatSettings(TFormatSettings::EnglishUS());
    // Comes after the structure and the format settings are in place. The creator prepared here
    // then serves both SQL modes.
    creator.Prepare();

    // The lone backslash is the hardest text: with escapes on, a single one would swallow the
    // closing quote, while with escapes off a doubled one would be stored as two.
    const char *texts[] = {"O'Re\\illy", "a\\'b", "It's", "tab\there", "Grüße \\ ü", "\\", "'", "-- not a comment"};
    // The quotes belong to the entries, since each is appended unchanged to a set statement.
    const QStringList modes = {QStringLiteral("''"), QStringLiteral("'NO_BACKSLASH_ESCAPES'")};
    // Runs on across both modes, so the second round does not collide with the primary keys of the
    // first. With 8 texts and 2 modes it ends at 16.
    int id = 0;
    for (const QString &mode : modes) {
        // The creator is not told about the change, so the literals it writes have to mean the
        // same in either mode.
        Connection->ExecSQL(QStringLiteral("set session sql_mode = ") + mode);
        for (const char *text : texts) {
            ++id;
            // The last two values test conversion as well: the date follows the format of column
            // d, and the parentheses mark a negative number, so (1,234.5) is stored as -1234.5.
            const QString sql = creator.GetWriteSqlWithValues(
                {QString::number(id), Text(text), QStringLiteral("24/12/2020"), QStringLiteral("(1,234.5)")});
            Connection->ExecSQL(sql);
            EXPECT_EQ(QuerySingleValue(*Connection, QStringLiteral("select v from `%1` where id=%2").arg(table).arg(id)), Text(text))
                << "mode " << mode.toStdString() << ": " << sql.toStdString();
        }
    }
    // All rows carry the same date and number, so a single count equal to the last id proves that
    // these were converted correctly in both modes.
    EXPECT_EQ(QuerySingleValue(*Connection, QStringLiteral("select count(*) from `%1` where d='2020-12-24' and n=-1234.5").arg(table)),
              QString::number(id));
}

// Has no expected text, because the parser's own reading of the value is what the server's answer
// is compared with.
struct StrToDateCase {
    const char *value;
    const char *setting;  // as the field's date format
};

// What the date dialect prepares is what str_to_date reads, and the server agrees with our own parse.
TEST_F(ServerTest, PreparedDatesAreReadByStrToDateAsWeReadThem)
{
    REQUIRE_MARIADB(server);
    Connection = ConnectToTestServer(server);
    const StrToDateCase cases[] = {
        {"2020-01-31 10:20:30", "detect per record"},
        {"31/jan/2020:10:20:30 +0200", "detect per record"},
        {"jan 31 2020 10:20PM", "detect per record"},
        {"01/02/2020", "detect per record"},
        {"31.01.2020", "detect per record"},
        {"jan 5, 2020", "detect per record"},
        {"Jan 31 2020 10:20:30:123AM", "detect per record"},
        {"20200131", "detect per record"},
        {"20200131102030", "detect per record"},
        {"10:20:30 PM", "detect per record"},
        {"2020-01-31 10:20:30.123", "detect per record"},
        {"2020-01-31T10:20:30.123", "detect per record"},
        {"31/01/20", "detect per record"},
        {"03/04/20 10:20:30 PM", "detect per record"},
        {"2020/01/31 PM 10:20:30", "detect per record"},
        {"2020-01-31 10:20:30.123456", "detect per record"},
        {"2020-01-31 10:20:30.1234567", "detect per record"},
        {"2020-01-31 10:20:30.1234567 +02:00", "detect per record"},
        {"Fri, 31 Jan 2020", "detect per record"},
        {"Fri, 31 Jan 2020 10:20:30 +0200", "detect per record"},
        {"Fri Jan 31 10:20:30 +0200 2020", "detect per record"},
        {"2020-01-31T10:20:30.123+02:00", "detect per record"},
        {"ISODate(\"2020-01-31T10:20:30.123+02:00\")", "detect per record"},
        {"12-05-20 10:30", "detect per record"},
        {"31.01.2020. 10:20:30", "detect per record"},
        {"2020_01_31 10_20_30", "detect per record"},
        {"2020:01:31 10:20:30+02:00", "detect per record"},
        {"43831", "detect per record"},
        {"43831.25", "detect per record"},
        {"0.5", "detect per record"},
        {"31/01/2020 10:20:30 PM", "%d/%m/%Y %h:%i:%s %p"},
    };
    TMysqlDateFormatParser parser(TFormatSettings::EnglishUS());
    for (const StrToDateCase &c : cases) {
        const QString value = Text(c.value);
        const QString setting = Text(c.setting);
        // Both branches end in a table format: one detected from the value itself, the other
        // looked up from the specifiers in the setting.
        const QString tableFormat = setting == QLatin1String("detect per record") ? parser.DetectFormat(value)
                                                                                  : parser.DBFormatName(setting);
        // Takes the setting, not the table format found above, so preparation does its own
        // detection and has to arrive at the same layout.
        const QString prepared = parser.PrepareValue(value, setting);
        // Two steps: the first turns table tokens into specifiers, the second removes what
        // str_to_date is not to see, such as a weekday or a zone. The result must fit the prepared
        // text.
        const QString format = parser.ToDBParseFormat(parser.ToDBFormat(tableFormat));
        TUniQuery query(Connection.get());
        // The outer date_format gives dates, times and fractions one fixed layout, so the answers
        // can be compared as text.
        query.SetSQL(QStringLiteral("select date_format(str_to_date(:v, :f), '%Y-%m-%d %H:%i:%s.%f')"));
        query.ParamByName(QStringLiteral("v")).SetAsString(prepared);
        query.ParamByName(QStringLiteral("f")).SetAsString(format);
        query.Open();
        const QString serverText = query.Fields(0).AsString();
        // Parses the raw value, not the prepared one, so a mistake in preparation shows up as a
        // difference.
        const QDateTime ours = parser.ParseDateTime(value, tableFormat);
        // str_to_date gives a time of day without a date where we give 1899-12-30 or 1900-01-01.
        const bool timeOnly = tableFormat == QLatin1String("hh24:mi:ss AM") || tableFormat == QLatin1String("Excel Time");
        // Only the time of day is compared here, behind a zero date: 10:20:30 PM is expected as
        // 0000-00-00 22:20:30.000.
        const QString expected = timeOnly ? QStringLiteral("0000-00-00 ") + ours.time().toString(QStringLiteral("HH:mm:ss.zzz"))
                                          : ours.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        // The server returns six fraction digits and QDateTime holds milliseconds, so the text is
        // cut to the 23 characters of yyyy-MM-dd HH:mm:ss.zzz. Digits four to six are not
        // compared.
        EXPECT_EQ(serverText.left(23), expected) << c.value << " -> '" << prepared.toStdString() << "' with '"
                                                 << format.toStdString() << "'";
    }
}

// The text follows the column's type: a datetime shows a fraction only where it was declared with
// one, .005 keeps its leading zeros, 12.50 keeps its scale, and null becomes an empty text.
TEST_F(ServerTest, FieldValuesBecomeTextsByTheirType)
{
    REQUIRE_MARIADB(server);
    Connection = ConnectToTestServer(server);
    TUniQuery query(Connection.get());
    query.SetSQL(QStringLiteral(
        "select cast('2020-01-31' as date), cast('10:20:30' as time), cast('2020-01-31 10:20:30' as datetime),"
        " cast('2020-01-31 10:20:30.123' as datetime(3)), cast('2020-01-31 10:20:30.005' as datetime(3)),"
        " cast(null as date), 'text', 12.50"));
    query.Open();
    const QStringList expected = {"2020-01-31", "10:20:30", "2020-01-31 10:20:30", "2020-01-31 10:20:30.123",
                                   "2020-01-31 10:20:30.005", "", "text", "12.50"};
    // Must hold before the loop, which uses the same index for the fields and the expected texts.
    ASSERT_EQ(query.FieldCount(), expected.size());
    for (int i = 0; i < query.FieldCount(); ++i)
        EXPECT_EQ(FieldValueToText(query.Fields(i)), expected.at(i))
            << i << " " << FieldTypeName(query.Fields(i).DataType()).toStdString();
}

class DictionaryTest : public ServerTest {
protected:
    // Called by each test and not from SetUp, because it needs the server that REQUIRE_MARIADB
    // provides.
    void CreateFixture(const testenv::MariaDbServer &server)
    {
        Connection = ConnectToTestServer(server);
        // Blanks, backquotes and single quotes test both identifier and string quoting. The fixed
        // part is 15 characters long, and NamesCannotWidenAQuery relies on that number.
        Table = QStringLiteral("Dict `Tab` 'q' ") + UniqueSuffix();
        View = QStringLiteral("dict view ") + UniqueSuffix();
        Versioned = QStringLiteral("dict_versioned_") + UniqueSuffix();
        TMysqlDBHelper helper;
        const QString table = helper.QuoteName(Table);
        // The key ab_uq lists b before a, against the column order, so that index order and table
        // order can be told apart. The doubled quote in the default of note stands for a single
        // one.
        Connection->ExecSQL(QStringLiteral(
            "create table %1 ("
            " id int unsigned not null auto_increment primary key,"
            " code varchar(20) not null,"
            " a int, b int,"
            " status enum('new','shipped','returned') default 'new',"
            " price decimal(12,3) default 0.5,"
            " note varchar(50) default 'it''s',"
            " `col with space` int,"
            " unique key code_uq (code),"
            " unique key ab_uq (b, a),"
            " key note_idx (note))").arg(table));
        Cleanup << QStringLiteral("drop table if exists %1").arg(table);
        Connection->ExecSQL(QStringLiteral("create view %1 as select id, code from %2").arg(helper.QuoteName(View), table));
        // Put in front so that the view is dropped before the table it selects from.
        Cleanup.prepend(QStringLiteral("drop view if exists %1").arg(helper.QuoteName(View)));
        // MariaDB reports such a table under a type of its own, not as a base table, so a filter
        // on base tables alone would miss it.
        Connection->ExecSQL(QStringLiteral("create table `%1` (x int) with system versioning").arg(Versioned));
        Cleanup << QStringLiteral("drop table if exists `%1`").arg(Versioned);
        Dictionary.SetConnection(Connection.get());
    }

    // Works on the fixture's connection. As a member of the derived class it is destroyed before
    // Connection, which belongs to the base.
    TMysqlDBDictionary Dictionary;
    // These names are stored unquoted, as the dictionary expects them; SQL built from them has to
    // quote them first.
    QString Table;
    QString View;
    QString Versioned;
};

TEST_F(DictionaryTest, ListsSchemasTablesAndViews)
{
    REQUIRE_MARIADB(server);
    CreateFixture(server);
    EXPECT_TRUE(Dictionary.GetSchemaNames().contains(server.database));
    EXPECT_EQ(Dictionary.GetCurrentSchema(), server.database);
    // An empty schema means the current database, so both rounds must find the same objects.
    for (const QString &schema : {server.database, QString()}) {
        const QStringList tables = Dictionary.GetTableNames(schema);
        EXPECT_TRUE(tables.contains(Table)) << schema.toStdString();
        EXPECT_TRUE(tables.contains(Versioned)) << "system-versioned tables are tables";
        EXPECT_FALSE(tables.contains(View));
        const QStringList views = Dictionary.GetViewNames(schema);
        EXPECT_TRUE(views.contains(View));
        EXPECT_FALSE(views.contains(Table));
    }
    // An unknown schema gives an empty list, not an exception.
    EXPECT_TRUE(Dictionary.GetTableNames(QStringLiteral("no_such_schema_") + UniqueSuffix()).isEmpty());
}

TEST_F(DictionaryTest, DescribesColumnsKeysAndDefaults)
{
    REQUIRE_MARIADB(server);
    CreateFixture(server);
    for (const QString &schema : {server.database, QString()}) {
        const std::unique_ptr<TTableInfo> info = Dictionary.GetTableInfo(schema, Table);
        EXPECT_EQ(info->TableName, Table);
        EXPECT_EQ(info->Columns, (QStringList{"id", "code", "a", "b", "status", "price", "note", "col with space"}));
        // These are shortened types: id loses its unsigned, and the 8 in enum(8) is the length of
        // the longest value, "returned".
        EXPECT_EQ(info->ColumnTypes, (QStringList{"id=int", "code=varchar(20)", "a=int", "b=int", "status=enum(8)",
                                                  "price=decimal(12,3)", "note=varchar(50)", "col with space=int"}));
        // Flags are stored as text, with -1 for yes and 0 for no.
        EXPECT_EQ(ValueOfName(info->NotNulls, QStringLiteral("code")), QStringLiteral("-1"));
        EXPECT_EQ(ValueOfName(info->NotNulls, QStringLiteral("a")), QStringLiteral("0"));
        EXPECT_EQ(info->PrimaryKeys, QStringList{QStringLiteral("id=-1")});
        EXPECT_EQ(ValueOfName(info->AutoIncrements, QStringLiteral("id")), QStringLiteral("-1"));
        EXPECT_EQ(ValueOfName(info->AutoIncrements, QStringLiteral("code")), QStringLiteral("0"));
        EXPECT_EQ(ValueOfName(info->Defaults, QStringLiteral("status")), QStringLiteral("new"));
        EXPECT_EQ(ValueOfName(info->Defaults, QStringLiteral("note")), QStringLiteral("it's"));
        // The default was declared as 0.5 and comes back with the column's three decimals.
        EXPECT_EQ(ValueOfName(info->Defaults, QStringLiteral("price")), QStringLiteral("0.500"));
        EXPECT_EQ(ValueOfName(info->Defaults, QStringLiteral("a")), QString());
        EXPECT_EQ(ValueOfName(info->Defaults, QStringLiteral("code")), QString());
        EXPECT_EQ(ValueOfName(info->IndexColumns, QStringLiteral("ab_uq")), QStringLiteral("b,a"));  // index order
        EXPECT_EQ(ValueOfName(info->IndexColumns, QStringLiteral("code_uq")), QStringLiteral("code"));
        EXPECT_EQ(ValueOfName(info->IndexTypes, QStringLiteral("ab_uq")), QStringLiteral("UNIQUE"));
        EXPECT_EQ(ValueOfName(info->IndexTypes, QStringLiteral("note_idx")), QStringLiteral("NON_UNIQUE"));
        // The primary key is reported through PrimaryKeys and left out of the index list; -1 means
        // the name was not found.
        EXPECT_EQ(IndexOfName(info->IndexTypes, QStringLiteral("PRIMARY")), -1);
    }

    // In contrast to ColumnTypes, these entries keep the full declaration, including unsigned and
    // the enum's values.
    const QStringList types = Dictionary.GetDBFieldTypes(server.database, Table);
    EXPECT_EQ(types.size(), 8);
    EXPECT_TRUE(ValueOfName(types, QStringLiteral("id")).contains(QLatin1String("unsigned")));
    EXPECT_EQ(ValueOfName(types, QStringLiteral("status")), QStringLiteral("enum('new','shipped','returned')"));
    EXPECT_EQ(ValueOfName(types, QStringLiteral("price")), QStringLiteral("decimal(12,3)"));
    // Each entry is name=type, so the part before the first equals sign is the column. The first
    // and last entries show that table order is kept.
    EXPECT_EQ(types.first().section(QLatin1Char('='), 0, 0), QStringLiteral("id"));
    EXPECT_EQ(types.last().section(QLatin1Char('='), 0, 0), QStringLiteral("col with space"));

    // Only a column that is unique by itself counts. The key on b and a makes the pair unique, so
    // neither the pair nor a alone may appear.
    const QStringList unique = Dictionary.GetUniqueColumns(server.database, Table);
    EXPECT_TRUE(unique.contains(QStringLiteral("code")));
    EXPECT_FALSE(unique.contains(QStringLiteral("b,a")));
    EXPECT_FALSE(unique.contains(QStringLiteral("a")));

    EXPECT_EQ(Dictionary.GetFieldNames(QString(), Table).size(), 8);
    EXPECT_TRUE(Dictionary.GetFieldNames(QString(), QStringLiteral("missing ") + UniqueSuffix()).isEmpty());
}

// Schema and table names are values, never SQL.
TEST_F(DictionaryTest, NamesCannotWidenAQuery)
{
    REQUIRE_MARIADB(server);
    CreateFixture(server);
    // Pasted between quotes, this would turn a condition into name = 'x' or '1'='1', which holds
    // for all rows. Empty results show that it was compared as a plain name.
    const QString hostile = QStringLiteral("x' or '1'='1");
    EXPECT_TRUE(Dictionary.GetDBFieldTypes(hostile, hostile).isEmpty());
    // For an unknown table the result is still an object, with no columns, so it can be
    // dereferenced here.
    EXPECT_TRUE(Dictionary.GetTableInfo(hostile, hostile)->Columns.isEmpty());
    EXPECT_TRUE(Dictionary.GetTableNames(hostile).isEmpty());
    // Backquotes inside the name are doubled and single quotes are left alone. The expected text
    // spells out the 15 fixed characters in that form and takes the rest of the name with mid(15).
    EXPECT_EQ(Dictionary.GetSelectAllSql(server.database, Table),
              QStringLiteral("select * from `%1`.`Dict ``Tab`` 'q' %2`").arg(server.database, Table.mid(15)));
    // With an empty schema the table name stands alone, without a leading qualifier or dot.
    EXPECT_EQ(Dictionary.GetDropTableSql(QString(), QStringLiteral("t")), QStringLiteral("drop table `t`"));
    EXPECT_EQ(Dictionary.GetSelectCountSql(QString(), QStringLiteral("t")), QStringLiteral("select count(1) from `t`"));
    EXPECT_TRUE(Dictionary.UsesSchema());
    EXPECT_EQ(Dictionary.GetConnectionTitle(),
              QStringLiteral("%1@%2:%3:%4").arg(server.user, server.host).arg(server.port).arg(server.database));
}

}  // namespace
