// The access layer against the real server: connection rules, bound parameters, typed result
// fields, errors that name the statement, transactions and lost connections.
#include "mysql/db/TestDatabase.h"
#include "mysql/db/UUniQuery.h"

#include <gtest/gtest.h>

namespace {

using UniQueryTest = testdb::TScratchDatabaseTest;

TEST_F(UniQueryTest, LocalhostConnectsOverTcpWithUtf8mb4)
{
    REQUIRE_MARIADB(server);
    // "localhost" would mean the default local socket to the client library; the test server has
    // none there, so only a TCP connection to the given port reaches it.
    TUniConnection connection;
    // No database is named and no scratch database is opened: the queries here read only session
    // variables and information_schema.
    testdb::ConfigureConnection(connection, server);
    connection.SetServer(QStringLiteral("localhost"));
    connection.Connect();
    ASSERT_TRUE(connection.Connected());
    TUniQuery query(&connection);
    // The first setting covers text sent to the server, the second text coming back; both must be
    // utf8mb4 for four-byte characters to survive the round trip.
    query.SetSQL(QStringLiteral("select @@character_set_client, @@character_set_results"));
    query.Open();
    EXPECT_EQ(query.Fields(0).AsString(), QStringLiteral("utf8mb4"));
    EXPECT_EQ(query.Fields(1).AsString(), QStringLiteral("utf8mb4"));
    // For a TCP session the server lists HOST as "host:port", for a socket session as the bare
    // host, so the colon tells them apart.
    query.SetSQL(QStringLiteral("select HOST from information_schema.PROCESSLIST where ID = CONNECTION_ID()"));
    query.Open();
    EXPECT_TRUE(query.Fields(0).AsString().contains(u':')) << "a socket session shows no port: " << query.Fields(0).AsString().toStdString();
}

TEST_F(UniQueryTest, ConnectFailureCarriesTheServerMessage)
{
    REQUIRE_MARIADB(server);
    TUniConnection connection;
    testdb::ConfigureConnection(connection, server);
    connection.SetPassword(QStringLiteral("wrong-password"));
    try {
        connection.Connect();
        FAIL() << "connected with a wrong password";
    } catch (const EDatabaseError &e) {
        // 1045 is the server's own code for a refused login, passed on unchanged.
        EXPECT_EQ(e.ErrorCode(), 1045u);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Access denied"))) << e.what();
    }
    // A failed Connect must leave the object unconnected, not half open.
    EXPECT_FALSE(connection.Connected());
}

TEST_F(UniQueryTest, ParametersAreBoundNeverPastedIntoTheText)
{
    REQUIRE_MARIADB(server);
    Open(server);
    FConnection.ExecSQL(QStringLiteral("create table t (id int primary key, name varchar(100), note text)"));
    TUniQuery insert(&FConnection);
    insert.SetSQL(QStringLiteral("insert into t (id, name, note) values (:id, :name, :name)"));
    // ":name" stands twice in the text but is one parameter, so the count is 2 and a value set
    // once fills both columns.
    ASSERT_EQ(insert.Params().Count(), 2);
    // Holds whatever would break out of a pasted literal or confuse the parameter parser: a quote,
    // a second statement, a comment, a backslash, something that looks like a parameter, and a
    // character of four UTF-8 bytes.
    const QString hostile = QStringLiteral("x'); drop table t; -- \\ :id \U0001F600 ü");
    insert.ParamByName(QStringLiteral("id")).SetAsInteger(1);
    // Parameters are found whatever the case of the name; the statement spells it in small
    // letters.
    insert.ParamByName(QStringLiteral("NAME")).SetAsString(hostile);
    insert.ExecSQL();
    EXPECT_EQ(insert.RowsAffected(), 1);
    insert.ParamByName(QStringLiteral("id")).SetAsInteger(2);
    // Clear makes the parameter null. The same query object runs again with the new values,
    // without setting its SQL anew.
    insert.ParamByName(QStringLiteral("name")).Clear();
    insert.ExecSQL();

    TUniQuery select(&FConnection);
    select.SetSQL(QStringLiteral("select name, note from t where id = :id"));
    select.ParamByName(QStringLiteral("id")).SetAsInteger(1);
    select.Open();
    ASSERT_FALSE(select.Eof());
    EXPECT_EQ(select.FieldByName(QStringLiteral("name")).AsString(), hostile);
    EXPECT_EQ(select.FieldByName(QStringLiteral("NOTE")).AsString(), hostile);
    // Changing the parameter has no effect on the rows already read; the next Open fetches the new
    // result.
    select.ParamByName(QStringLiteral("id")).SetAsInteger(2);
    select.Open();
    EXPECT_TRUE(select.Fields(0).IsNull());
    // Two rows also prove that the table is still there, so the "drop table" in the value was
    // stored and not run.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from t")), QStringLiteral("2"));
}

struct TypeCase {
    const char *column;       // column definition
    const char *value;        // SQL literal stored
    TFieldType type;
    const char *dbTypeName;
    const char *text;         // AsString of the stored value
};

// Adds only the parameter interface to the scratch database fixture. TestWithParam would bring in
// a second ::testing::Test base and make the class ambiguous.
class UniQueryTypesTest : public UniQueryTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(UniQueryTypesTest, FieldsReportTypeAndTextInBothProtocols)
{
    REQUIRE_MARIADB(server);
    Open(server);
    const TypeCase &c = GetParam();
    // Type and value are pasted as SQL on purpose, since they are a column definition and an
    // expression such as REPEAT('ab', 100), which cannot be bound.
    FConnection.ExecSQL(QStringLiteral("create table t (id int, v %1)").arg(QLatin1String(c.column)));
    FConnection.ExecSQL(QStringLiteral("insert into t values (1, %1)").arg(QString::fromUtf8(c.value)));
    // Without parameters the text protocol answers, with one the prepared statement does.
    for (const char *sql : {"select v from t", "select v from t where id = :id"}) {
        TUniQuery query(&FConnection);
        query.SetSQL(QLatin1String(sql));
        // Only the second statement has a parameter, so the count decides whether there is
        // anything to bind.
        if (query.Params().Count()) query.ParamByName(QStringLiteral("id")).SetAsInteger(1);
        query.Open();
        // Stops here when the row is missing, as the field checks below would then say nothing
        // about the type.
        ASSERT_EQ(query.RecordCount(), 1) << sql;
        const TField &field = query.Fields(0);
        EXPECT_EQ(field.DataTypeName(), FieldTypeName(c.type)) << c.column << " / " << sql;
        EXPECT_EQ(field.DBTypeName(), QLatin1String(c.dbTypeName)) << c.column;
        EXPECT_EQ(field.AsString(), QString::fromUtf8(c.text)) << c.column << " / " << sql;
    }
}

// Several values sit at the edge of their type. 65535 does not fit a signed 16-bit number, hence
// ftWord, and 4294967295 does not fit a signed 32-bit one, hence ftLargeint. The decimal has 20
// digits, more than a double can hold, and the time is negative and far beyond one day. The blob
// byte ff reads as "ÿ", which is c3 bf in UTF-8; its literal is split because "B" would otherwise
// be taken as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, UniQueryTypesTest,
    ::testing::Values(
        TypeCase{"tinyint", "-5", TFieldType::ftSmallint, "TINYINT", "-5"},
        TypeCase{"smallint unsigned", "65535", TFieldType::ftWord, "SMALLINT UNSIGNED", "65535"},
        TypeCase{"int", "-2147483648", TFieldType::ftInteger, "INT", "-2147483648"},
        TypeCase{"int unsigned", "4294967295", TFieldType::ftLargeint, "INT UNSIGNED", "4294967295"},
        TypeCase{"bigint", "9223372036854775807", TFieldType::ftLargeint, "BIGINT", "9223372036854775807"},
        TypeCase{"decimal(20,4)", "'1234567890123456.7891'", TFieldType::ftFMTBcd, "DECIMAL", "1234567890123456.7891"},
        TypeCase{"double", "2.5", TFieldType::ftFloat, "DOUBLE", "2.5"},
        TypeCase{"date", "'2024-02-29'", TFieldType::ftDate, "DATE", "2024-02-29"},
        TypeCase{"datetime", "'2024-02-29 23:59:58'", TFieldType::ftDateTime, "DATETIME", "2024-02-29 23:59:58"},
        TypeCase{"time", "'-838:59:59'", TFieldType::ftTime, "TIME", "-838:59:59"},
        TypeCase{"varchar(20)", "'Grüße 😀'", TFieldType::ftString, "VARCHAR", "Grüße 😀"},
        TypeCase{"char(3)", "'ab'", TFieldType::ftString, "CHAR", "ab"},
        TypeCase{"text", "REPEAT('ab', 100)", TFieldType::ftMemo, "TEXT",
                 "abababababababababababababababababababababababababababababababababababababababababababababababab"
                 "abababababababababababababababababababababababababababababababababababababababababababababababababababab"},
        TypeCase{"blob", "x'41ff42'", TFieldType::ftBlob, "BLOB", "A\xc3\xbf" "B"},
        TypeCase{"enum('a','b')", "'b'", TFieldType::ftString, "ENUM", "b"}));

