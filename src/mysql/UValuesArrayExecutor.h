#pragma once
// Strategy "values_array": the rows of "Append" and "Replace" go in multi-row INSERT statements
// with bound values, each as many rows as the 65,535 parameters of a statement and the server's
// max_allowed_packet allow, one transaction per statement. A row whose key is already stored is
// skipped by the server (the key column is set onto itself), a value the server refuses fails
// its row: the refused statement's rows are sent again one at a time, so every other row is
// stored. While the server stores one statement the next one's rows are converted. On a table
// without transactions every row is a statement of its own. A strategy whose batches go to the
// server otherwise may hold more rows in one batch; its INSERT then goes as several statements
// in the batch's one transaction, and a refused one still rolls the whole batch back.
#include "mysql/UBoundRowsExecutor.h"

#include <atomic>

class TValuesArrayExecutor : public TBoundRowsExecutor {
public:
    ~TValuesArrayExecutor() override;

    void Prepare() override;
    void Flush() override;
    void EndRow(int rowIndex) override;

    int RowsPerStatement() const { return FRowsPerStatement; }
    // The most rows one batch holds (RowsPerStatement, unless batches span statements).
    int RowsPerBatch() const { return FRowsPerBatch; }
    int MultiRowStatements() const { return MultiRowBatches(); }

    static constexpr int kMaxParametersPerStatement = 65535;
    // Beyond this many rows a statement gains little and a refused one costs a long replay.
    static constexpr int kMaxRowsPerStatement = 5000;
    // The most bytes of bound values one batch that spans statements holds: two such batches and
    // one copy of the rows in another form are in memory at once.
    static constexpr qsizetype kMaxBytesPerBatch = 16 * 1024 * 1024;
    // The first batch that spans statements holds this many rows and each next one twice the
    // rows of the one before, up to RowsPerBatch: the server idles until the first batch is read
    // and converted, and a short one gets it working sooner.
    static constexpr int kFirstSpanningBatchRows = 2000;

protected:
    // The one-row INSERT whose rows the statement repeats.
    virtual QString InsertSql() const;
    // What follows the rows of the INSERT: the duplicate-key clause.
    virtual QString StatementTail() const;
    // The most rows one statement carries before the placeholder limit is applied.
    virtual int MaxRowsPerStatement() const { return kMaxRowsPerStatement; }
    // The statement that stores one row alone, for the rows of a refused batch.
    virtual QString OneRowSql(const QString &insert, const QString &tail) const { return insert + tail; }
    // The head the batch statement starts with, from the checked head of InsertSql: the table
    // the rows go to may be another one.
    virtual QString BatchHead(const QString &head) const { return head; }
    // Called for each row appended to the batch of a transactional table: true when the row must
    // start the next batch instead.
    virtual bool StartsNextBatch(int) { return false; }
    // The most rows of a batch whose statement carries `rowsPerStatement`, asked once by Prepare:
    // more when the batch may go otherwise than as that statement.
    virtual int MaxRowsPerBatch(int rowsPerStatement) const { return rowsPerStatement; }
    // Whether the batch being filled may go past one statement's rows and bytes, up to
    // RowsPerBatch and kMaxBytesPerBatch. Asked on the main thread for every row.
    virtual bool BatchSpansStatements() const { return false; }
    // Runs the batch as one statement, or as several of at most RowsPerStatement rows and the
    // server's statement limit each when it holds more.
    qint64 ExecuteBatch(int first, int rows) override;
    int NextBatchRows() const override;
    // The fields of one row's markers, in marker order, and that row's "(...)" with "?" markers.
    const std::vector<int> &RowFields() const { return FRowFields; }
    const QString &RowMarkers() const { return FRowMarkers; }

private:
    TBulkStatement &StatementFor(int rows);

    QString FHead;          // the INSERT up to and including "values "
    QString FRowMarkers;    // one row's "(...)" with "?" markers
    QString FTail;
    std::vector<int> FRowFields;
    // Lowered on the main thread while a batch on the worker thread may read it.
    std::atomic<int> FRowsPerStatement = 1;
    // The writer's statement limit as the main thread last read it: a batch on the worker thread
    // must not call the writer, which may be going away while the batch is waited for.
    std::atomic<qsizetype> FStatementBytes = 0;
    int FRowsPerBatch = 1;
    int FRampRows = 1;  // the most rows of the next batch that spans statements
    std::unique_ptr<TBulkStatement> FFullStatement;
    std::unique_ptr<TBulkStatement> FShortStatement;
};

// " ON DUPLICATE KEY UPDATE `a`=`a`" for the first field: a row whose key is stored already
// changes nothing and raises no error, while every other refusal stays an error.
QString DuplicateKeySkipClause(const TSqlCreator &creator);
