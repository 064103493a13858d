#include "mysql/UValuesArrayExecutor.h"

#include "frame/UTableStruct.h"
#include "frame/base/UException.h"
#include "mysql/UDBHelper.h"
#include "mysql/USqlCreator.h"
#include "mysql/db/UDatabaseError.h"
#include "mysql/db/UUniConnection.h"

QString DuplicateKeySkipClause(const TSqlCreator &creator)
{
    const QString first = creator.DBHelper().QuoteName(creator.TableStruct()->FieldNames.value(0));
    return QStringLiteral(" ON DUPLICATE KEY UPDATE ") + first + QLatin1Char('=') + first;
}

TValuesArrayExecutor::~TValuesArrayExecutor() = default;

QString TValuesArrayExecutor::StatementTail() const
{
    return DuplicateKeySkipClause(*SqlCreator);
}

QString TValuesArrayExecutor::InsertSql() const
{
    return SqlCreator->GetWriteSql();
}

void TValuesArrayExecutor::Prepare()
{
    const QString insert = InsertSql();
    FTail = StatementTail();
    // The INSERT is the builder's own text: its head is rebuilt here and must match exactly, so
    // the word values inside a quoted table or column name can never split the statement.
    const QString head = QStringLiteral("insert into ") + SqlCreator->GetQualifiedTableName() + QStringLiteral(" (") +
                         SqlCreator->DBHelper().GetQuotedNameList(FieldNames) + QStringLiteral(") \r\n  values ");
    if (!insert.startsWith(head))
        throw Exception(QStringLiteral("TValuesArrayExecutor.Prepare: unexpected INSERT text:\r\n") + insert);
    FHead = BatchHead(head);
    const QString oneRow = OneRowSql(insert, FTail);
    PrepareRows(1, oneRow);  // sized again below, once the markers per row are known
    FRowMarkers = MarkersOf(insert.mid(head.size()).trimmed(), FRowFields);
    const int perRow = qMax<int>(1, int(FRowFields.size()));
    FRowsPerStatement = qBound(1, kMaxParametersPerStatement / perRow, MaxRowsPerStatement());
    FRowsPerBatch = qMax(RowsPerStatement(), MaxRowsPerBatch(RowsPerStatement()));
    FRampRows = qMin(FRowsPerBatch, kFirstSpanningBatchRows);
    BatchSize = FRowsPerBatch;
    FStatementBytes = Host->MaxStatementBytes();
    PrepareRows(FRowsPerBatch, oneRow, true);
    FKind = skInsert;
    FFullStatement.reset();
    FShortStatement.reset();
    FMultiRowBatches = 0;
    RollbackQuietly();
}

TBulkStatement &TValuesArrayExecutor::StatementFor(int rows)
{
    std::unique_ptr<TBulkStatement> &slot = rows == RowsPerStatement() ? FFullStatement : FShortStatement;
    if (!slot || slot->ParamCount() != rows * int(FRowFields.size())) {
        QString text;
        text.reserve(FHead.size() + (FRowMarkers.size() + 1) * rows + FTail.size());
        text += FHead;
        for (int i = 0; i < rows; ++i) {
            if (i > 0)
                text += QLatin1Char(',');
            text += FRowMarkers;
        }
        text += FTail;
        const QString display = FHead + QStringLiteral("(...) x %1 rows").arg(rows) + FTail;
        slot = std::make_unique<TBulkStatement>(Connection(), text, display, rows * int(FRowFields.size()));
    }
    return *slot;
}

void TValuesArrayExecutor::EndRow(int)
{
    const int slot = AppendRow();
    if (!Transactional()) {
        WriteRowAlone(slot);
        return;
    }
    if (StartsNextBatch(slot) && PendingCount() > 1)
        SendPendingBeforeLastRow();
    const qsizetype statementLimit = Host->MaxStatementBytes();
    // Relaxed: a batch's worker starts after this store, and a later one only repeats the value
    // unless the limit was lowered, which that batch may see or not.
    FStatementBytes.store(statementLimit, std::memory_order_relaxed);
    // (The row's bytes are summed last: a batch that spans statements is past the statement limit
    // for most of its rows, and past the rows of a statement for most of those.)
    if (PendingCount() > 1 && PendingBytes() > statementLimit && PendingCount() - 1 < FRowsPerStatement &&
        PendingBytes() - RowBytes(PendingFirst() + PendingCount() - 1) <= statementLimit) {
        // The row takes the rows before it past the server's packet limit: later statements carry
        // as many rows as fitted, so the same prepared statement serves them instead of one
        // prepared for every new row count.
        FRowsPerStatement = PendingCount() - 1;
    }
    const bool spans = BatchSpansStatements();
    const qsizetype limit = spans ? kMaxBytesPerBatch : statementLimit;
    BatchSize = NextBatchRows();
    // The rows before the row that would take the batch past its limit go now.
    if (PendingCount() > 1 && PendingBytes() > limit)
        SendPendingBeforeLastRow();
    if (PendingCount() >= BatchSize || PendingBytes() >= limit) {
        if (spans)
            FRampRows = qMin(FRowsPerBatch, 2 * FRampRows);
        SendPendingBatch();
    }
}

int TValuesArrayExecutor::NextBatchRows() const
{
    return BatchSpansStatements() ? FRampRows : RowsPerStatement();
}

// A batch EndRow cut to one statement goes as that statement. A bigger one goes as statements as
// full as the rows per statement and the server's limit allow, each cut where EndRow would have cut
// a batch of its own.
qint64 TValuesArrayExecutor::ExecuteBatch(int first, int rows)
{
    const qsizetype limit = FStatementBytes;
    const int perStatement = FRowsPerStatement;
    const int end = first + rows;
    qint64 stored = 0;
    for (int from = first; from < end;) {
        int count = 0;
        qsizetype bytes = 0;
        while (from + count < end && count < perStatement) {
            const qsizetype rowBytes = RowBytes(from + count);
            if (count > 0 && bytes + rowBytes > limit)
                break;
            bytes += rowBytes;
            ++count;
        }
        stored += ExecuteRows(StatementFor(count), FRowFields, from, count);
        from += count;
    }
    return stored;
}

void TValuesArrayExecutor::Flush()
{
    SendPendingBatch();
    FinishBatchInFlight();
}
