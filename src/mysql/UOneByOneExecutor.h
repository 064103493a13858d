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

private:
    void CommitPending();
    bool TransactionIsOpen() const;

    int FCommits = 0;
    quint64 FTransactionGeneration = 0;
};
