// A run that stops while the writer has a batch on its worker thread: ended as usual (the loop
// stopped by a cancel), ended by the error limit passed inside that batch, abandoned without its
// end (the loop left by an error, the writer destroyed), also after its connection was killed, or
// ended by a failure of the end itself. Nothing hangs, the table holds exactly the rows counted as
// stored, the rows given up are counted and named as not stored, and no transaction is left open
// on the connection, whose locks would hold every later statement on those rows.
#include "WriterFixtures.h"
#include "frame/LoopFixtures.h"

#include <QThread>

using namespace writertest;

namespace {

enum class TStop {
    Ended,             // the loop stops early and ends the writer
    ErrorLimit,        // two rows of the batch in flight are refused, one more than allowed
    Abandoned,         // the writer is destroyed without its end
    KilledAbandoned,   // the connection is killed, then the writer destroyed without its end
    EndFails,          // the writer's end fails before it has sent every row it holds
};

struct StopCase {
    const char *method;
    const char *loadType;
    TStop stop;
};

const StopCase kCases[] = {
    {"values_array", "Append", TStop::Ended},      {"values_array", "Append", TStop::Abandoned},
    {"values_array", "Append", TStop::KilledAbandoned}, {"values_array", "Append", TStop::ErrorLimit},
    {"loader", "Append", TStop::Ended},            {"loader", "Append", TStop::Abandoned},
    {"loader", "Append", TStop::KilledAbandoned},  {"loader", "Append", TStop::ErrorLimit},
    {"batch_upsert", "Upsert", TStop::Ended},      {"batch_upsert", "Upsert", TStop::Abandoned},
    {"batch_upsert", "Upsert", TStop::ErrorLimit},
    {"batch_update", "Update", TStop::Ended},      {"batch_update", "Update", TStop::Abandoned},
    {"batch_update", "Update", TStop::KilledAbandoned}, {"batch_update", "Update", TStop::ErrorLimit},
    {"values_array", "Append", TStop::EndFails},   {"loader", "Append", TStop::EndFails},
    {"batch_upsert", "Upsert", TStop::EndFails},   {"batch_update", "Update", TStop::EndFails},
};

std::string CaseName(const StopCase &c)
{
    static const char *const kStops[] = {"ended", "error limit", "abandoned", "killed and abandoned", "end fails"};
    return std::string(c.method) + ", " + kStops[int(c.stop)];
}

// The record loop's side of a run with an error limit: rows refused past it are dropped.
struct TLimitedRun : TRunResult {
    int Limit = -1;  // none
    int Dropped = 0;
    bool ErrorLimitPassed() const override { return Limit >= 0 && Failed > Limit; }
    void RowsDropped(int count, const TRowPosition *) override { Dropped += count; }
};

// The rows refused by the table's check in the error-limit case, as offsets into the second batch.
constexpr int kFirstRefused = 100;
constexpr int kSecondRefused = 200;

}  // namespace

class WriterStopTest : public DestinationTest {
protected:
    void SetUp() override
    {
        DestinationTest::SetUp();
        if (Admin)
            // A transaction left open would hold the table's drop for a day: fail soon instead.
            Exec(QStringLiteral("set session lock_wait_timeout = 10"));
    }

    // Rows of the writer's connection in an open transaction, as the server sees them. The server
    // serves this table from a cache it refreshes at most every 100 ms, for every session: a read
    // by another test just before may still show a transaction that has ended, so a count above 0
    // is asked again for a while before it stands.
    QString OpenTransactions(unsigned long session)
    {
        const QString query = QStringLiteral("select count(*) from information_schema.innodb_trx where trx_mysql_thread_id = %1").arg(session);
        QString count = Single(query);
        for (int attempt = 0; attempt < 50 && count != QStringLiteral("0"); ++attempt) {
            QThread::msleep(100);
            count = Single(query);
        }
        return count;
    }
};

