#pragma once
// The common part of the write strategies that bind values: every value is converted when it is
// set, into a buffer of rows that are kept, with their source texts and positions, until they are
// committed. Rows the server rolled back (lost connection, deadlock, lock-wait timeout) are sent
// once more after reconnecting; rows of a refused statement are sent one at a time, so only the
// rows that fail are handed to the record loop as rejected.
#include "mysql/UBoundValue.h"
#include "mysql/UBulkStatement.h"
#include "mysql/UDBWriteExecutor.h"
#include "mysql/UFieldValueConverter.h"
#include "mysql/db/UDatabaseError.h"

#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <vector>


class TBoundRowsExecutor : public TDBWriteExecutor {
public:
    ~TBoundRowsExecutor() override;
    void SetValue(int rowIndex, int columnIndex, const QString &value) override;
    // Batches sent with more than one row (for tests and the debug log).
    int MultiRowBatches() const { return FMultiRowBatches; }

    // The errors after which the server has rolled back the open transaction.
    static bool IsRolledBackByServer(const EDatabaseError &error);
    // A row handed back on a connection lost during COMMIT or during a non-transactional statement.
    static QString MayBeStoredMessage(const QString &message);

protected:
    enum TStatementKind { skInsert, skUpdate, skUpsert };

    // Conversion, a buffer of `capacity` rows and the one-row statement `oneRowSql` (":name"
    // parameters of the SQL text builder). With `overlapped`, a batch runs on the server while the
    // next one is converted: the buffer holds two batches, and the batch sent last is finished
    // (committed, or its failed rows sent one at a time) before the next one goes.
    void PrepareRows(int capacity, const QString &oneRowSql, bool overlapped = false);
    // Marker fields of a statement text: ":name" becomes "?", each name one of the fields.
    QString MarkersOf(const QString &namedSql, std::vector<int> &markerFields) const;

    // The row being set becomes a pending row; returns its slot.
    int AppendRow();
    void ClearPending();
    int PendingCount() const { return FPending; }
    // The slot of the first pending row.
    int PendingFirst() const { return FBatchBase; }
    // Sends every pending row but the last one appended, which then starts the next batch.
    void SendPendingBeforeLastRow();
    qsizetype PendingBytes() const { return FPendingBytes; }
    bool Transactional() const { return Host->IsTransactionalTable(); }

    // Runs `statement` over `count` rows from slot `first`; its markers repeat `markerFields` per row.
    qint64 ExecuteRows(TBulkStatement &statement, const std::vector<int> &markerFields, int first, int count);
    qint64 ExecuteOneRow(int slot);
    // Counts what the one-row statement's result says of a row that went in.
    void CountOneRowResult(qint64 affected);

    // Sends the pending rows as one batch in a transaction of its own and empties the buffer. A
    // batch the server rolled back is sent once more after reconnecting; a batch it refuses (or
    // that ExecuteBatch does not accept) is rolled back and its rows go one at a time, so only the
    // rows that fail are rejected.
    void SendPendingBatch();
    // Finishes the batch still running on the server (overlapped strategies); the end of a run or
    // of an item calls it after SendPendingBatch.
    void FinishBatchInFlight();
    // Runs the batch of the rows in slots [first, first + rows) inside the open transaction: the
    // rows stored (duplicate keys skipped by the statement count as not stored), or -1 when the
    // batch must not be committed and its rows go one at a time instead (the default, for
    // strategies that do not batch). An overlapped strategy runs it on a worker thread, which
    // alone uses the connection until the batch is finished.
    virtual qint64 ExecuteBatch(int, int) { return -1; }
    // Without transactions a statement's rows cannot be taken back, so each row is a statement of
    // its own and its failure is the failure of its Write.
    void WriteRowAlone(int slot);

    // Stores the rows one statement each inside one transaction, committed at the end (on a
    // transactional table). A row the server refuses is rejected, except the row in `currentSlot`
    // (the one whose Write is running), whose error is returned instead of rejected.
    QString StoreOneAtATime(int first, int count, int currentSlot = -1);
    // Commits the open transaction for the rows [first, first + count): false when they were not
    // stored, in which case they have been rejected or sent again.
    void CommitRows(int first, int count);
    void RejectRows(int first, int count, const QString &message);
    void RollbackQuietly();

    TStatementKind FKind = skInsert;
    int FFieldCount = 0;
    std::vector<TBoundValue> FCells;  // capacity x fields
    std::vector<QString> FTexts;      // capacity x fields: the source texts for the bad-rows file
    std::vector<QString> FPositions;
    std::vector<char> FRejected;
    std::unique_ptr<TBulkStatement> FOneRow;
    std::vector<int> FOneRowFields;
    int FMultiRowBatches = 0;

private:
    struct TBatchOutcome {
        qint64 Stored = 0;
        std::optional<EDatabaseError> Error;  // the server's refusal or a lost connection
        std::exception_ptr Failure;           // anything else, raised again on the main thread
    };
    struct TBatchInFlight {
        int First = 0;
        int Rows = 0;
        std::future<TBatchOutcome> Outcome;
    };

    // Sends the batch in slots [first, first + rows) and waits for it; `attempt` 1 when the
    // server already rolled it back once.
    void SendBatchNow(int first, int rows, int attempt);
    void FinishBatch(int first, int rows, TBatchOutcome outcome, int attempt);
    void CommitBatch(int first, int rows, qint64 stored);
    QStringList RowTexts(int slot) const;
    qsizetype RowBytes(int slot) const;
    void Reject(int slot, const QString &message);

    TFieldValueConverter FConverter;
    int FCapacity = 0;
    int FBatchCapacity = 0;
    bool FOverlapped = false;
    int FBatchBase = 0;  // first slot of the batch being filled
    int FPending = 0;
    std::optional<TBatchInFlight> FInFlight;
    qsizetype FPendingBytes = 0;
    std::vector<const TBoundValue *> FBindList;
};
