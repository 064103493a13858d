#pragma once
// Strategy "batch_operate": the rows go as plain INSERTs, 1000 rows bound per execution (fewer when
// the 65,535 parameters of a statement or the server's max_allowed_packet say so), one transaction
// per execution. Unlike "values_array" nothing is skipped: a row whose key is stored already is
// refused like any other value the server refuses, and fails alone, since a refused batch is sent
// again one row at a time.
#include "mysql/UValuesArrayExecutor.h"

class TBatchOperateExecutor : public TValuesArrayExecutor {
public:
    static constexpr int kRowsPerBatch = 1000;

protected:
    // Always an INSERT, whatever the load type, with the fields' value expressions (a date goes
    // through the expression of its format, as on every other path).
    QString InsertSql() const override;
    QString StatementTail() const override { return QString(); }
    int MaxRowsPerStatement() const override { return kRowsPerBatch; }
};
