#pragma once
// Strategy "simple_upsert": every row is an UPDATE by the key with the values as SQL literals,
// and an INSERT of the same values when the UPDATE found no row with that key, committed as one
// transaction of its own (on a transactional table), so a row's failure is the failure of its
// Write and touches no other row; a row the server rolled back with a lost session goes once more.
// A row whose stored values equal the new ones is found by the UPDATE (it matches, though it
// changes nothing) and is not inserted a second time.
#include "mysql/UDBWriteExecutor.h"

class TSimpleUpsertExecutor : public TDBWriteExecutor {
public:
    void Prepare() override;
    void Flush() override {}
    void EndRow(int rowIndex) override;
    void SetValue(int rowIndex, int columnIndex, const QString &value) override;

    // Rows stored by the INSERT after their UPDATE found nothing.
    int Inserts() const { return FInserts; }

private:
    void StartRow();
    static void RollbackQuietly(TUniConnection *connection);

    QString FUpdateTemplate;
    QString FInsertTemplate;
    QString FCurrentUpdate;
    QString FCurrentInsert;
    int FLastColumn = -1;
    int FInserts = 0;
};
