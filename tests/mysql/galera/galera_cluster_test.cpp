// The table writer against a three-node Galera cluster on 127.0.0.1 that scripts/test starts for
// the "galera" label: Upserts through two nodes at once collide in certification and are sent
// again, and must leave the same table as one server loading the same rows; a node killed during
// an Append must lose and double no row; a node cut off from the other two (it loses the quorum
// and answers 1047) is waited for like a lost server. Every check waits for the nodes it uses to
// be Synced.
#include "../CommitKiller.h"
#include "../WriterFixtures.h"
#include "mysql/UUniDBWriter.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <csignal>
#include <thread>

using namespace writertest;

namespace {

struct GaleraNode {
    int port = 0;
    qint64 pid = 0;
};

std::vector<GaleraNode> GaleraNodes()
{
    const QStringList ports = qEnvironmentVariable("RONDELO_TEST_GALERA_PORTS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList pids = qEnvironmentVariable("RONDELO_TEST_GALERA_PIDS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    std::vector<GaleraNode> nodes;
    for (int i = 0; i < ports.size(); ++i)
        nodes.push_back({ports[i].toInt(), pids.value(i).toLongLong()});
    return nodes;
}

// The rows id|label|amount for ids from `first` to `last`; every load of an id gives it the
// same values, so the order in which loads meet does not change the table.
QList<QStringList> AmountRows(int first, int last)
{
    QList<QStringList> rows;
    for (int id = first; id <= last; ++id)
        rows << QStringList{QString::number(id), QStringLiteral("r%1").arg(id), QString::number(id * 7 % 1000)};
    return rows;
}

const QString kChecksum = QStringLiteral("select count(*), sum(crc32(concat_ws('|', id, label, amount))) from `%1`");

}  // namespace

class GaleraClusterTest : public DestinationTest {
protected:
    void SetUp() override
    {
        DestinationTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        Nodes = GaleraNodes();
        if (Nodes.size() != 3) {
            if (testenv::underCi())
                FAIL() << "the Galera cluster is not configured (run the tests with scripts/test -L galera)";
            GTEST_SKIP() << "the Galera cluster is not configured (run the tests with scripts/test -L galera)";
        }
    }

    void TearDown() override
    {
        for (const QString &table : ClusterTables) {
            try {
                Node(0)->ExecSQL(QStringLiteral("drop table if exists `%1`").arg(table));
            } catch (const std::exception &) {
            }
        }
        DestinationTest::TearDown();
    }

    std::unique_ptr<TUniConnection> Node(int index)
    {
        testenv::MariaDbServer server = *Server;
        server.host = QStringLiteral("127.0.0.1");
        server.port = Nodes[size_t(index)].port;
        auto connection = std::make_unique<TUniConnection>();
        connection->SetProviderName(QStringLiteral("MySQL"));
        ConfigureConnection(*connection, server);
        connection->Connect();
        // Reads on a node see every write the cluster has committed before them.
        connection->ExecSQL(QStringLiteral("set session wsrep_sync_wait = 1"));
        return connection;
    }

    // Waits (without a time limit of its own: ctest's ends a hung run) until the node is Synced.
    void WaitSynced(int index)
    {
        for (;;) {
            try {
                auto connection = Node(index);
                if (testdb::QueryRows(*connection, QStringLiteral("show status like 'wsrep_local_state_comment'"))
                        .value(0)
                        .endsWith(QLatin1String("|Synced")))
                    return;
            } catch (const std::exception &) {
            }
            QThread::msleep(200);
        }
    }

    // The same table on the test server (the reference, and the source of the writer's table
    // structure) and on the cluster.
    QString CreateBothTables(const QString &stem, const QString &definition)
    {
        const QString table = CreateTable(stem, definition);
        Node(0)->ExecSQL(QStringLiteral("create table `%1` %2").arg(table, definition));
        ClusterTables << table;
        return table;
    }

