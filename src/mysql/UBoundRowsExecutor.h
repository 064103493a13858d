#pragma once
// The common part of the write strategies that bind values: every value is converted when it is
// set, into a buffer of rows that are kept, with their source texts and positions, until they are
// committed. Rows the server rolled back for a conflict with another session (deadlock, lock-wait
// timeout, a cluster's certification conflict) are sent again after a growing, jittered pause, and
// at last one row at a time in transactions of their own, so only a row that keeps conflicting is
// rejected. Rows lost with the connection are sent once more after reconnecting; rows of a refused
// statement are sent one at a time, so only the rows that fail are handed to the record loop.
#include "frame/base/UBigPages.h"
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
    bool TakesCellValue(int columnIndex) const override;
    void SetCellValue(int rowIndex, int columnIndex, const QString &text, const TCellValue &cell) override;
    void BeforeEndRow() override { FCurrentSlot = -1; }
    void AbandonHeldRows(const QString &message, bool duringEndRow) override;
    int Discard() override;
    // Batches sent with more than one row (for tests and the debug log).
    int MultiRowBatches() const { return FMultiRowBatches; }

    // The errors after which the server has rolled back the open transaction.
    static bool IsRolledBackByServer(const EDatabaseError &error);
    // A conflict with another session that may pass when the rows are sent again a little later:
    // a deadlock (a cluster reports its certification conflicts so too) or a lock-wait timeout.
    static bool IsConflict(const EDatabaseError &error);
    // Times a group refused for a conflict is sent again before its rows go one at a time, and
    // times each of those rows is.
    static constexpr int kConflictRetries = 3;
    // Times rows lost with the connection are sent again on a new one before they are rejected.
    static constexpr int kLostRetries = 2;
    // The pause before retry n (0-based) after a conflict: 50, 200, 800 ms, each drawn between
    // half and one and a half times that, so two sessions that collided do not collide again.
    static int ConflictPauseMs(int retry);
    // A row handed back on a connection lost during COMMIT or during a non-transactional statement.
    static QString MayBeStoredMessage(const QString &message);