TEST_F(UniQueryTest, BlobBytesSurviveUnchanged)
{
    REQUIRE_MARIADB(server);
    Open(server);
    FConnection.ExecSQL(QStringLiteral("create table t (id int, b longblob)"));
    QByteArray bytes;
    // Runs through all 256 byte values almost four times, so zero bytes, quotes, backslashes and
    // invalid UTF-8 are all included.
    for (int i = 0; i < 1000; ++i) bytes.append(static_cast<char>(i % 256));
    TUniQuery insert(&FConnection);
    insert.SetSQL(QStringLiteral("insert into t values (1, :b)"));
    insert.ParamByName(QStringLiteral("b")).SetAsBytes(bytes);
    insert.ExecSQL();
    // Reads the blob once by the text protocol and once by a prepared statement, which deliver
    // their values differently.
    for (const char *sql : {"select b from t", "select b from t where id = :id"}) {
        TUniQuery query(&FConnection);
        query.SetSQL(QLatin1String(sql));
        if (query.Params().Count()) query.ParamByName(QStringLiteral("id")).SetAsInteger(1);
        query.Open();
        EXPECT_EQ(query.Fields(0).AsBytes(), bytes) << sql;
    }
}

TEST_F(UniQueryTest, TypedParametersKeepTheirValues)
{
    REQUIRE_MARIADB(server);
    Open(server);
    FConnection.ExecSQL(QStringLiteral("create table t (i bigint, f double, d date, dt datetime(3), b tinyint, s varchar(10))"));
    TUniQuery insert(&FConnection);
    insert.SetSQL(QStringLiteral("insert into t values (:i, :f, :d, :dt, :b, :s)"));
    // This is 2^53 + 1, the first whole number a double cannot hold; a detour through floating
    // point would give back ...992.
    insert.ParamByName(QStringLiteral("i")).SetAsLargeInt(Q_INT64_C(9007199254740993));
    insert.ParamByName(QStringLiteral("f")).SetAsFloat(0.1);
    insert.ParamByName(QStringLiteral("d")).SetAsDate(QDate(1999, 12, 31));
    // The 678 milliseconds survive only because the column is datetime(3); a plain datetime stores
    // whole seconds.
    insert.ParamByName(QStringLiteral("dt")).SetAsDateTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678)));
    insert.ParamByName(QStringLiteral("b")).SetAsBoolean(true);
    // A number given to a text column: the integer 42 has to come back as the string "42".
    insert.ParamByName(QStringLiteral("s")).SetValue(QVariant(42));
    insert.ExecSQL();
    TUniQuery query(&FConnection);
    query.SetSQL(QStringLiteral("select * from t"));
    query.Open();
    EXPECT_EQ(query.Fields(0).AsLargeInt(), Q_INT64_C(9007199254740993));
    EXPECT_DOUBLE_EQ(query.Fields(1).AsFloat(), 0.1);
    EXPECT_EQ(query.Fields(2).AsDate(), QDate(1999, 12, 31));
    EXPECT_EQ(query.Fields(3).AsDateTime(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678)));
    EXPECT_TRUE(query.Fields(4).AsBoolean());
    EXPECT_EQ(query.Fields(5).AsString(), QStringLiteral("42"));
}

