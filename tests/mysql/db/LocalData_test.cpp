// LOAD DATA LOCAL INFILE served from memory: the offered rows arrive, and the server gets no file
// it was not offered - neither a name the client did not offer nor any file on another statement.
#include "mysql/db/TestDatabase.h"
#include "mysql/db/ULoadDataBuffer.h"

#include <gtest/gtest.h>

namespace {

class LocalDataTest : public testdb::TScratchDatabaseTest {
protected:
    QString Count()
    {
        TUniQuery query(&FConnection);
        query.SetSQL(QStringLiteral("select count(*) from t"));
        query.Open();
        return query.Fields(0).AsString();
    }
};

TEST_F(LocalDataTest, OfferedRowsArriveAndNothingElseIsServed)
{
    REQUIRE_MARIADB(server);
    Open(server);
    FConnection.ExecSQL(QStringLiteral("create table t (id int, label varchar(20))"));
    TLoadDataBuffer rows;
    rows.AppendInteger(1);
    rows.AppendBytes("one\ttab");
    rows.EndRow();
    rows.AppendInteger(2);
    rows.AppendNull();
    rows.EndRow();
    const QString load = QStringLiteral("load data local infile 'rows.tsv' into table t character set utf8mb4 ") +
                         TLoadDataBuffer::FormatClause() + QStringLiteral(" (id, label)");
    unsigned warnings = 99;
    EXPECT_EQ(FConnection.LoadLocalData(load, QStringLiteral("rows.tsv"), rows.Data(), &warnings), 2);
    EXPECT_EQ(warnings, 0u);
    TUniQuery query(&FConnection);
    query.SetSQL(QStringLiteral("select concat(id, ':', ifnull(label, 'NULL')) from t order by id"));
    query.Open();
    QStringList stored;
    for (; !query.Eof(); query.Next()) stored << query.Fields(0).AsString();
    EXPECT_EQ(stored, (QStringList{QStringLiteral("1:one\ttab"), QStringLiteral("2:NULL")}));

    // A statement naming another file than the one offered, or any file outside LoadLocalData.
    const QString other = QStringLiteral("load data local infile '/etc/hostname' into table t (label)");
    EXPECT_THROW(FConnection.LoadLocalData(other, QStringLiteral("rows.tsv"), rows.Data(), nullptr), EDatabaseError);
    if (!FConnection.Connected()) FConnection.Connect();
    EXPECT_THROW(FConnection.ExecSQL(other), EDatabaseError);
    if (!FConnection.Connected()) FConnection.Connect();
    EXPECT_EQ(Count(), QStringLiteral("2"));
}

}  // namespace
