#pragma once
// A relay on 127.0.0.1 in front of a MariaDB server (or a cluster node) that ends the client's
// session again and again at COMMIT, from a connection of its own, as a user's KILL would:
// - the first COMMIT of every `every` reaches the server, and its session is killed at once,
//   before the client hears the answer: the COMMIT may have stored its rows or not;
// - the one halfway between is held: the client's side is cut at once, and the COMMIT reaches the
//   server `holdMs` later, as a COMMIT still running would, so that a client that reconnects
//   meanwhile finds the rows neither stored nor free.
// A COMMIT sent again after a cut is counted like any other, so two cuts never follow each other.
// The test may kill the client's session between its statements too (Kill).
#include "MysqlRelay.h"
#include "WriterFixtures.h"

#include <mutex>

namespace writertest {

class TCommitKiller : public TMysqlRelay {
public:
    TCommitKiller(const testenv::MariaDbServer &server, int every = 4, int holdMs = 500)
        : TMysqlRelay(server.port), FEvery(every), FHoldMs(holdMs)
    {
        FKiller.SetProviderName(QStringLiteral("MySQL"));
        ConfigureConnection(FKiller, server);
        FKiller.Connect();
    }
    ~TCommitKiller() override { Stop(); }

    // Ends the server session; a session gone already is no failure.
    void Kill(unsigned long threadId)
    {
        const std::lock_guard<std::mutex> lock(FKillerMutex);
        try {
            FKiller.ExecSQL(QStringLiteral("kill connection %1").arg(threadId));
        } catch (const std::exception &) {
        }
    }

    // A client connection through the relay.
    std::unique_ptr<TUniConnection> Connect(const testenv::MariaDbServer &server)
    {
        testenv::MariaDbServer relayed = server;
        relayed.host = QStringLiteral("127.0.0.1");
        relayed.port = Port();
        auto connection = std::make_unique<TUniConnection>();
        connection->SetProviderName(QStringLiteral("MySQL"));
        ConfigureConnection(*connection, relayed);
        connection->Connect();
        return connection;
    }

    int KilledCommits() const { return FKilled; }
    int HeldCommits() const { return FHeld; }

protected:
    TVerdict OnClientPacket(const QByteArray &packet) override
    {
        if (!IsCommit(packet))
            return vPass;
        const int place = FCommits++ % FEvery;
        if (place == 0) {
            ++FKilled;
            return vPassHideAnswer;
        }
        if (place == FEvery / 2) {
            ++FHeld;
            return vHold;
        }
        return vPass;
    }

    void AnswerHidden(unsigned long threadId) override { Kill(threadId); }
    int HoldMs() const override { return FHoldMs; }

private:
    int FEvery;
    int FHoldMs;
    std::atomic<int> FCommits{0};
    std::atomic<int> FKilled{0};
    std::atomic<int> FHeld{0};
    std::mutex FKillerMutex;
    TUniConnection FKiller;
};

// A row-by-row Append of `rows` numbered rows into the empty table of `structure`, keyed on id, on
// `server` through a TCommitKiller, which also kills the writer's session before every
// `killEvery`-th row.
struct TKilledAppend {
    TRunResult Result;
    QString Counts;  // the writer's Stored line
    int KilledCommits = 0;
    int HeldCommits = 0;
    int KilledBetweenRows = 0;
};

inline TKilledAppend AppendWhileKilling(const testenv::MariaDbServer &server, TTableStruct *structure, int rows,
                                        int killEvery)
{
    TCommitKiller killer(server);
    auto connection = killer.Connect(server);
    auto writer = MakeWriter<TMethodWriter>(connection.get(), structure, QStringLiteral("one_by_one"));
    TKilledAppend run;
    run.Result = RunRows(*writer, NumberedRows(rows), [&](int r) {
        if (r == 0 || r % killEvery != 0)
            return;
        killer.Kill(connection->ThreadId());
        ++run.KilledBetweenRows;
    });
    run.Counts = writer->WriteCounts()->Text();
    run.KilledCommits = killer.KilledCommits();
    run.HeldCommits = killer.HeldCommits();
    return run;
}

// What every such run shows, wherever the kills fell: each row stored once and counted as stored,
// none as a duplicate key. `stored` is what the table holds afterwards (select count(*)).
inline void ExpectEveryRowStoredOnce(const TKilledAppend &run, int rows, const QString &stored)
{
    // The run met every kind of kill.
    EXPECT_GT(run.KilledCommits, 0);
    EXPECT_GT(run.HeldCommits, 0);
    EXPECT_GT(run.KilledBetweenRows, 0);
    EXPECT_EQ(run.Result.Failed, 0) << run.Result.MessageText();
    EXPECT_EQ(stored.toStdString(), std::to_string(rows));
    EXPECT_EQ(run.Counts.toStdString(),
              QStringLiteral("Stored %1, duplicate keys skipped 0, no row matched 0, refused 0").arg(stored).toStdString());
}

}  // namespace writertest