TEST_F(UniQueryTest, ErrorsNameTheStatementThenTheServerMessage)
{
    REQUIRE_MARIADB(server);
    Open(server);
    // One text without and one with a parameter, so that both ways of running a statement report
    // errors alike. ":a" is never given a value, yet the missing table is still the error
    // expected.
    const QString sqls[] = {QStringLiteral("select * from no_such_table"),
                            QStringLiteral("select * from no_such_table where a = :a")};
    for (const QString &sql : sqls) {
        TUniQuery query(&FConnection);
        query.SetSQL(sql);
        try {
            query.Open();
            FAIL() << sql.toStdString();
        } catch (const EDatabaseError &e) {
            // 1146 is the server's code for a table that does not exist.
            EXPECT_EQ(e.ErrorCode(), 1146u);
            // The statement appears as the caller wrote it, with ":a" and not the "?" that the
            // parser puts in its place.
            EXPECT_TRUE(e.Message().startsWith(sql + QStringLiteral("\r\n"))) << e.what();
            EXPECT_TRUE(e.ServerMessage().contains(QStringLiteral("doesn't exist"))) << e.what();
            // Fixes the whole layout: statement, line break, server message, and nothing after it.
            EXPECT_EQ(e.Message(), sql + QStringLiteral("\r\n") + e.ServerMessage());
        }
        EXPECT_TRUE(FConnection.Connected()) << "a statement error must not drop the connection";
    }
}

