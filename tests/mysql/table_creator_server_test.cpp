// Tables created by the table creator on the real server, read back through the data dictionary.
#include "frame/UTableStruct.h"
#include "frame/base/UException.h"
#include "mysql/UDBImportSettings.h"
#include "mysql/UMysqlClasses.h"
#include "mysql/UMysqlDBDictionary.h"
#include "mysql/UMysqlTableCreator.h"
#include "mysql/UTableCreateHelper.h"
#include "mysql/UTableInfo.h"
#include "mysql/UUniSqlExecutor.h"
#include "mysql/db/UUniConnection.h"
#include "mysql/db/UUniQuery.h"
#include "MysqlServerConnection.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <gtest/gtest.h>

// GoogleTest finds this printer through the namespace of QString, which is the global one, so it
// must stay outside the anonymous namespace. With it, a failed comparison shows the text in
// quotes.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Decodes byte escapes such as F0 9F 98 80 as UTF-8, so four bytes become one character.
QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Each test creates its tables under a name no other test program uses at the same time and drops
// them afterwards.
class TableCreatorServerTest : public ::testing::Test {
protected:
    // Runs after the fixture's members are constructed, so Creator already exists when the dialect
    // classes are registered. The registration is in place before any test body runs.
    void SetUp() override { RegisterMysqlDialectClasses(); }

    // GoogleTest also calls this after a failed assertion, so tables are dropped even when a test
    // stops half-way.
    void TearDown() override
    {
        // Still null when a test ended before it called Open, in which case no table was created.
        if (!Connection)
            return;
        for (const QString &table : Tables) {
            // An exception is swallowed for each table separately, so one failed drop does not
            // keep the remaining tables from being dropped.
            try {
                Connection->ExecSQL(QStringLiteral("drop table if exists `%1`").arg(table));
            } catch (const Exception &) {
            }
        }
    }

    // Must run before CreateAndReadBack, because Dictionary is null and Creator has no executor
    // until then. The connection comes first, as the executor and the dictionary are both given a
    // bare pointer to it.
    void Open(const testenv::MariaDbServer &server)
    {
        Connection = ConnectToTestServer(server);
        Executor = std::make_unique<TUniSqlExecutor>(Connection.get());
        Dictionary = std::make_unique<TMysqlDBDictionary>();
        Dictionary->SetConnection(Connection.get());
        Creator.SetSqlExecutor(Executor.get());
    }

    // Joins the stem, the process id and a random number from 0 to 999999, for example
    // tc_auto_4711_52. The process id keeps programs running side by side apart.
    QString NewTableName(const QString &stem)
    {
        const QString name = QStringLiteral("%1_%2_%3")
                                 .arg(stem)
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QRandomGenerator::global()->bounded(1000000));
        // Recorded before the table exists, so TearDown also covers a creation that fails part of
        // the way. Its "if exists" makes a name without a table harmless.
        Tables.append(name);
        return name;
    }

    // Creates the table and reads its description back.
    std::unique_ptr<TTableInfo> CreateAndReadBack(TTableInfo &info)
    {
        // The creator works on the caller's description through this pointer, so info must outlive
        // the call.
        Creator.SetTableInfo(&info);
        // An EXPECT is needed here because the ASSERT macros return without a value, which this
        // function's return type does not allow. The message shows the SQL text that failed.
        EXPECT_TRUE(Creator.Execute()) << Creator.GetSqlText().toStdString();
        return Dictionary->GetTableInfo(QString(), info.TableName);
    }

    // Declared first and therefore destroyed last: the executor, the dictionary and the creator
    // are released before the connection they depend on.
    std::unique_ptr<TUniConnection> Connection;
    std::unique_ptr<TUniSqlExecutor> Executor;
    std::unique_ptr<TMysqlDBDictionary> Dictionary;
    TMysqlTableCreator Creator;
    // Names handed out by NewTableName, which TearDown uses as its list of tables to drop.
    QStringList Tables;
};