protected:
    enum TStatementKind { skInsert, skUpdate, skUpsert };
    enum TRowOutcome : char { roStored, roDuplicateKey, roNoRowMatched };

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
    // Bytes the row in `slot` adds to a statement packet.
    qsizetype RowBytes(int slot) const;
    bool Transactional() const { return Host->IsTransactionalTable(); }

    // Runs `statement` over `count` rows from slot `first`; its markers repeat `markerFields` per row.
    qint64 ExecuteRows(TBulkStatement &statement, const std::vector<int> &markerFields, int first, int count);
    qint64 ExecuteOneRow(int slot);
    // Runs the one-row statement for the row in `slot` and keeps what the server says became of
    // it (stored, a duplicate key skipped, no row matched) until the row is confirmed.
    void ExecuteAndNoteOneRow(int slot);
    // Before a held row is stored: when the run's error limit is passed already, the rows from
    // `slot` to `end` (exclusive) are dropped, neither stored nor rejected, and true is answered.
    bool DropRowsPastLimit(int slot, int end);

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
    // The most rows of the batch after the one being sent (overlapped strategies), whose slots are
    // made before the worker starts.
    virtual int NextBatchRows() const { return BatchSize; }
    // Without transactions a statement's rows cannot be taken back, so each row is a statement of
    // its own and its failure is the failure of its Write.
    void WriteRowAlone(int slot);

    // Stores the rows one statement each inside one transaction, committed at the end (on a
    // transactional table). A row the server refuses is rejected, except the row in `currentSlot`
    // (the one whose Write is running), whose error is returned instead of rejected. `conflicts`:
    // the times these rows were already refused for a conflict (then the first try waits); after
    // kConflictRetries the rows go one at a time, each in a transaction of its own.
    QString StoreOneAtATime(int first, int count, int currentSlot = -1, int conflicts = 0);
    // Stores each row in a transaction of its own, sent again after a pause when it conflicts, so
    // that only rows that keep conflicting (or that the server refuses) are rejected; the error of
    // `currentSlot` is returned instead.
    QString StoreRowByRow(int first, int count, int currentSlot = -1);
    // Commits the open transaction for the rows [first, first + count); rows the server did not
    // keep are sent again or rejected.
    void CommitRows(int first, int count);
    // Pauses before retry `retry` after a conflict.
    void PauseAfterConflict(int retry);
    // The connection was lost while COMMIT ran for the rows [first, first + count), so the server
    // may have stored them or not. When a key of the table covers the written fields (or for an
    // Update, which is the same when sent twice) the writer reconnects: an Append reads back the
    // keys of the rows and counts those found as stored, and the rest are sent again, which the
    // key makes safe. Otherwise they are rejected as "may be stored" and counted as uncertain.
    // Returns the error of `currentSlot` instead of rejecting it.
    QString SettleLostCommit(int first, int count, const EDatabaseError &error, int currentSlot = -1);
    // Rejects the rows of the range in order, up to the error limit; the rest are dropped.
    void RejectRows(int first, int count, const QString &message);
    // RejectRows, except that the row in `currentSlot` is not handed on: its message is returned
    // (empty when it was dropped or refused before), for its Write to raise.
    QString RejectRange(int first, int count, int currentSlot, const QString &message);
    void RollbackQuietly();
    // The rows in slots [first, first + count) that were not rejected are stored: each is added
    // to the writer's counts by what its statement said of it.
    void Confirm(int first, int count);
    // A committed batch of `rows` rows, `stored` of them stored and the rest skipped duplicates
    // (an insert) or rows whose key matched nothing (an update).
    void ConfirmBatch(int first, int rows, qint64 stored);
    void CountSlot(int slot);
    // The source texts of the row in `slot`, as the bad-rows file gets them.
    QStringList RowTexts(int slot) const;

    TStatementKind FKind = skInsert;
    int FFieldCount = 0;
    // The slots' storage is reserved whole for a run and lies in huge pages once it is big: its
    // first use touches megabytes (two batches of thousands of rows), which in small pages cost
    // more page faults than anything else on the main thread; one huge page is cheaper than the
    // small ones from about 32 KB touched.
    template <class T>
    using TSlots = std::vector<T, TBigPageAllocator<T>>;
    TSlots<TBoundValue> FCells;  // capacity x fields
    TSlots<QString> FTexts;      // capacity x fields: the source texts for the bad-rows file
    // capacity x fields: where each source text is kept; most are read back from the bound value
    // and never copied, since only a failing row needs them.
    TSlots<TFieldValueConverter::TSourceText> FSourceTexts;
    TSlots<TRowPosition> FPositions;
    std::vector<char> FRejected;
    std::vector<char> FHeld;  // appended, neither confirmed nor rejected yet
    std::vector<char> FOutcome;  // TRowOutcome of each row executed and not yet confirmed
    int FCurrentSlot = -1;    // the slot of the row whose EndRow runs, once appended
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

    // How often a batch was already sent again.
    struct TRetries {
        int Conflicts = 0;
        int Losses = 0;
    };
    // Sends the batch in slots [first, first + rows) and waits for it.
    void SendBatchNow(int first, int rows, TRetries retries);
    void FinishBatch(int first, int rows, TBatchOutcome outcome, TRetries retries);
    void CommitBatch(int first, int rows, qint64 stored, TRetries retries);
    // A batch the server did not keep: sent again (after a pause for a conflict, on a new
    // connection when it was lost), its rows one at a time when retries are used up or when the
    // server refused it.
    void RetryBatch(int first, int rows, const EDatabaseError &error, TRetries retries);
    // Stores one row in a transaction of its own; the error that made it fail, else empty.
    QString StoreRowAlone(int slot);
    // Converts a value of the row being filled into its slot, keeping its text where the value
    // can not give it back.
    template <class TConvert>
    void StoreValue(int columnIndex, const QString &text, TConvert convert);
    // Makes the slots up to and including `slot` (and perhaps a few more) usable. Only the main
    // thread calls it; the storage never changes while a batch is on the worker thread.
    void MakeSlotsUpTo(int slot)
    {
        if (slot >= SlotsReady())
            GrowSlots(slot);
    }
    void GrowSlots(int slot);
    // The slots made so far, from the first.
    int SlotsReady() const { return int(FHeld.size()); }
    void Reject(int slot, const QString &message);
    TRejectedRow RejectedRowOf(int slot, const QString &message, bool unconfirmed) const;
    // Finds the key of the table that the written fields cover, for SettleLostCommit.
    void FindCoveringKey();
    // The row's key is stored in the table, or is held by a transaction that then commits it.
    bool KeyIsStored(int slot);
    // Counts as stored the rows of the range whose keys a lost COMMIT stored.
    void ConfirmStoredKeys(int first, int count);
    // On a cluster node (wsrep_on), the session's reads wait until the node has applied what the
    // cluster committed before them; returns the session's wsrep_sync_wait before, else -1.
    int WaitForClusterOnReads();

    TFieldValueConverter FConverter;
    int FCapacity = 0;
    int FBatchCapacity = 0;
    bool FOverlapped = false;
    int FBatchBase = 0;  // first slot of the batch being filled
    int FPending = 0;
    std::optional<TBatchInFlight> FInFlight;
    qsizetype FPendingBytes = 0;
    std::vector<const TBoundValue *> FBindList;
    bool FKeyCovered = false;
    std::vector<int> FKeyFields;  // the fields of the covering key
    std::unique_ptr<TBulkStatement> FKeyProbe;
    int FSettleDepth = 0;
};
