#pragma once
// "Update" and "Upsert" in batches, with the results of one statement per row: the same rows
// changed and inserted, the same counts, and a batch the server refuses rolled back and sent one
// row at a time, so every failing row fails alone with its own message.
//
// "batch_upsert": one multi-row INSERT ... ON DUPLICATE KEY UPDATE per batch. The server takes
// its rows one after the other exactly as it takes one such statement per row, so a key repeated
// inside a batch is inserted by its first row and updated by the next.
//
// "batch_update": the rows of a batch go into a temporary table whose columns are those of the
// table, then one UPDATE joins it to the table on the update key; the rows whose key matched
// nothing are read back from the same join. Used only where that is provably the same as one
// UPDATE per row (CanBatch), and a key repeated inside a batch starts the next batch. Where the
// key is an integer column and the table's only unique key, and no column takes automatic
// numbers, a cheaper way gives the same: the stored keys of the batch are read and locked, and
// only the rows whose key is stored go in one multi-row INSERT ... ON DUPLICATE KEY UPDATE, whose
// every row can then only update its own row.
//
// Where a load that replaces rows of the same key leaves exactly what that statement leaves (see
// ReplaceLeavesWhatUpsertLeaves), the rows of "batch_upsert" and the matched rows of the stored
// keys' way go to the server as such a load from memory, which costs the server about half the
// work; a load with any warning is taken back and its rows go as the statement, as the "loader"
// strategy does for "Append".
#include "mysql/ULoaderExecutor.h"

#include <unordered_set>

class TBatchUpsertExecutor : public TLoaderExecutor {
public:
    void Prepare() override;

    // The multi-row statement stores what the statements of single rows store, unless an
    // auto-increment column is not written: the server hands out its values per statement, so
    // the values of inserted rows could differ. Raises what the server's dictionary raises.
    static bool CanBatch(TSqlCreator &creator, TUniConnection *connection);

protected:
    QString InsertSql() const override;
    QString StatementTail() const override;
    QString OneRowSql(const QString &insert, const QString &tail) const override;
    qint64 ExecuteBatch(int first, int rows) override;
    bool WantsLoads() const override { return FReplaceable; }
    bool LoadReplaces() const override { return true; }
    bool LoadsWholeBatches() const override { return false; }
    // Its dates keep their expression: the straight way was weighed for "Append" and "Replace" only.
    bool MayLoadDatesStraight() const override { return false; }

private:
    bool FReplaceable = false;
};

class TBatchUpdateExecutor : public TLoaderExecutor {
public:
    void Prepare() override;

    // The join changes exactly what one UPDATE per row changes when: the key column is an integer
    // or a varchar (a value that fits it unchanged compares as the statement's parameter does,
    // a value that does not is refused by the temporary table and its batch goes row by row), no
    // written column but the key belongs to a unique key (the order rows are changed in cannot
    // then matter), no written column is a timestamp (copied through the session's time zone),
    // and the table has no triggers (which would see the rows in another order).
    static bool CanBatch(TSqlCreator &creator, const QList<QStringList> &uniqueKeys, TUniConnection *connection);

    // The temporary table the rows of a batch go to, in the table's schema.
    static constexpr const char *kBatchTable = "rondelo_update_rows";
    // Its column numbering the rows of a batch from 1, in the order they were inserted.
    static constexpr const char *kRowColumn = "rondelo_row";

protected:
    QString InsertSql() const override;
    QString StatementTail() const override { return QString(); }
    QString OneRowSql(const QString &insert, const QString &tail) const override;
    QString BatchHead(const QString &head) const override;
    bool StartsNextBatch(int slot) override;
    qint64 ExecuteBatch(int first, int rows) override;
    // The stored keys' way loads into the table, replacing rows; the batch table's way fills
    // the batch table by a load, whose rows are numbered as the INSERT numbers them.
    bool WantsLoads() const override { return !FThroughStoredKeys || FReplaceable; }
    bool LoadReplaces() const override { return FThroughStoredKeys; }
    QString LoadTable() const override;
    bool LoadsWholeBatches() const override { return false; }
    // The batch table is not the table whose column types the loader reads.
    bool MayLoadDatesStraight() const override { return false; }

private:
    // The bound key of the row in `slot` can be compared in the temporary table as it would be
    // as the statement's parameter (an integer key bound as a whole number, a text key as text).
    bool KeyComparesExactly(int slot) const;
    // The statements of the two ways; the stored keys' way when `insertAttemptIsHarmless` and
    // the table's keys allow it.
    void PrepareStoredKeys(bool insertAttemptIsHarmless);
    void PrepareBatchTable();
    void CreateBatchTable();
    void FillBatchTable(int first, int rows);
    // The way through the stored keys (see above); returns the rows whose key matched.
    qint64 UpdateStoredKeys(int first, int rows);
    // Reads and locks the stored keys among those of the batch's rows, and notes which rows
    // match one (FMatchedSlots) and which match none.
    void MatchStoredKeys(int first, int rows);
    void ReadStoredKeys(int first, int rows);
    bool IsStoredKey(const TBoundValue &key) const;
    static __int128 WholeValue(const TBoundValue &key);
    const TBoundValue &KeyAt(int slot) const { return FCells[size_t(slot) * size_t(FFieldCount) + size_t(FKeyField)]; }
    TBulkStatement &UpsertStatementFor(int rows);

    int FKeyField = -1;
    bool FIntegerKey = false;
    bool FUniqueKey = false;  // the key alone is a unique key of the table
    bool FBatchable = true;
    bool FThroughStoredKeys = false;
    bool FReplaceable = false;
    QString FStoredKeysHead;   // the SELECT of stored keys up to its list of keys
    QString FStoredRangeHead;  // the same up to the lower end of a range of keys
    // The stored keys of the batch: those from 0 up, and the negative ones by their bits.
    std::unordered_set<quint64> FStoredNonNegative;
    std::unordered_set<quint64> FStoredNegative;
    QString FUpsertHead;
    QString FUpsertTail;
    std::unique_ptr<TBulkStatement> FUpsertStatement;
    std::vector<int> FMatchedSlots;
    std::vector<const TBoundValue *> FUpsertBinds;
    QString FBatchTableName;
    QString FCreateSql;
    QString FUpdateSql;
    QString FUnmatchedSql;
    std::unordered_set<size_t> FBatchKeys;  // hashes of the keys of the batch being filled
};
