// Metadata read by kind and restriction, and the bulk path that stores many rows per statement.
#include "mysql/db/TestDatabase.h"
#include "mysql/db/UUniLoader.h"
#include "mysql/db/UUniMetaData.h"

#include <gtest/gtest.h>

namespace {

class MetaDataLoaderTest : public testdb::TScratchDatabaseTest {
protected:
    // Collects one column of all rows as text. It goes back to the first row itself, so several
    // columns can be read from one open result; without that, the second call would start at the
    // end and return nothing.
    QStringList Column(TUniQuery &query, const QString &name)
    {
        QStringList values;
        for (query.First(); !query.Eof(); query.Next()) values << query.FieldByName(name).AsString();
        return values;
    }
};

// One metadata object serves all the reads. Restrictions stay set from one Open to the next until
// they are replaced or cleared, so the order of the steps matters.
TEST_F(MetaDataLoaderTest, MetadataByKindAndRestriction)
{
    REQUIRE_MARIADB(server);
    Open(server);
    // The three columns differ in what is checked below: "id" is not nullable through its primary
    // key, "code" by declaration, and "amount" may be null.
    FConnection.ExecSQL(QStringLiteral("create table b_t (id int primary key, code varchar(12) not null, "
                                       "amount decimal(10,2) default 0, unique key uq_code (code), key ix_two (amount, code))"));
    // Made after b_t but expected before it, so the list has to be ordered by name and not by
    // creation.
    FConnection.ExecSQL(QStringLiteral("create table a_t (x int)"));
    FConnection.ExecSQL(QStringLiteral("create view v_t as select x from a_t"));

    TUniMetaData meta(&FConnection);
    meta.SetMetaDataKind(QStringLiteral("Tables"));
    meta.SetRestriction(QStringLiteral("TABLE_CATALOG"), FConnection.Database());
    meta.SetRestriction(QStringLiteral("TABLE_SCHEMA"), FScratch->Name());
    meta.SetRestriction(QStringLiteral("TABLE_TYPE"), QStringLiteral("TABLE"));
    meta.Open();
    EXPECT_EQ(Column(meta, QStringLiteral("TABLE_NAME")), QStringList({QStringLiteral("a_t"), QStringLiteral("b_t")}));
    // Only the type changes; the catalog and schema restrictions set above still apply.
    meta.SetRestriction(QStringLiteral("TABLE_TYPE"), QStringLiteral("VIEW"));
    meta.Open();
    EXPECT_EQ(Column(meta, QStringLiteral("TABLE_NAME")), QStringList{QStringLiteral("v_t")});

    meta.ClearRestrictions();  // the schema falls back to the connection's database
    meta.SetMetaDataKind(QStringLiteral("Columns"));
    meta.SetRestriction(QStringLiteral("TABLE_NAME"), QStringLiteral("b_t"));
    meta.Open();
    EXPECT_EQ(Column(meta, QStringLiteral("COLUMN_NAME")),
              QStringList({QStringLiteral("id"), QStringLiteral("code"), QStringLiteral("amount")}));
    EXPECT_EQ(Column(meta, QStringLiteral("DATA_TYPE")),
              QStringList({QStringLiteral("int"), QStringLiteral("varchar"), QStringLiteral("decimal")}));
    // The positions follow the column order just checked: 1 is "code", 2 is "amount".
    EXPECT_EQ(Column(meta, QStringLiteral("DATA_LENGTH"))[1], QStringLiteral("12"));
    EXPECT_EQ(Column(meta, QStringLiteral("DATA_PRECISION"))[2], QStringLiteral("10"));
    EXPECT_EQ(Column(meta, QStringLiteral("DATA_SCALE"))[2], QStringLiteral("2"));
    EXPECT_EQ(Column(meta, QStringLiteral("NULLABLE")),
              QStringList({QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")}));

    // The restriction to b_t is still in force, so no index of another table can appear.
    meta.SetMetaDataKind(QStringLiteral("Indexes"));
    meta.Open();
    // One row for each index, although ix_two covers two columns. PRIMARY between the other two
    // means that the order ignores case; by byte value the capital P would come first.
    EXPECT_EQ(Column(meta, QStringLiteral("INDEX_NAME")),
              QStringList({QStringLiteral("ix_two"), QStringLiteral("PRIMARY"), QStringLiteral("uq_code")}));
    EXPECT_EQ(Column(meta, QStringLiteral("UNIQUE")), QStringList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1")}));

    meta.SetMetaDataKind(QStringLiteral("IndexColumns"));
    meta.SetRestriction(QStringLiteral("INDEX_NAME"), QStringLiteral("ix_two"));
    meta.Open();
    // Key order, not table order: the table declares "code" before "amount", the index has them
    // the other way round.
    EXPECT_EQ(Column(meta, QStringLiteral("COLUMN_NAME")), QStringList({QStringLiteral("amount"), QStringLiteral("code")}));

    // A restriction value is a value, never SQL.
    meta.SetRestriction(QStringLiteral("TABLE_NAME"), QStringLiteral("b_t' or '1'='1"));
    meta.SetRestriction(QStringLiteral("INDEX_NAME"), QString());
    meta.Open();
    // Taken as a value, the whole text is a table name that does not exist. Pasted into the SQL,
    // its quote would end the name and the "or" could let rows through.
    EXPECT_TRUE(meta.Eof());

    meta.SetMetaDataKind(QStringLiteral("Nonsense"));
    // Setting an unknown kind is accepted; it is Open that refuses it.
    EXPECT_THROW(meta.Open(), EDatabaseError);
}

TEST_F(MetaDataLoaderTest, LoaderStoresEveryRowInBatches)
{
    REQUIRE_MARIADB(server);
    Open(server);
    FConnection.ExecSQL(QStringLiteral("create table `load t` (id int primary key, `the text` varchar(40), d date)"));
    TUniLoader loader(&FConnection);
    // The table name is handed over already quoted because it contains a blank. The column names
    // below are given bare, and the loader quotes them itself.
    loader.SetTableName(QStringLiteral("`load t`"));
    loader.SetColumns({QStringLiteral("id"), QStringLiteral("the text"), QStringLiteral("d")});
    loader.SetRowsPerStatement(100);
    // PutRow sends a batch as soon as it is full: 1234 rows at 100 a statement make 12 batches, or
    // 1200 rows loaded, and leave 34 pending.
    for (int i = 1; i <= 1234; ++i)
        loader.PutRow({i, i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("it's row %1").arg(i)), QDate(2020, 1, 1).addDays(i)});
    EXPECT_EQ(loader.LoadedRows(), 1200);
    EXPECT_EQ(loader.PendingRows(), 34);
    // The last, partly filled batch goes out only here; without the call those 34 rows would not
    // reach the table.
    loader.Flush();
    EXPECT_EQ(loader.LoadedRows(), 1234);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from `load t`")), QStringLiteral("1234"));
    // Every seventh text is null: 1234 / 7 gives 176 whole sevens.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from `load t` where `the text` is null")), QStringLiteral("176"));
    EXPECT_EQ(Scalar(QStringLiteral("select `the text` from `load t` where id = 1234")), QStringLiteral("it's row 1234"));
    EXPECT_EQ(Scalar(QStringLiteral("select d from `load t` where id = 1")), QStringLiteral("2020-01-02"));
}

TEST_F(MetaDataLoaderTest, LoaderReportsAFailedBatchAndGoesOn)
{
    REQUIRE_MARIADB(server);
    Open(server);
    FConnection.ExecSQL(QStringLiteral("create table t (id int primary key)"));
    FConnection.ExecSQL(QStringLiteral("insert into t values (3)"));
    TUniLoader loader(&FConnection);
    loader.SetTableName(QStringLiteral("t"));
    loader.SetColumns({QStringLiteral("id")});
    // With two rows a statement, the first PutRow only stores its row and the second sends both.
    loader.SetRowsPerStatement(2);
    loader.PutRow({1});
    try {
        // 3 is already in the table, so the INSERT that carries 1 and 3 fails inside this call.
        loader.PutRow({3});
        FAIL() << "a duplicate key went unnoticed";
    } catch (const EDatabaseError &e) {
        // The message shows the statement with its placeholders, named by row and column from 0,
        // and not the values.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("INSERT INTO t (`id`) VALUES (:r0c0),(:r1c0)\r\n"))) << e.what();
        EXPECT_TRUE(e.ServerMessage().contains(QStringLiteral("Duplicate"))) << e.what();
    }
    // The failed batch is dropped, not kept for another try; otherwise the next flush would meet
    // the same duplicate.
    EXPECT_EQ(loader.PendingRows(), 0);
    loader.PutRow({4});
    loader.Flush();
    // Only 4 counts as loaded. Row 1 was lost along with its batch, and the 3 found below is the
    // one inserted beforehand.
    EXPECT_EQ(loader.LoadedRows(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select group_concat(id order by id) from t")), QStringLiteral("3,4"));
    // Two values for a single column are refused by PutRow itself, before any batch is full.
    EXPECT_THROW(loader.PutRow({1, 2}), EDatabaseError);
}

}  // namespace
