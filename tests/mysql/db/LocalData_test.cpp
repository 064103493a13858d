// LOAD DATA LOCAL INFILE served from memory: the offered rows arrive, and the server gets no file
// it was not offered - neither a name the client did not offer nor any file on another statement.
#include "mysql/db/TestDatabase.h"
#include "mysql/db/ULoadDataBuffer.h"

#include <gtest/gtest.h>

#include <stdexcept>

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

// Rows made piece by piece while the server reads them arrive whole, whatever the pieces' sizes
// against the client's packets; a piece that cannot be made fails the statement with its message.
TEST_F(LocalDataTest, RowsMadeInPiecesArriveWholeAndAFailedPieceFailsTheLoad)
{
    REQUIRE_MARIADB(server);
    Open(server);
    FConnection.ExecSQL(QStringLiteral("create table t (id int, label varchar(200))"));
    TLoadDataBuffer all;
    for (int id = 1; id <= 3000; ++id) {
        all.AppendInteger(id);
        all.AppendBytes(QByteArray(id % 150, 'a' + id % 26));
        all.EndRow();
    }
    const QString load = QStringLiteral("load data local infile 'rows.tsv' into table t character set utf8mb4 ") +
                         TLoadDataBuffer::FormatClause() + QStringLiteral(" (id, label)");
    const QByteArrayView bytes = all.Data();
    for (const qsizetype pieceBytes : {qsizetype(1), qsizetype(4095), qsizetype(70000), bytes.size()}) {
        SCOPED_TRACE(pieceBytes);
        FConnection.ExecSQL(QStringLiteral("truncate table t"));
        qsizetype at = 0;
        const TUniConnection::TPieceSource pieces = [&]() {
            const QByteArrayView piece = bytes.sliced(at, qMin(pieceBytes, bytes.size() - at));
            at += piece.size();
            return piece;
        };
        unsigned warnings = 99;
        EXPECT_EQ(FConnection.LoadLocalData(load, QStringLiteral("rows.tsv"), pieces, &warnings), 3000);
        EXPECT_EQ(warnings, 0u);
        TUniQuery query(&FConnection);
        query.SetSQL(QStringLiteral("select count(*), sum(id), sum(length(label)) from t"));
        query.Open();
        EXPECT_EQ(query.Fields(0).AsString(), QStringLiteral("3000"));
        EXPECT_EQ(query.Fields(1).AsString(), QStringLiteral("4501500"));
        qint64 labelBytes = 0;
        for (int id = 1; id <= 3000; ++id) labelBytes += id % 150;
        EXPECT_EQ(query.Fields(2).AsString(), QString::number(labelBytes));
    }

    // The rows of the pieces before the failure may have reached the server: a caller loads
    // inside a transaction and takes the load back, as the writers do.
    FConnection.ExecSQL(QStringLiteral("truncate table t"));
    FConnection.StartTransaction();
    int asked = 0;
    const TUniConnection::TPieceSource failing = [&]() -> QByteArrayView {
        if (++asked == 3) throw std::runtime_error("out of memory");
        return bytes.sliced(qsizetype(asked - 1) * 4096, 4096);
    };
    try {
        FConnection.LoadLocalData(load, QStringLiteral("rows.tsv"), failing, nullptr);
        ADD_FAILURE() << "a failed piece must fail the load";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.ServerMessage().contains(QStringLiteral("could not be written out: out of memory")))
            << error.ServerMessage().toStdString();
    }
    if (FConnection.Connected()) FConnection.Rollback();
    else FConnection.Connect();
    EXPECT_EQ(Count(), QStringLiteral("0"));
}

}  // namespace