    std::vector<GaleraNode> Nodes;
    QStringList ClusterTables;
};

TEST_F(GaleraClusterTest, ConcurrentUpsertsThroughTwoNodesLeaveTheTableOfOneServerLoad)
{
    WaitSynced(0);
    WaitSynced(1);
    const QString table = CreateBothTables(
        QStringLiteral("galera_upsert"), QStringLiteral("(id int primary key, label varchar(20), amount int) engine=InnoDB"));
    const QString seed = QStringLiteral("insert into `%1` select seq, 'old', 0 from seq_1_to_5000_step_10").arg(table);
    Exec(seed);
    Node(0)->ExecSQL(seed);
    // Both go over the same keys in the same order at the same time, so their groups collide.
    const QList<QStringList> first = AmountRows(1, 4000);
    const QList<QStringList> second = AmountRows(1, 5000);

    auto structureA = StructOf(table, QStringLiteral("Upsert"), QStringLiteral("id"));
    auto structureB = StructOf(table, QStringLiteral("Upsert"), QStringLiteral("id"));
    auto nodeA = Node(0);
    auto nodeB = Node(1);
    auto writerA = MakeWriter(nodeA.get(), structureA.get());
    auto writerB = MakeWriter(nodeB.get(), structureB.get());
    TRunResult resultA;
    TRunResult resultB;
    std::thread other([&] { resultB = RunRows(*writerB, second); });
    resultA = RunRows(*writerA, first);
    other.join();

    auto reference = StructOf(table, QStringLiteral("Upsert"), QStringLiteral("id"));
    auto single = MakeWriter(Factory->GetConnection(), reference.get());
    RunRows(*single, first);
    RunRows(*single, second);

    EXPECT_EQ(resultA.Converted + resultA.Failed, resultA.Read);
    EXPECT_EQ(resultB.Converted + resultB.Failed, resultB.Read);
    const QStringList expected = Rows(kChecksum.arg(table));
    EXPECT_EQ(expected.value(0).section(QLatin1Char('|'), 0, 0), QStringLiteral("5000"));
    for (int node = 0; node < 2; ++node) {
        SCOPED_TRACE(node);
        EXPECT_EQ(testdb::QueryRows(*Node(node), kChecksum.arg(table)), expected)
            << resultA.MessageText() << resultB.MessageText();
    }
}

// The writer goes through the first node while the third is killed: the cluster goes on with two
// nodes, and every row is stored exactly once or reported.
TEST_F(GaleraClusterTest, NodeKilledDuringAnAppendLosesAndDoublesNoRow)
{
    for (int node = 0; node < 3; ++node)
        WaitSynced(node);
    // Without a key on the written values a row sent twice would show as a double.
    const QString table = CreateBothTables(
        QStringLiteral("galera_kill"),
        QStringLiteral("(n int not null, label varchar(20), rid int auto_increment primary key) engine=InnoDB"));
    auto structure = StructOf(table, QStringLiteral("Append"));
    auto connection = Node(0);
    auto writer = MakeWriter(connection.get(), structure.get());
    writer->SetSourceColumnCount(2);
    constexpr int kRows = 40000;
    const GaleraNode victim = Nodes[2];
    const TRunResult result = RunRows(*writer, NumberedRows(kRows), [&](int r) {
        if (r != kRows / 3)
            return;
        ::kill(pid_t(victim.pid), SIGKILL);
        // Gone once its port answers no more.
        for (;;) {
            try {
                testenv::MariaDbServer server = *Server;
                server.port = victim.port;
                TUniConnection probe;
                probe.SetProviderName(QStringLiteral("MySQL"));
                ConfigureConnection(probe, server);
                probe.SetConnectTimeout(2);
                probe.Connect();
            } catch (const std::exception &) {
                return;
            }
            QThread::msleep(100);
        }
    });

    EXPECT_EQ(result.Converted + result.Failed, kRows);
    auto reader = Node(1);
    const QStringList counts =
        testdb::QueryRows(*reader, QStringLiteral("select count(*), count(distinct n) from `%1`").arg(table));
    EXPECT_EQ(counts, QStringList{QStringLiteral("%1|%1").arg(result.Converted)}) << result.MessageText();
    for (const QStringList &bad : result.BadValues)
        EXPECT_EQ(testdb::QueryRows(*reader, QStringLiteral("select count(*) from `%1` where n = %2")
                                                 .arg(table, bad.value(0))),
                  QStringList{QStringLiteral("0")})
            << "row stored and reported: " << bad.value(0).toStdString();
}

namespace {

// Cuts a node off from the group (Galera's gmcast.isolate), so it leaves the primary component and
// refuses statements with 1047, and lets it rejoin when asked or at the latest when it goes.
class TNodeIsolation {
public:
    explicit TNodeIsolation(std::unique_ptr<TUniConnection> node) : FNode(std::move(node)) {}
    ~TNodeIsolation()
    {
        try {
            Rejoin();
        } catch (const std::exception &) {
        }
    }

    void Isolate()
    {
        FNode->ExecSQL(QStringLiteral("set global wsrep_provider_options = 'gmcast.isolate=1'"));
        FIsolated = true;
        // Out of the primary component once it says it is not ready.
        while (testdb::QueryRows(*FNode, QStringLiteral("show status like 'wsrep_ready'")).value(0) != QLatin1String("wsrep_ready|OFF"))
            QThread::msleep(100);
    }

