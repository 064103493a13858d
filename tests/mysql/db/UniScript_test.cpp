// Scripts run statement by statement and stop at the first failure; the statements before it
// stay done.
#include "mysql/db/TestDatabase.h"
#include "mysql/db/UUniScript.h"

#include <gtest/gtest.h>

namespace {

using UniScriptTest = testdb::TScratchDatabaseTest;

// No error handler is set here, so Execute raises at the third statement. The exception carries
// the text of that statement, and the table is read afterwards to see what had already been done.
TEST_F(UniScriptTest, StopsAtTheFirstFailingStatement)
{
    REQUIRE_MARIADB(server);
    Open(server);
    TUniScript script(&FConnection);
    // The first insert holds a semicolon inside its quoted value. Splitting there would send a
    // broken statement, and the error would name that piece instead of the insert into no_such.
    script.SetSQL(QStringLiteral("create table a (x varchar(20));\n"
                                 "insert into a values ('one; still one');\n"
                                 "insert into no_such values (1);\n"
                                 "insert into a values ('never');"));
    try {
        script.Execute();
        // FAIL returns from the test, so the check of the table below is not reached when Execute
        // does not raise.
        FAIL() << "the failing statement was not reported";
    } catch (const EDatabaseError &e) {
        // The reported text has neither the closing semicolon nor the line break that stood before
        // the statement.
        EXPECT_EQ(e.Statement(), QStringLiteral("insert into no_such values (1)"));
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("insert into no_such values (1)\r\n"))) << e.what();
    }
    // Had the fourth statement run too, group_concat would give "one; still one,never".
    EXPECT_EQ(Scalar(QStringLiteral("select group_concat(x) from a")), QStringLiteral("one; still one"));
}

TEST_F(UniScriptTest, ErrorHandlerDecidesHowToGoOn)
{
    REQUIRE_MARIADB(server);
    Open(server);
    FConnection.ExecSQL(QStringLiteral("create table a (x int)"));
    const QString text = QStringLiteral("insert into a values (1); bad statement; insert into a values (2)");
    // The expected outcome for each answer of the handler: whether Execute raises, how many
    // statements it counts as succeeded, and how many rows are left in the table.
    struct Case {
        TErrorAction action;
        bool raises;
        int succeeded;
        int rowsAfter;
    };
    int rows = 0;
    // Continue skips the bad statement and runs the second insert, giving 2 and 2. Abort stops
    // quietly after the first insert, giving 1 and 1. Fail stops at the same place but raises.
    for (const Case c : {Case{eaContinue, false, 2, 2}, Case{eaAbort, false, 1, 1}, Case{eaFail, true, 1, 1}}) {
        // The table is made once before the loop, so rows of the previous action would be counted
        // again without this.
        FConnection.ExecSQL(QStringLiteral("delete from a"));
        TUniScript script(&FConnection);
        script.SetSQL(text);
        QStringList failed;
        // The answer goes back through the reference parameter. The lambda also captures by
        // reference, and both c and failed live in the same pass of the loop as the script.
        script.SetOnError([&](const EDatabaseError &, const TScriptStatement &statement, TErrorAction &action) {
            failed << statement.Text;
            action = c.action;
        });
        int succeeded = -1;
        if (c.raises) {
            EXPECT_THROW(script.Execute(), EDatabaseError);
        } else {
            succeeded = script.Execute();
            EXPECT_EQ(succeeded, c.succeeded);
        }
        // The handler is called once per pass, for the bad statement alone, whatever it answers.
        EXPECT_EQ(failed, QStringList{QStringLiteral("bad statement")});
        rows = Scalar(QStringLiteral("select count(*) from a")).toInt();
        EXPECT_EQ(rows, c.rowsAfter) << int(c.action);
    }
}