TEST_F(TableCreatorServerTest, AutoIncrementKeyTableInUtf8mb4)
{
    REQUIRE_MARIADB(server);
    Open(server);
    TTableInfo info;
    info.Schema = server.database;
    info.TableName = NewTableName(QStringLiteral("tc_auto"));
    info.Columns = {QStringLiteral("id"), QStringLiteral("name")};
    // The empty type after "name=" leaves the choice to the creator, which uses varchar(255), as
    // the read-back shows.
    info.ColumnTypes = {QStringLiteral("id=int"), QStringLiteral("name=")};
    // Flags are texts in which -1 stands for yes and 0 for no. The dictionary reports them in the
    // same form, so both sides can be compared directly.
    info.PrimaryKeys = {QStringLiteral("id=-1")};
    info.AutoIncrements = {QStringLiteral("id=-1")};
    const auto back = CreateAndReadBack(info);
    EXPECT_EQ(back->Columns, info.Columns);
    EXPECT_EQ(back->ColumnTypes, QStringList({QStringLiteral("id=int"), QStringLiteral("name=varchar(255)")}));
    EXPECT_EQ(back->PrimaryKeys, QStringList({QStringLiteral("id=-1")}));
    EXPECT_EQ(ValueOfName(back->AutoIncrements, QStringLiteral("id")), QStringLiteral("-1"));
    // The description never asked for NOT NULL on id; it follows from the primary key. The column
    // name stays nullable.
    EXPECT_EQ(ValueOfName(back->NotNulls, QStringLiteral("id")), QStringLiteral("-1"));
    EXPECT_EQ(ValueOfName(back->NotNulls, QStringLiteral("name")), QStringLiteral("0"));
    EXPECT_EQ(QuerySingleValue(*Connection, QStringLiteral("select TABLE_COLLATION from INFORMATION_SCHEMA.TABLES where "
                                                      "TABLE_SCHEMA=database() and TABLE_NAME='%1'").arg(info.TableName)),
              QStringLiteral("utf8mb4_general_ci"));

    // Four-byte characters are stored whole, and a key on a varchar(255) column fits in utf8mb4.
    Connection->ExecSQL(QStringLiteral("insert into `%1` (name) values ('%2')").arg(info.TableName, Text("\xF0\x9F\x98\x80 ok")));
    // The insert gave no id, so finding the row under id=1 also shows that the auto-increment
    // counter works.
    EXPECT_EQ(QuerySingleValue(*Connection, QStringLiteral("select name from `%1` where id=1").arg(info.TableName)), Text("\xF0\x9F\x98\x80 ok"));
    // With no ColumnTypes at all, code also becomes varchar(255). At up to four bytes a character
    // its key needs 255 * 4 = 1020 bytes, which the server must accept.
    TTableInfo keyed;
    keyed.TableName = NewTableName(QStringLiteral("tc_vkey"));
    keyed.Columns = {QStringLiteral("code")};
    keyed.PrimaryKeys = {QStringLiteral("code=-1")};
    EXPECT_EQ(CreateAndReadBack(keyed)->PrimaryKeys, QStringList({QStringLiteral("code=-1")}));
}

// A column type, the default as a user would enter it, and the server's own spelling of it. The
// last two differ where the server normalizes, as with -1.5 in a decimal(18, 2), which comes back
// as -1.50.
struct DefaultReadBack {
    const char *type;
    const char *value;
    const char *reported;  // the default as the dictionary reads it back
};

