// A connection cut while COMMIT runs, through a relay that cuts it either before the server sees
// the COMMIT or after the server has answered it: on a keyed table the writer reconnects, finds
// which rows are stored, sends the others again and reports no row; without a key it cannot tell,
// and the rows are reported as "may be stored".
#include "CommitCutter.h"
#include "CommitKiller.h"
#include "WriterFixtures.h"
#include "mysql/ULoaderExecutor.h"

#include <QSet>

using namespace writertest;

namespace {

struct LostCommitCase {
    const char *loadType;
    const char *method;  // empty: the writer's own choice
    int rows;
    int cutAt;  // the COMMIT that is cut: the second statement or batch, the third group of 50 rows
    TCommitCutter::TMode mode;
    const char *label;
};

// Append goes through the loader, whose batches hold more rows than a statement.
constexpr int kLoad = TLoaderExecutor::MaxRowsPerLoad(2);

const LostCommitCase kCases[] = {
    {"Append", "", kLoad * 12 / 5, 2, TCommitCutter::cmAfterAnswer, "Append, committed"},
    {"Append", "", kLoad * 12 / 5, 2, TCommitCutter::cmBeforeCommit, "Append, not committed"},
    {"Upsert", "one_by_one", 300, 3, TCommitCutter::cmAfterAnswer, "Upsert row by row, committed"},
    {"Upsert", "one_by_one", 300, 3, TCommitCutter::cmBeforeCommit, "Upsert row by row, not committed"},
    {"Upsert", "", 12000, 2, TCommitCutter::cmAfterAnswer, "Upsert in batches, committed"},
    {"Upsert", "", 12000, 2, TCommitCutter::cmBeforeCommit, "Upsert in batches, not committed"},
    {"Update", "", 12000, 2, TCommitCutter::cmAfterAnswer, "Update in batches, committed"},
    {"Update", "", 12000, 2, TCommitCutter::cmBeforeCommit, "Update in batches, not committed"},
};

}  // namespace

class LostCommitTest : public DestinationTest {
protected:
    // A writer's own connection to the test server through the relay.
    std::unique_ptr<TUniConnection> ThroughCutter(const TCommitCutter &cutter)
    {
        testenv::MariaDbServer server = *Server;
        server.host = QStringLiteral("127.0.0.1");
        server.port = cutter.Port();
        auto connection = std::make_unique<TUniConnection>();
        connection->SetProviderName(QStringLiteral("MySQL"));
        ConfigureConnection(*connection, server);
        connection->Connect();
        return connection;
    }
};

TEST_F(LostCommitTest, KeyedTableCountsStoredRowsAndSendsTheOthersAgain)
{
    for (const LostCommitCase &c : kCases) {
        SCOPED_TRACE(c.label);
        const QString table =
            CreateTable(QStringLiteral("lost"), QStringLiteral("(id int primary key, label varchar(10)) engine=InnoDB"));
        // The rows an Update changes are there, with other labels.
        if (std::string_view(c.loadType) == "Update")
            Exec(QStringLiteral("insert into `%1` select seq, 'old' from seq_1_to_%2").arg(table).arg(c.rows));
        TCommitCutter cutter(Server->port, c.mode, c.cutAt);
        auto connection = ThroughCutter(cutter);
        auto structure = StructOf(table, QString::fromLatin1(c.loadType), QStringLiteral("id"));
        auto writer = MakeWriter<TMethodWriter>(connection.get(), structure.get(), QString::fromLatin1(c.method));
        const TRunResult result = RunRows(*writer, NumberedRows(c.rows));
        EXPECT_TRUE(cutter.HasCut());
        if (!*c.method) {
            EXPECT_NE(writer->GetWriteMethod().toStdString(), "one_by_one");
        }
        EXPECT_EQ(result.Failed, 0) << result.MessageText();
        EXPECT_EQ(result.Converted, c.rows);
        EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1`").arg(table)), QString::number(c.rows));
        EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1` where label = concat('r', id)").arg(table)),
                  QString::number(c.rows));
        // Rows found stored count as stored, whichever way they got there.
        EXPECT_EQ(writer->WriteCounts()->Text(),
                  QStringLiteral("Stored %1, duplicate keys skipped 0, no row matched 0, refused 0").arg(c.rows));
    }
}

// Without a key nothing tells whether the cut COMMIT stored its rows: they are reported, each as
// "may be stored", and the counts line says how many are uncertain.
TEST_F(LostCommitTest, TableWithoutKeyReportsTheUncertainRows)
{
    const QString table = CreateTable(QStringLiteral("nokey"), QStringLiteral("(id int, label varchar(10)) engine=InnoDB"));
    TCommitCutter cutter(Server->port, TCommitCutter::cmAfterAnswer, 3);
    auto connection = ThroughCutter(cutter);
    auto structure = StructOf(table, QStringLiteral("Append"));
    auto writer = MakeWriter(connection.get(), structure.get());
    const int rows = kLoad * 12 / 5;
    const int lastBatch = rows - 2 * kLoad;
    const TRunResult result = RunRows(*writer, NumberedRows(rows));
    ASSERT_TRUE(cutter.HasCut());
    ASSERT_GT(result.Failed, 0);
    EXPECT_EQ(result.Converted + result.Failed, rows);
    for (const QString &message : result.Messages)
        EXPECT_TRUE(message.contains(QStringLiteral("it may be stored"))) << message.toStdString();
    // The cut COMMIT went through: the uncertain rows are stored, and only they are both.
    EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1`").arg(table)), QString::number(rows));
    EXPECT_EQ(result.Failed, lastBatch);  // the last batch's rows
    EXPECT_EQ(writer->WriteCounts()->Text(),
              QStringLiteral("Stored %1, duplicate keys skipped 0, no row matched 0, refused %2, uncertain %2")
                  .arg(rows - lastBatch)
                  .arg(lastBatch));
}

// The writer's session killed again and again by another connection, at COMMIT too, while a
// row-by-row Append fills an empty keyed table: every row is stored once, and no row the run stored
// is counted as a duplicate key, also when a lost COMMIT still runs while the writer looks for its
// rows. Several runs, since where the kills fall differs from run to run.
TEST_F(LostCommitTest, RowByRowAppendKilledAgainAndAgainCountsNoStoredRowAsADuplicate)
{
    constexpr int kRows = 1200;
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        const QString table =
            CreateTable(QStringLiteral("killed"), QStringLiteral("(id int primary key, label varchar(10)) engine=InnoDB"));
        auto structure = StructOf(table, QStringLiteral("Append"), QStringLiteral("id"));
        const TKilledAppend append = AppendWhileKilling(*Server, structure.get(), kRows, 170);
        ExpectEveryRowStoredOnce(append, kRows, Single(QStringLiteral("select count(*) from `%1`").arg(table)));
    }
}