TEST_F(UniScriptTest, ReportsEachStatementAndKeepsTheLastRows)
{
    REQUIRE_MARIADB(server);
    Open(server);
    // Declared before the script, which is given its address, so it is destroyed after the script.
    TUniQuery result(&FConnection);
    TUniScript script(&FConnection);
    script.SetDataSet(&result);
    QList<qint64> affected;
    QList<bool> rows;
    script.SetAfterExecute([&](const TScriptStatement &, qint64 count, bool hasRows) {
        affected << count;
        rows << hasRows;
    });
    // The semicolon inside the comment must not split the select, so the text makes three
    // statements. The quoted colon and ampersand are data and must reach the table as written.
    script.SetSQL(QStringLiteral("create table a (x int, t varchar(5)); insert into a values (1, ':a'), (2, '&b');\n"
                                 "-- a comment; with a delimiter\nselect x, t from a order by x"));
    EXPECT_EQ(script.Execute(), 3);
    // The insert reports its 2 rows. The select reports 0 although it returns two rows; hasRows is
    // what marks it as a query.
    EXPECT_EQ(affected, (QList<qint64>{0, 2, 0}));
    EXPECT_EQ(rows, (QList<bool>{false, false, true}));
    ASSERT_EQ(result.RecordCount(), 2);
    // After Execute the data set stands on its first row, so one step leads to the row with x = 2.
    result.Next();
    EXPECT_EQ(result.Fields(1).AsString(), QStringLiteral("&b"));
}

TEST_F(UniScriptTest, RunsProcedureBodiesBetweenDelimiterLines)
{
    REQUIRE_MARIADB(server);
    Open(server);
    TUniScript script(&FConnection);
    // With the delimiter switched to //, the semicolons inside the body stay part of the create
    // procedure statement. The two DELIMITER lines are not counted: create table, create
    // procedure, call and select make 4.
    script.SetSQL(QStringLiteral("create table a (x int);\n"
                                 "DELIMITER //\n"
                                 "create procedure fill() begin insert into a values (1); insert into a values (2); end//\n"
                                 "DELIMITER ;\n"
                                 "call fill();\n"
                                 "select count(*) from a;"));
    EXPECT_EQ(script.Execute(), 4);
    // No data set was assigned, so the rows are read from the one the script supplies itself.
    EXPECT_EQ(script.DataSet()->Fields(0).AsString(), QStringLiteral("2"));
}

// The result data set holds the rows of the last statement that returned some: statements without
// rows after it leave them, a later query replaces them, and a script without any query leaves the
// data set closed.
TEST_F(UniScriptTest, TheLastStatementThatReturnedRowsKeepsItsRows)
{
    REQUIRE_MARIADB(server);
    Open(server);
    FConnection.ExecSQL(QStringLiteral("create table a (x int primary key)"));
    struct TCase {
        const char *Script;
        QStringList Rows;  // empty: no rows at all
    };
    // The cases share table a and depend on their order. The second reads 1 and 2, then changes
    // them to 11 and 12 and deletes 11, while its result still shows 1 and 2. The third replaces
    // the remaining 12 with 5.
    const TCase cases[] = {
        {"select 1; select 2;", {QStringLiteral("2")}},
        {"insert into a values (1), (2); select x from a order by x; update a set x = x + 10; delete from a where x = 11",
         {QStringLiteral("1"), QStringLiteral("2")}},
        {"delete from a; insert into a values (5)", {}},
    };
    // One data set serves all three scripts, so the last case also shows that rows of an earlier
    // script do not linger.
    TUniQuery result(&FConnection);
    for (const TCase &c : cases) {
        TUniScript script(&FConnection);
        script.SetDataSet(&result);
        script.SetSQL(QLatin1String(c.Script));
        script.Execute();
        QStringList rows;
        // A closed data set is not touched, which leaves rows empty as the last case expects.
        if (result.Active() && result.FieldCount() > 0)
            for (result.First(); !result.Eof(); result.Next()) rows << result.Fields(0).AsString();
        EXPECT_EQ(rows, c.Rows) << c.Script;
    }
    EXPECT_EQ(Scalar(QStringLiteral("select group_concat(x) from a")), QStringLiteral("5"));
}

}  // namespace