TEST_F(TableCreatorServerTest, EveryDefaultKindIsAcceptedAndReadsBack)
{
    REQUIRE_MARIADB(server);
    Open(server);
    // The position gives the column name, c1 for the first entry, and the queries at the end refer
    // to c2, c3, c7, c8 and c10. New cases therefore belong at the end. The text now() occurs
    // twice: for a datetime it is a function, for a varchar it is five plain characters.
    const DefaultReadBack cases[] = {
        {"timestamp", "CURRENT_TIMESTAMP", "current_timestamp()"},
        {"datetime", "now()", "current_timestamp()"},
        {"date", "curdate()", "curdate()"},
        {"date", "2021-03-04", "2021-03-04"},
        {"datetime", "2021-03-04 05:06:07", "2021-03-04 05:06:07"},
        {"varchar(20)", "abc", "abc"},
        {"varchar(20)", "O'Brien", "O'Brien"},
        {"varchar(20)", "a\\b", "a\\b"},
        {"varchar(20)", "now()", "now()"},
        {"varchar(40)", "x'); drop table t; --", "x'); drop table t; --"},
        {"int", "5", "5"},
        {"decimal(18, 2)", "-1.5", "-1.50"},
        {"boolean", "true", "1"},
        {"boolean", "0", "0"},
        {"bit", "b'1'", "b'1'"},
        {"bool", "FALSE", "0"},
    };
    TTableInfo info;
    info.TableName = NewTableName(QStringLiteral("tc_defaults"));
    int column = 0;
    for (const DefaultReadBack &c : cases) {
        const QString name = QStringLiteral("c%1").arg(++column);
        info.Columns.append(name);
        info.ColumnTypes.append(name + QLatin1Char('=') + Text(c.type));
        info.Defaults.append(name + QLatin1Char('=') + Text(c.value));
    }
    // All columns go into one CREATE TABLE, so a single default that the server refuses fails the
    // whole statement.
    const auto back = CreateAndReadBack(info);
    // The second loop has to count from the start again to arrive at the same names as the first.
    column = 0;
    for (const DefaultReadBack &c : cases) {
        const QString name = QStringLiteral("c%1").arg(++column);
        EXPECT_EQ(ValueOfName(back->Defaults, name), Text(c.reported)) << c.type << " default " << c.value;
    }
    // A row of defaults only: the texts arrive exactly.
    Connection->ExecSQL(QStringLiteral("insert into `%1` () values ()").arg(info.TableName));
    // Reads back the values with a quote, a backslash and SQL-like text in one query. This checks
    // what is stored, while the loop above checks what the dictionary reports.
    EXPECT_EQ(QuerySingleValue(*Connection, QStringLiteral("select concat_ws('|', c7, c8, c10) from `%1`").arg(info.TableName)),
              Text("O'Brien|a\\b|x'); drop table t; --"));
    // The defaults written as functions must be evaluated at insert time. The expression gives 1
    // when both conditions hold.
    EXPECT_EQ(QuerySingleValue(*Connection, QStringLiteral("select c3 = curdate() and c2 is not null from `%1`").arg(info.TableName)),
              QStringLiteral("1"));
}

