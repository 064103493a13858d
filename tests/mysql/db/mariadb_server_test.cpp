// The MariaDB server that scripts/test starts answers a real query through Connector/C.
#include <gtest/gtest.h>
#include <mysql.h>

#include "support/TestEnv.h"

TEST(MariaDbServer, AnswersAQueryOverTcp)
{
    REQUIRE_MARIADB(server);
    MYSQL *db = mysql_init(nullptr);
    ASSERT_NE(db, nullptr);
    // The byte arrays need names of their own: constData points into them, and the pointers must
    // stay valid during the connect call.
    const QByteArray host = server.host.toUtf8(), user = server.user.toUtf8(), pw = server.password.toUtf8(),
                     name = server.database.toUtf8();
    ASSERT_TRUE(mysql_real_connect(db, host.constData(), user.constData(), pw.constData(), name.constData(),
                                   static_cast<unsigned>(server.port), nullptr, 0))
        << mysql_error(db);
    ASSERT_EQ(mysql_query(db, "select 6*7"), 0) << mysql_error(db);
    MYSQL_RES *result = mysql_store_result(db);
    ASSERT_NE(result, nullptr);
    MYSQL_ROW row = mysql_fetch_row(result);
    ASSERT_NE(row, nullptr);
    // The client library delivers column values as text, hence the string comparison. The row
    // belongs to the result, so it has to be read before mysql_free_result.
    EXPECT_STREQ(row[0], "42");
    mysql_free_result(result);
    mysql_close(db);
}