TEST_F(UniQueryTest, OneCallNeverRunsTwoStatements)
{
    REQUIRE_MARIADB(server);
    Open(server);
    FConnection.ExecSQL(QStringLiteral("create table t (a int)"));
    TUniQuery query(&FConnection);
    query.SetSQL(QStringLiteral("insert into t values (1); drop table t"));
    EXPECT_THROW(query.ExecSQL(), EDatabaseError);
    // Zero rows show two things: the table was not dropped, and the insert in front of the
    // semicolon did not run either.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from t")), QStringLiteral("0"));
}

TEST_F(UniQueryTest, RollbackUndoesAndCommitKeeps)
{
    REQUIRE_MARIADB(server);
    Open(server);
    // The engine is named because a rollback needs a transactional one; in a table without
    // transactions the row would stay.
    FConnection.ExecSQL(QStringLiteral("create table t (a int) engine=InnoDB"));
    FConnection.StartTransaction();
    EXPECT_TRUE(FConnection.InTransaction());
    FConnection.ExecSQL(QStringLiteral("insert into t values (1)"));
    FConnection.Rollback();
    EXPECT_FALSE(FConnection.InTransaction());
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from t")), QStringLiteral("0"));
    FConnection.StartTransaction();
    // The server would silently commit the open transaction on a second START TRANSACTION, so the
    // connection refuses the call. The first transaction stays open and takes the insert below.
    EXPECT_THROW(FConnection.StartTransaction(), EDatabaseError);
    FConnection.ExecSQL(QStringLiteral("insert into t values (2)"));
    FConnection.Commit();
    // Only the 2 is left; the 1 went with the rollback.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from t")), QStringLiteral("1"));
}

TEST_F(UniQueryTest, ArrayExecutionRunsOncePerElement)
{
    REQUIRE_MARIADB(server);
    Open(server);
    FConnection.ExecSQL(QStringLiteral("create table t (a int, b varchar(10))"));
    TUniQuery insert(&FConnection);
    insert.SetSQL(QStringLiteral("insert into t values (:a, :b)"));
    // Sets the length of the value arrays, which comes before filling them by index from 0.
    insert.Params().SetValueCount(4);
    for (int i = 0; i < 4; ++i) {
        insert.ParamByName(QStringLiteral("a")).SetValueAt(i, i);
        insert.ParamByName(QStringLiteral("b")).SetValueAt(i, i == 2 ? QVariant() : QVariant(QStringLiteral("v%1").arg(i)));
    }
    // Four elements are filled but three are run, so "v3" must not turn up. The affected rows are
    // added up over the runs.
    insert.Execute(3);  // only the first three elements
    EXPECT_EQ(insert.RowsAffected(), 3);
    // group_concat leaves nulls out, so without coalesce the third row would vanish from the list
    // and the result would read "v0,v1".
    EXPECT_EQ(Scalar(QStringLiteral("select group_concat(coalesce(b, 'null') order by a) from t")),
              QStringLiteral("v0,v1,null"));
}

