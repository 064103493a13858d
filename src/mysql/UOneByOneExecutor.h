#pragma once
// Strategy "one_by_one": one prepared statement per row (INSERT, UPDATE by the key, or the upsert),
// inside a transaction committed every BatchSize rows (the dialect's commit count) and at the end.
// A row's own failure is the failure of its Write; rows not yet committed are kept, so that a
// transaction the server rolled back is written once more after reconnecting.
#include "mysql/UBoundRowsExecutor.h"

class TOneByOneExecutor : public TBoundRowsExecutor {
public:
    void Prepare() override;
    void Flush() override;
    void EndRow(int rowIndex) override;

    int Commits() const { return FCommits; }
    // A row that fails while at most this many rows were stored has its date texts logged: the
    // first rows are where a date layout the server does not take shows.
    static constexpr int kDateLogRowLimit = 20;

private:
    void WriteRow();
    // "In TUniDBWriter.Write, All Date: " and the row's date fields with their texts, at error level.
    void LogDateTexts(int slot) const;
    void CommitPending();
    // The transaction of the pending rows is gone: they go once more, one statement each, and
    // the row being written with them; `conflicts` as StoreOneAtATime takes it. Raises the
    // current row's own error.
    void StorePendingWithCurrentRow(int conflicts);
    bool TransactionIsOpen() const;

    int FCommits = 0;
    quint64 FTransactionGeneration = 0;
    std::vector<int> FDateFields;
};
