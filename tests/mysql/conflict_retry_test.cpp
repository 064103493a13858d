// Rows refused for a conflict with another session: a real deadlock between the writer and a
// second connection that locks the same rows in the opposite order is sent again after a pause
// and stores every row; a row that deadlocks on every try is replayed alone and is the only one
// that reaches the bad rows.
#include "WriterFixtures.h"

#include <QThread>
#include <atomic>
#include <thread>

using namespace writertest;

namespace {

struct ConflictCase {
    const char *loadType;  // each goes in multi-row statements
};

const ConflictCase kCases[] = {{"Append"}, {"Upsert"}};
// An update finds every row there and locks the stored keys of its batch in key order too.
const ConflictCase kDeadlockCases[] = {{"Append"}, {"Upsert"}, {"Update"}};

// Rows 1 to 60; ids 10 and 40 are stored already, so both load types lock them as they pass.
QList<QStringList> SixtyRows()
{
    return NumberedRows(60);
}

}  // namespace

class ConflictRetryTest : public DestinationTest {
protected:
    QString KeyedTable()
    {
        const QString table =
            CreateTable(QStringLiteral("conflict"), QStringLiteral("(id int primary key, label varchar(20)) engine=InnoDB"));
        Exec(QStringLiteral("insert into `%1` values (10, 'r10'), (40, 'r40')").arg(table));
        return table;
    }
};

// The other session holds row 40 and a large transaction (so the server picks the writer as the
// one to roll back); once the writer holds row 10 and waits for row 40, it asks for row 10. The
// server breaks the cycle by rolling back the writer, the other session ends, and the writer's
// retry stores everything.
TEST_F(ConflictRetryTest, DeadlockWithAnotherSessionIsRetriedAndStoresEveryRow)
{
    for (const ConflictCase &c : kDeadlockCases) {
        SCOPED_TRACE(c.loadType);
        const QString table = KeyedTable();
        const bool update = std::string_view(c.loadType) == "Update";
        if (update)
            Exec(QStringLiteral("insert ignore into `%1` select seq, 'old' from seq_1_to_60").arg(table));
        const QString side = CreateTable(QStringLiteral("weight"), QStringLiteral("(n int primary key) engine=InnoDB"));
        auto structure = StructOf(table, QString::fromLatin1(c.loadType), QStringLiteral("id"));
        auto writer = MakeWriter(Factory->GetConnection(), structure.get());

        TUniConnection other;
        other.SetProviderName(QStringLiteral("MySQL"));
        ConfigureConnection(other, *Server);
        other.Connect();
        other.StartTransaction();
        other.ExecSQL(QStringLiteral("insert into `%1` select seq from seq_1_to_5000").arg(side));
        testdb::QueryRows(other, QStringLiteral("select * from `%1` where id = 40 for update").arg(table));
        // The writer's wait is found by what it waits for - row 40 of this test's own table, held
        // by the other session - not by the writer's connection: a writer that opened its session
        // anew before reaching row 40 waits just the same under another thread id.
        const QString waitForRow40 =
            QStringLiteral("select count(*) from information_schema.INNODB_LOCK_WAITS w "
                           "join information_schema.INNODB_TRX b on b.trx_id = w.blocking_trx_id "
                           "join information_schema.INNODB_LOCKS l on l.lock_id = w.requested_lock_id "
                           "where b.trx_mysql_thread_id = %1 and l.lock_table = '`%2`.`%3`' and l.lock_data = '40'")
                .arg(other.ThreadId())
                .arg(Server->database, table);

        std::atomic<bool> sawWait{false};
        std::atomic<bool> gotRow10{false};
        std::atomic<bool> writerDone{false};
        QString otherError;
        QStringList sessionsSeen;  // what the server's transactions were doing, when no wait was seen
        // The other session's side runs on its own thread while the writer waits on the main one.
        std::thread closer([&] {
            try {
                TUniConnection watch;
                watch.SetProviderName(QStringLiteral("MySQL"));
                ConfigureConnection(watch, *Server);
                watch.Connect();
                // The server refreshes these tables only once nobody has read them for 100 ms:
                // reads closer together would see the first read's picture for ever.
                for (int i = 0; i < 400 && !sawWait && !writerDone; ++i) {
                    if (testdb::QueryRows(watch, waitForRow40).value(0) != QLatin1String("0"))
                        sawWait = true;
                    else
                        QThread::msleep(150);
                }
                if (!sawWait)
                    sessionsSeen = testdb::QueryRows(
                        watch, QStringLiteral("select trx_mysql_thread_id, trx_state, trx_query from "
                                              "information_schema.INNODB_TRX"));
                // Granted only once the server has rolled the writer back.
                testdb::QueryRows(other, QStringLiteral("select * from `%1` where id = 10 for update").arg(table));
                gotRow10 = true;
            } catch (const std::exception &error) {
                otherError = QString::fromUtf8(error.what());
            }
            try {
                other.Rollback();
            } catch (const std::exception &) {
            }
        });
        const TRunResult result = RunRows(*writer, SixtyRows());
        writerDone = true;
        closer.join();

        EXPECT_TRUE(sawWait) << "the writer never waited for row 40; the transactions then: "
                             << sessionsSeen.join(QStringLiteral("; ")).toStdString() << otherError.toStdString();
        EXPECT_TRUE(gotRow10) << otherError.toStdString();
        EXPECT_EQ(result.Failed, 0) << result.MessageText();
        EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1`").arg(table)), QStringLiteral("60"));
        EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1` where label = concat('r', id)").arg(table)),
                  QStringLiteral("60"));
        // An append skips the two rows stored before.
        EXPECT_EQ(writer->WriteCounts()->Text().toStdString(),
                  std::string_view(c.loadType) == "Append"
                      ? "Stored 58, duplicate keys skipped 2, no row matched 0, refused 0"
                      : "Stored 60, duplicate keys skipped 0, no row matched 0, refused 0");
    }
}

// A trigger answers the row labelled "stuck" with the deadlock error on every try: its group is
// tried again after the pauses, then row by row, and that row alone is refused.
TEST_F(ConflictRetryTest, RowThatDeadlocksOnEveryTryIsTheOnlyBadRow)
{
    for (const ConflictCase &c : kCases) {
        SCOPED_TRACE(c.loadType);
        const QString table = KeyedTable();
        Exec(QStringLiteral("create trigger `%1_stuck` before insert on `%1` for each row "
                            "if new.label = 'stuck' then signal sqlstate '40001' set mysql_errno = 1213, "
                            "message_text = 'Deadlock found when trying to get lock; try restarting transaction'; "
                            "end if")
                 .arg(table));
        auto structure = StructOf(table, QString::fromLatin1(c.loadType), QStringLiteral("id"));
        auto writer = MakeWriter(Factory->GetConnection(), structure.get());
        QList<QStringList> rows = SixtyRows();
        rows[16][1] = QStringLiteral("stuck");
        const TRunResult result = RunRows(*writer, rows);

        EXPECT_EQ(result.FailedPositions, QStringList{QStringLiteral("Row: 17")}) << result.MessageText();
        ASSERT_EQ(result.BadValues.size(), 1);
        EXPECT_EQ(result.BadValues[0], (QStringList{QStringLiteral("17"), QStringLiteral("stuck")}));
        EXPECT_TRUE(result.Messages.value(0).contains(QStringLiteral("Deadlock found"))) << result.MessageText();
        EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1`").arg(table)), QStringLiteral("59"));
        EXPECT_EQ(Single(QStringLiteral("select count(*) from `%1` where id = 17").arg(table)), QStringLiteral("0"));
    }
}