TEST_F(WriterStopTest, BatchInFlightWhenTheRunStops)
{
    for (const StopCase &c : kCases) {
        SCOPED_TRACE(CaseName(c));
        const QString table = CreateTable(QStringLiteral("stop"),
                                          QStringLiteral("(id int primary key, label varchar(10), check (label <> 'bad')) engine=InnoDB"));
        const bool update = std::string_view(c.loadType) == "Update";
        auto structure = StructOf(table, QString::fromLatin1(c.loadType), QStringLiteral("id"));
        TUniConnection *connection = Factory->GetConnection();
        auto writer = MakeWriter<TEndFailingWriter>(connection, structure.get(), QString::fromLatin1(c.method));
        TLimitedRun result;
        const bool limited = c.stop == TStop::ErrorLimit;
        result.Limit = limited ? 1 : -1;
        writer->SetRejectedRowSink(&result);
        writer->BeforeWork();
        ASSERT_NE(writer->GetExecutor(), nullptr);
        ASSERT_EQ(writer->GetWriteMethod(), QString::fromLatin1(c.method));
        // Two batches and a few rows: the second batch is on the worker thread when the loop
        // stops, the first one committed. The loader's batches start short.
        const bool loader = std::string_view(c.method) == "loader";
        const int fullBatch = writer->GetExecutor()->BatchSize;
        const int batch = loader ? FirstSpanningBatch(fullBatch) : fullBatch;
        const int secondBatch = loader ? NextSpanningBatch(batch, fullBatch) : fullBatch;
        ASSERT_GT(batch, c.stop == TStop::EndFails ? 10 : kSecondRefused);
        QList<QStringList> rows = NumberedRows(batch + secondBatch + 10);
        if (limited) {
            rows[batch + kFirstRefused - 1][1] = QStringLiteral("bad");
            rows[batch + kSecondRefused - 1][1] = QStringLiteral("bad");
        }
        if (update)
            Exec(QStringLiteral("insert into `%1` select seq, 'old' from seq_1_to_%2").arg(table).arg(rows.size()));
        for (int r = 0; r < rows.size(); ++r) {
            writer->SetRowPosition(QStringLiteral("Row: %1").arg(r + 1));
            writer->BeginRecord();
            for (int col = 0; col < rows[r].size(); ++col)
                writer->SetValue(col, rows[r][col]);
            writer->Write();
        }
        const unsigned long session = connection->ThreadId();
        if (c.stop == TStop::KilledAbandoned)
            Exec(QStringLiteral("kill connection %1").arg(session));
        qint64 stored = -1;
        loopfixtures::TLogCapture log;
        const auto notStoredLines = [&](qint64 rowCount, int firstRow) {
            return log.Lines.filter(QStringLiteral("%1 rows, from Row: %2 to Row: %3, were not stored: the item ended")
                                        .arg(rowCount)
                                        .arg(firstRow)
                                        .arg(rows.size()))
                .size();
        };
        if (c.stop == TStop::EndFails) {
            // Every row held is counted: stored before the failure, or not stored, never lost.
            writer->Fail = true;
            EXPECT_THROW(writer->AfterWork(), Exception);
            const TWriteCounts &counts = *writer->WriteCounts();
            stored = counts.Stored;
            EXPECT_GT(counts.NotStored, 0);
            EXPECT_EQ(counts.Stored + counts.NotStored, rows.size());
            EXPECT_EQ(result.Dropped, counts.NotStored);
            EXPECT_EQ(notStoredLines(counts.NotStored, int(stored) + 1), 1) << log.Lines.join(u'\n').toStdString();
            EXPECT_TRUE(counts.Text().endsWith(QStringLiteral(", not stored because the item ended %1").arg(counts.NotStored)));
        } else if (c.stop == TStop::Ended) {
            writer->AfterWork();
            stored = writer->WriteCounts()->Stored;
            EXPECT_EQ(stored, rows.size()) << result.MessageText();
        } else if (limited) {
            // The batch goes row by row: the rows before the second refusal are stored, the
            // rest of the batch and the rows held after it are dropped.
            writer->AfterWork();
            stored = writer->WriteCounts()->Stored;
            EXPECT_EQ(stored, batch + kSecondRefused - 2);
            EXPECT_EQ(result.FailedPositions,
                      QStringList({QStringLiteral("Row: %1").arg(batch + kFirstRefused),
                                   QStringLiteral("Row: %1").arg(batch + kSecondRefused)}));
            EXPECT_EQ(result.Dropped, rows.size() - batch - kSecondRefused);
        } else {
            // Only a committed batch is counted; the one in flight is taken back, and its rows and
            // the rows held after it are named as not stored.
            stored = writer->WriteCounts()->Stored;
            EXPECT_EQ(stored, batch);
        }
        writer.reset();
        if (c.stop == TStop::Abandoned || c.stop == TStop::KilledAbandoned) {
            EXPECT_EQ(notStoredLines(rows.size() - batch, batch + 1), 1) << log.Lines.join(u'\n').toStdString();
        }
        EXPECT_EQ(result.Failed, limited ? 2 : 0) << result.MessageText();
        EXPECT_FALSE(connection->InTransaction());
        if (connection->Connected()) {
            EXPECT_EQ(OpenTransactions(session), QStringLiteral("0"));
        }
        const QString where = update ? QStringLiteral(" where label <> 'old'") : QString();
        EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1`%2").arg(table, where)), QString::number(stored));
        // The next run on the same connection starts afresh.
        if (!connection->Connected())
            connection->Connect();
    }
}