TEST_F(UniQueryTest, PreparedStatementIsRenewedAfterReconnect)
{
    REQUIRE_MARIADB(server);
    Open(server);
    TUniQuery query(&FConnection);
    query.SetSQL(QStringLiteral("select :x + 1"));
    query.ParamByName(QStringLiteral("x")).SetAsInteger(1);
    query.Open();
    EXPECT_EQ(query.Fields(0).AsInteger(), 2);
    // A prepared statement lives in its server session and is gone after this. The next Open has
    // to prepare it again, and with the parameter kept at 1 the answer is 2 once more.
    FConnection.Disconnect();
    FConnection.Connect();
    query.Open();
    EXPECT_EQ(query.Fields(0).AsInteger(), 2);
}

TEST_F(UniQueryTest, KilledConnectionIsReportedAsLost)
{
    REQUIRE_MARIADB(server);
    Open(server);
    // A session cannot be shown as killed from outside by its own connection, so a second one does
    // it.
    TUniConnection killer;
    testdb::ConfigureConnection(killer, server);
    killer.Connect();
    killer.ExecSQL(QStringLiteral("KILL %1").arg(FConnection.ThreadId()));
    // Ping answers false on a dead session instead of throwing.
    EXPECT_FALSE(FConnection.Ping());
    TUniQuery query(&FConnection);
    query.SetSQL(QStringLiteral("select 1"));
    try {
        query.Open();
        FAIL() << "a killed session answered";
    } catch (const EDatabaseError &e) {
        // Either outcome is accepted, depending on what Ping left behind: the query finds the
        // session gone, or there is no handle to use any more.
        EXPECT_TRUE(e.IsConnectionLost()) << e.ErrorCode() << " " << e.what();
    } catch (const Exception &e) {
        // Ping may have dropped the handle already: then the query says it is not connected.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Not connected"))) << e.what();
    }
    // Whichever way it failed, the connection must now know that it is closed, so that a caller
    // can test this and connect again.
    EXPECT_FALSE(FConnection.Connected());
}

TEST_F(UniQueryTest, ResultNavigationAndFieldLookup)
{
    REQUIRE_MARIADB(server);
    Open(server);
    TUniQuery query(&FConnection);
    // One column name is a capital and one a small letter: FieldNames must keep them as written,
    // while the lookups below use the opposite case and still find them.
    query.SetSQL(QStringLiteral("select 1 as A, 'x' as b union all select 2, 'y' union all select 3, 'z'"));
    query.Open();
    EXPECT_EQ(query.RecordCount(), 3);
    EXPECT_EQ(query.FieldNames(), QStringList({QStringLiteral("A"), QStringLiteral("b")}));
    QStringList seen;
    // Open already stands on the first row, so the loop needs no First().
    for (; !query.Eof(); query.Next()) seen << query.FieldByName(QStringLiteral("a")).AsString() + query.FieldByName(QStringLiteral("B")).AsString();
    EXPECT_EQ(seen, QStringList({QStringLiteral("1x"), QStringLiteral("2y"), QStringLiteral("3z")}));
    // An unknown column throws; it does not pass as a null field.
    EXPECT_THROW(query.FieldByName(QStringLiteral("c")), EDatabaseError);
    // A result with a column but no rows: the record number is 0, and the field can still be read
    // and is null.
    query.SetSQL(QStringLiteral("select 1 from dual where 1 = 0"));
    query.Open();
    EXPECT_TRUE(query.Eof());
    EXPECT_EQ(query.RecNo(), 0);
    EXPECT_TRUE(query.Fields(0).IsNull());
}

}  // namespace