    void Rejoin()
    {
        if (!FIsolated)
            return;
        FIsolated = false;
        FNode->ExecSQL(QStringLiteral("set global wsrep_provider_options = 'gmcast.isolate=0'"));
    }

private:
    std::unique_ptr<TUniConnection> FNode;
    bool FIsolated = false;
};

}  // namespace

// The writer goes through the first node, which is cut off from the other two a third of the way
// in: it answers "1047 WSREP has not yet prepared node for application use" to every statement.
// The writer waits for it as for a lost server: a node back within the reconnect budget stores
// every row once; a node that stays out ends the run with one message naming the node and the
// 1047, and the rows it did not confirm are handed back, none of them stored.
TEST_F(GaleraClusterTest, NodeWithoutQuorumIsWaitedForWithinTheReconnectBudget)
{
    struct Case {
        const char *name;
        int rejoinAfterMs;  // -1: not before the run ends
    };
    const Case cases[] = {{"rejoins after 5 s", 5000}, {"stays out", -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int node = 0; node < 2; ++node)
            WaitSynced(node);
        const QString table = CreateBothTables(QStringLiteral("galera_quorum"),
                                               QStringLiteral("(id int primary key, label varchar(20)) engine=InnoDB"));
        auto structure = StructOf(table, QStringLiteral("Append"));
        auto connection = Node(0);
        auto writer = MakeWriter(connection.get(), structure.get());
        constexpr int kRows = 30000;
        TNodeIsolation isolation(Node(0));
        std::thread rejoin;
        QElapsedTimer isolated;
        const TRunResult result = RunRows(*writer, NumberedRows(kRows), [&](int r) {
            if (r != kRows / 3)
                return;
            isolation.Isolate();
            isolated.start();
            if (c.rejoinAfterMs >= 0)
                rejoin = std::thread([&, after = c.rejoinAfterMs] {
                    QThread::msleep(ulong(after));
                    isolation.Rejoin();
                });
        });
        if (rejoin.joinable())
            rejoin.join();
        const qint64 waited = isolated.elapsed();
        isolation.Rejoin();
        WaitSynced(0);
        auto reader = Node(1);
        const QString stored = testdb::QueryRows(*reader, QStringLiteral("select count(*) from `%1`").arg(table)).value(0);
        EXPECT_EQ(result.Converted + result.Failed, kRows);
        EXPECT_EQ(stored, QString::number(result.Converted)) << result.MessageText();
        if (c.rejoinAfterMs >= 0) {
            EXPECT_EQ(result.Failed, 0) << result.MessageText();
            continue;
        }
        EXPECT_GE(waited, TUniDBWriter::kReconnectBudgetMs);
        EXPECT_LT(waited, TUniDBWriter::kReconnectBudgetMs + 30000);
        ASSERT_FALSE(result.Messages.isEmpty());
        const QString gone = QStringLiteral("The cluster node 127.0.0.1:%1 did not become ready again within %2 s; it answered "
                                            "error 1047: WSREP has not yet prepared node for application use")
                                 .arg(Nodes[0].port)
                                 .arg(TUniDBWriter::kReconnectBudgetMs / 1000);
        EXPECT_TRUE(result.Messages.contains(gone)) << result.MessageText().substr(0, 4000);
        // Rows read before the node went are among the unconfirmed ones, none of them stored.
        EXPECT_GT(result.Failed, kRows - kRows / 3);
        for (const QStringList &bad : result.BadValues)
            if (bad.value(0).toInt() <= kRows / 3) {
                EXPECT_EQ(testdb::QueryRows(*reader, QStringLiteral("select count(*) from `%1` where id = %2").arg(table, bad.value(0))),
                          QStringList{QStringLiteral("0")})
                    << "row stored and reported: " << bad.value(0).toStdString();
            }
    }
}

// The writer's session on the first node killed again and again by another connection, at COMMIT
// too, while a row-by-row Append fills an empty keyed table: every row is stored once on the
// cluster, and no row the run stored is counted as a duplicate key, in every run.
TEST_F(GaleraClusterTest, RowByRowAppendKilledAgainAndAgainCountsNoStoredRowAsADuplicate)
{
    constexpr int kRows = 1200;
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        WaitSynced(0);
        WaitSynced(1);
        const QString table = CreateBothTables(QStringLiteral("galera_killed"),
                                               QStringLiteral("(id int primary key, label varchar(10)) engine=InnoDB"));
        auto structure = StructOf(table, QStringLiteral("Append"), QStringLiteral("id"));
        testenv::MariaDbServer node = *Server;
        node.host = QStringLiteral("127.0.0.1");
        node.port = Nodes[0].port;
        const TKilledAppend append = AppendWhileKilling(node, structure.get(), kRows, 170);
        const QString stored = testdb::QueryRows(*Node(1), QStringLiteral("select count(*) from `%1`").arg(table)).value(0);
        ExpectEveryRowStoredOnce(append, kRows, stored);
    }
}