TEST_F(TableCreatorServerTest, IndexesAndKeyColumnsReadBack)
{
    REQUIRE_MARIADB(server);
    Open(server);
    TTableInfo info;
    info.TableName = NewTableName(QStringLiteral("tc_index"));
    info.Columns = {QStringLiteral("id"), QStringLiteral("code"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("name")};
    info.ColumnTypes = {QStringLiteral("id=int"), QStringLiteral("code=varchar(20)"), QStringLiteral("a=int"), QStringLiteral("b=int"),
                        QStringLiteral("name=varchar(255)")};
    info.PrimaryKeys = {QStringLiteral("id=-1")};
    info.NotNulls = {QStringLiteral("name=-1")};
    // The list holds three special cases: ux_id repeats the primary key, "ix name" contains a
    // blank, and ix_dup and IX_DUP are the same name to a server that ignores case in index names.
    info.IndexColumns = {QStringLiteral("ux_id=id"), QStringLiteral("ux_code=code"), QStringLiteral("ux_ab=a,b"),
                         QStringLiteral("ix name=name"), QStringLiteral("ix_dup=a"), QStringLiteral("IX_DUP=b")};
    info.IndexTypes = {QStringLiteral("ux_id=UNIQUE"), QStringLiteral("ux_code=UNIQUE"), QStringLiteral("ux_ab=UNIQUE"),
                       QStringLiteral("ix name=NON_UNIQUE"), QStringLiteral("ix_dup=NON_UNIQUE"), QStringLiteral("IX_DUP=NON_UNIQUE")};
    const auto back = CreateAndReadBack(info);
    EXPECT_EQ(back->PrimaryKeys, QStringList({QStringLiteral("id=-1")}));
    // Sorting makes the comparison independent of the order in which the dictionary lists the
    // indexes. The sort is case-sensitive, so the capitals of IX__0 come first.
    QStringList indexes = back->IndexColumns;
    indexes.sort();
    // Six indexes went in and five come back. The one on id is dropped because the primary key
    // already covers it, the blank disappears from "ix name", and the second of the clashing names
    // is replaced.
    EXPECT_EQ(indexes, QStringList({QStringLiteral("IX__0=b"), QStringLiteral("ix_dup=a"), QStringLiteral("ixname=name"),
                                    QStringLiteral("ux_ab=a,b"), QStringLiteral("ux_code=code")}));
    EXPECT_EQ(ValueOfName(back->IndexTypes, QStringLiteral("ux_code")), QStringLiteral("UNIQUE"));
    EXPECT_EQ(ValueOfName(back->IndexTypes, QStringLiteral("ux_ab")), QStringLiteral("UNIQUE"));
    EXPECT_EQ(ValueOfName(back->IndexTypes, QStringLiteral("ixname")), QStringLiteral("NON_UNIQUE"));
    // Three different reasons lead to NOT NULL: id is the key, code has a unique index of its own,
    // and name was asked for. A unique index over two columns does not have this effect, so a and
    // b stay nullable.
    const std::pair<const char *, const char *> notNulls[] = {{"id", "-1"}, {"code", "-1"}, {"a", "0"}, {"b", "0"}, {"name", "-1"}};
    for (const auto &[column, flag] : notNulls)
        EXPECT_EQ(ValueOfName(back->NotNulls, QLatin1String(column)), QLatin1String(flag)) << column;
}

// Two 64-character names that differ only in letter case: the second becomes 62 characters and "_2".
TEST_F(TableCreatorServerTest, ClashOf64CharacterNames)
{
    REQUIRE_MARIADB(server);
    Open(server);
    // "amount_" has 7 characters, and 7 + 57 = 64 is the longest name MySQL takes. There is no
    // room left to append a suffix.
    const QString longName = QStringLiteral("amount_") + QString(57, QLatin1Char('x'));
    ASSERT_EQ(longName.size(), 64);
    TTableInfo info;
    info.TableName = NewTableName(QStringLiteral("tc_clash"));
    info.Columns = {longName, longName.toUpper(), QStringLiteral("id")};
    // The index refers to the column by its name before the renaming. It must end up on the second
    // column, although the first differs from it in case alone.
    info.IndexColumns = {longName.toUpper() + QStringLiteral("=") + longName.toUpper()};
    info.IndexTypes = {longName.toUpper() + QStringLiteral("=UNIQUE")};
    const auto back = CreateAndReadBack(info);
    // Two characters give way to the suffix: 62 + 2 = 64.
    const QString renamed = longName.toUpper().left(62) + QStringLiteral("_2");
    EXPECT_EQ(back->Columns, QStringList({longName, renamed, QStringLiteral("id")}));
    EXPECT_EQ(ValueOfName(back->ColumnTypes, renamed), QStringLiteral("varchar(255)"));
    // The index keeps its own 64-character name, since no other index clashes with it. Just the
    // column behind it is the renamed one.
    EXPECT_EQ(back->IndexColumns, QStringList({longName.toUpper() + QLatin1Char('=') + renamed}));
    EXPECT_EQ(ValueOfName(back->NotNulls, renamed), QStringLiteral("-1"));
}

// Index names are identifiers like any other: a keyword or a grave accent in one cannot break the
// statement. A floating-point column proposed from a sample keeps every digit it is given.
TEST_F(TableCreatorServerTest, IndexNamesAreQuotedAndProposedFloatColumnsKeepTheirDigits)
{
    REQUIRE_MARIADB(server);
    Open(server);
    // This setting is static and shared by all tests in the program, and it would replace the type
    // proposed for text columns. It is put back as soon as the proposal is made.
    const QString savedDefault = TDBImportSettings::DefaultFieldType;
    TDBImportSettings::DefaultFieldType.clear();
    TTableCreateHelper proposal;
    proposal.MapFieldTypes({QStringLiteral("id=ftInteger"), QStringLiteral("ratio=ftFloat"), QStringLiteral("name=ftString")},
                           QStringLiteral("Mysql"));
    TDBImportSettings::DefaultFieldType = savedDefault;
    TTableInfo info;
    info.TableName = NewTableName(QStringLiteral("tc_names"));
    info.Columns = {QStringLiteral("id"), QStringLiteral("ratio"), QStringLiteral("name")};
    // The proposal's "name=type" entries have the form the creator expects, so they are passed on
    // unchanged.
    info.ColumnTypes = proposal.FieldTypes;
    // The words order and select are reserved, so they work as index names when quoted. The accent
    // inside key`tick must be doubled, or it would end the quoted name early.
    info.IndexColumns = {QStringLiteral("order=ratio"), QStringLiteral("key`tick=name"), QStringLiteral("select=id,name")};
    info.IndexTypes = {QStringLiteral("order=NON_UNIQUE"), QStringLiteral("key`tick=NON_UNIQUE"), QStringLiteral("select=UNIQUE")};
    const auto back = CreateAndReadBack(info);
    QStringList indexes = back->IndexColumns;
    indexes.sort();
    EXPECT_EQ(indexes, QStringList({QStringLiteral("key`tick=name"), QStringLiteral("order=ratio"), QStringLiteral("select=id,name")}));
    EXPECT_EQ(ValueOfName(back->ColumnTypes, QStringLiteral("ratio")), QStringLiteral("double"));

    Connection->ExecSQL(QStringLiteral("insert into `%1` (id, ratio, name) values (1, 0.123456789012345, 'a')").arg(info.TableName));
    // The value has 15 significant digits, which a double holds and a single-precision float does
    // not. Comparing on the server keeps number formatting out of the result.
    EXPECT_EQ(QuerySingleValue(*Connection, QStringLiteral("select ratio = 0.123456789012345 from `%1`").arg(info.TableName)),
              QStringLiteral("1"));
}

// A table whose index cannot be made is not left behind without it.
TEST_F(TableCreatorServerTest, FailingIndexLeavesNoTable)
{
    REQUIRE_MARIADB(server);
    Open(server);
    TTableInfo info;
    info.TableName = NewTableName(QStringLiteral("tc_fail"));
    info.Columns = {QStringLiteral("body")};
    // The first index is valid and the second names a column that does not exist. The good one
    // must not survive on its own.
    info.IndexColumns = {QStringLiteral("ix_body=body"), QStringLiteral("ix_missing=nosuch")};
    info.IndexTypes = {QStringLiteral("ix_body=NON_UNIQUE"), QStringLiteral("ix_missing=NON_UNIQUE")};
    Creator.SetTableInfo(&info);
    try {
        Creator.Execute();
        // Reached when Execute returns at all, whatever its result: the failure has to arrive as
        // an exception.
        ADD_FAILURE() << "an index on a missing column was accepted";
    } catch (const Exception &e) {
        // The message begins with the statement that failed, and CreateSql still returns that
        // statement after the exception.
        EXPECT_TRUE(e.Message().startsWith(Creator.CreateSql())) << e.Message().toStdString();
    }
    // Asks the server's list of tables instead of the creator, so a table left behind would be
    // seen.
    EXPECT_FALSE(Dictionary->GetTableNames(QString()).contains(info.TableName));
}

}  // namespace
