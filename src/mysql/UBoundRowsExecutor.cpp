#include "mysql/UBoundRowsExecutor.h"

#include "frame/UTableStruct.h"
#include "frame/base/UException.h"
#include "mysql/USqlCreator.h"
#include "mysql/db/UDatabaseError.h"
#include "mysql/db/USqlLexer.h"
#include "mysql/db/UUniConnection.h"

#include <mysqld_error.h>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

TBoundRowsExecutor::~TBoundRowsExecutor()
{
    // A run that ends by an error leaves its last batch uncommitted; the worker is waited for.
    if (FInFlight && FInFlight->Outcome.valid())
        FInFlight->Outcome.wait();
}

bool TBoundRowsExecutor::IsRolledBackByServer(const EDatabaseError &error)
{
    return error.IsConnectionLost() || error.ErrorCode() == ER_LOCK_DEADLOCK ||
           error.ErrorCode() == ER_LOCK_WAIT_TIMEOUT;
}

QString TBoundRowsExecutor::MayBeStoredMessage(const QString &message)
{
    return message + kCrLf +
           QStringLiteral("The connection was lost before the server confirmed the row: it may be stored.");
}

QString TBoundRowsExecutor::MarkersOf(const QString &namedSql, std::vector<int> &markerFields) const
{
    const TParsedStatement parsed = ParseNamedParams(namedSql);
    markerFields.clear();
    markerFields.reserve(parsed.ParamNames.size());
    for (const QString &name : parsed.ParamNames) {
        int field = -1;
        for (int i = 0; i < FFieldCount; ++i) {
            if (SqlCreator->GetParamName(i).compare(name, Qt::CaseInsensitive) == 0) {
                field = i;
                break;
            }
        }
        // A marker without a value would reach the server as a placeholder: refuse the statement.
        if (field < 0)
            throw Exception(QStringLiteral("The statement names the parameter :%1, which is no field written by this "
                                           "run:\r\n%2")
                                .arg(name, namedSql));
        markerFields.push_back(field);
    }
    return parsed.Text;
}

void TBoundRowsExecutor::PrepareRows(int capacity, const QString &oneRowSql, bool overlapped)
{
    FFieldCount = int(FieldNames.size());
    FBatchCapacity = qMax(1, capacity);
    FOverlapped = overlapped;
    FCapacity = overlapped ? 2 * FBatchCapacity : FBatchCapacity;
    FBatchBase = 0;
    FInFlight.reset();
    FConverter.Prepare(SqlCreator, FFieldCount);
    FCells.assign(size_t(FCapacity) * size_t(FFieldCount), TBoundValue());
    FTexts.assign(size_t(FCapacity) * size_t(FFieldCount), QString());
    FPositions.assign(size_t(FCapacity), QString());
    FRejected.assign(size_t(FCapacity), 0);
    FPending = 0;
    FPendingBytes = 0;
    const QString text = MarkersOf(oneRowSql, FOneRowFields);
    FOneRow = std::make_unique<TBulkStatement>(Connection(), text, oneRowSql, int(FOneRowFields.size()));
    const QString loadType = SqlCreator->TableStruct()->LoadType.toLower();
    FKind = loadType == QLatin1String("update") ? skUpdate : loadType == QLatin1String("upsert") ? skUpsert : skInsert;
}

void TBoundRowsExecutor::SetValue(int, int columnIndex, const QString &value)
{
    if (columnIndex < 0 || columnIndex >= FFieldCount)
        return;
    const size_t cell = size_t(FBatchBase + FPending) * size_t(FFieldCount) + size_t(columnIndex);
    FTexts[cell] = value;
    FConverter.Convert(columnIndex, value, FCells[cell]);
}

int TBoundRowsExecutor::AppendRow()
{
    const int slot = FBatchBase + FPending;
    FPositions[size_t(slot)] = Host->RowPosition();
    FRejected[size_t(slot)] = 0;
    FPendingBytes += RowBytes(slot);
    ++FPending;
    return slot;
}

qsizetype TBoundRowsExecutor::RowBytes(int slot) const
{
    qsizetype bytes = 0;
    const size_t base = size_t(slot) * size_t(FFieldCount);
    for (int i = 0; i < FFieldCount; ++i)
        bytes += FCells[base + size_t(i)].PacketBytes();
    return bytes;
}

void TBoundRowsExecutor::SendPendingBeforeLastRow()
{
    if (FPending < 2)
        return;
    const int last = FBatchBase + FPending - 1;
    const qsizetype lastBytes = RowBytes(last);
    --FPending;
    FPendingBytes -= lastBytes;
    SendPendingBatch();
    // The row starts the next batch; the batch just sent does not reach its slot.
    const int slot = FBatchBase + FPending;
    if (slot != last) {
        const size_t from = size_t(last) * size_t(FFieldCount);
        const size_t to = size_t(slot) * size_t(FFieldCount);
        for (int i = 0; i < FFieldCount; ++i) {
            std::swap(FCells[to + size_t(i)], FCells[from + size_t(i)]);
            std::swap(FTexts[to + size_t(i)], FTexts[from + size_t(i)]);
        }
        std::swap(FPositions[size_t(slot)], FPositions[size_t(last)]);
        FRejected[size_t(slot)] = 0;
    }
    ++FPending;
    FPendingBytes += lastBytes;
}

void TBoundRowsExecutor::ClearPending()
{
    FPending = 0;
    FPendingBytes = 0;
}

qint64 TBoundRowsExecutor::ExecuteRows(TBulkStatement &statement, const std::vector<int> &markerFields, int first,
                                       int count)
{
    FBindList.resize(markerFields.size() * size_t(count));
    size_t next = 0;
    for (int row = first; row < first + count; ++row) {
        const size_t base = size_t(row) * size_t(FFieldCount);
        for (const int field : markerFields)
            FBindList[next++] = &FCells[base + size_t(field)];
    }
    return statement.Execute(FBindList.data());
}

qint64 TBoundRowsExecutor::ExecuteOneRow(int slot)
{
    return ExecuteRows(*FOneRow, FOneRowFields, slot, 1);
}

void TBoundRowsExecutor::CountOneRowResult(qint64 affected)
{
    if (affected != 0)
        return;
    if (FKind == skInsert)
        ++FSkippedDuplicates;
    else if (FKind == skUpdate)
        ++FUnchangedRows;
}

QStringList TBoundRowsExecutor::RowTexts(int slot) const
{
    QStringList texts;
    texts.reserve(FFieldCount);
    const size_t base = size_t(slot) * size_t(FFieldCount);
    for (int i = 0; i < FFieldCount; ++i)
        texts.append(FTexts[base + size_t(i)]);
    return texts;
}

void TBoundRowsExecutor::Reject(int slot, const QString &message)
{
    if (FRejected[size_t(slot)])
        return;
    FRejected[size_t(slot)] = 1;
    Host->RowRejected({RowTexts(slot), FPositions[size_t(slot)], message});
}

void TBoundRowsExecutor::RejectRows(int first, int count, const QString &message)
{
    for (int slot = first; slot < first + count; ++slot)
        Reject(slot, message);
}

void TBoundRowsExecutor::RollbackQuietly()
{
    TUniConnection *connection = Connection();
    if (!connection->InTransaction())
        return;
    try {
        connection->Rollback();
    } catch (const EDatabaseError &) {
        // A connection that is gone has rolled back by itself.
    }
}

QString TBoundRowsExecutor::StoreOneAtATime(int first, int count, int currentSlot)
{
    QString currentError;
    for (int attempt = 0;; ++attempt) {
        const bool transactional = Transactional();
        TUniConnection *connection = Connection();
        try {
            Host->EnsureSession();
            if (transactional && !connection->InTransaction())
                connection->StartTransaction();
        } catch (const EDatabaseError &error) {
            if (attempt == 0 && IsRolledBackByServer(error))
                continue;
            if (currentSlot >= first && currentSlot < first + count) {
                FRejected[size_t(currentSlot)] = 1;
                currentError = error.Message();
            }
            RejectRows(first, count, error.Message());
            return currentError;
        }
        qint64 skipped = 0;
        qint64 unchanged = 0;
        bool restart = false;
        QString lostMessage;
        currentError.clear();
        for (int slot = first; slot < first + count; ++slot) {
            if (FRejected[size_t(slot)])
                continue;
            try {
                if (!transactional)
                    Host->EnsureSession();
                const qint64 affected = ExecuteOneRow(slot);
                if (affected == 0 && FKind == skInsert)
                    ++skipped;
                else if (affected == 0 && FKind == skUpdate)
                    ++unchanged;
            } catch (const EDatabaseError &error) {
                if (transactional && IsRolledBackByServer(error)) {
                    RollbackQuietly();
                    restart = true;
                    lostMessage = error.Message();
                    break;
                }
                const QString message = !transactional && error.IsConnectionLost()
                                            ? MayBeStoredMessage(error.Message())
                                            : error.Message();
                if (slot == currentSlot) {
                    currentError = message;
                    FRejected[size_t(slot)] = 1;
                } else {
                    Reject(slot, message);
                }
            }
        }
        if (restart) {
            if (attempt == 0)
                continue;
            if (currentSlot >= first && currentSlot < first + count && !FRejected[size_t(currentSlot)]) {
                FRejected[size_t(currentSlot)] = 1;
                currentError = lostMessage;
            }
            RejectRows(first, count, lostMessage);
            return currentError;
        }
        if (transactional) {
            try {
                connection->Commit();
            } catch (const EDatabaseError &error) {
                const QString message = error.IsConnectionLost() ? MayBeStoredMessage(error.Message()) : error.Message();
                if (currentSlot >= first && currentSlot < first + count && !FRejected[size_t(currentSlot)]) {
                    FRejected[size_t(currentSlot)] = 1;
                    currentError = message;
                }
                RejectRows(first, count, message);
                return currentError;
            }
        }
        FSkippedDuplicates += skipped;
        FUnchangedRows += unchanged;
        return currentError;
    }
}

void TBoundRowsExecutor::CommitRows(int first, int count)
{
    TUniConnection *connection = Connection();
    try {
        connection->Commit();
    } catch (const EDatabaseError &error) {
        if (error.IsConnectionLost()) {
            RejectRows(first, count, MayBeStoredMessage(error.Message()));
            return;
        }
        // The server refused the commit and rolled the rows back: they go once more, one at a time.
        RollbackQuietly();
        StoreOneAtATime(first, count);
    }
}

void TBoundRowsExecutor::WriteRowAlone(int slot)
{
    try {
        Host->EnsureSession();
        CountOneRowResult(ExecuteOneRow(slot));
    } catch (const EDatabaseError &error) {
        ClearPending();
        if (error.IsConnectionLost())
            throw Exception(MayBeStoredMessage(error.Message()));
        throw;
    }
    ClearPending();
}

void TBoundRowsExecutor::SendPendingBatch()
{
    const int rows = PendingCount();
    if (rows == 0)
        return;
    const int first = FBatchBase;
    FinishBatchInFlight();
    ClearPending();
    if (!FOverlapped) {
        SendBatchNow(first, rows, 0);
        return;
    }
    FBatchBase = first == 0 ? FBatchCapacity : 0;
    try {
        Host->EnsureSession();
        Connection()->StartTransaction();
    } catch (const EDatabaseError &) {
        RollbackQuietly();
        SendBatchNow(first, rows, 0);
        return;
    }
    FInFlight.emplace();
    FInFlight->First = first;
    FInFlight->Rows = rows;
    FInFlight->Outcome = std::async(std::launch::async, [this, first, rows] {
        TBatchOutcome outcome;
        try {
            outcome.Stored = ExecuteBatch(first, rows);
        } catch (const EDatabaseError &error) {
            outcome.Error = error;
        } catch (...) {
            outcome.Failure = std::current_exception();
        }
        return outcome;
    });
}

void TBoundRowsExecutor::FinishBatchInFlight()
{
    if (!FInFlight)
        return;
    const int first = FInFlight->First;
    const int rows = FInFlight->Rows;
    TBatchOutcome outcome = FInFlight->Outcome.get();
    FInFlight.reset();
    if (outcome.Failure) {
        RollbackQuietly();
        std::rethrow_exception(outcome.Failure);
    }
    FinishBatch(first, rows, std::move(outcome), 0);
}

void TBoundRowsExecutor::FinishBatch(int first, int rows, TBatchOutcome outcome, int attempt)
{
    if (outcome.Error) {
        RollbackQuietly();
        if (IsRolledBackByServer(*outcome.Error) && attempt == 0)
            SendBatchNow(first, rows, 1);  // reconnected by EnsureSession, the rows go once more
        else if (IsRolledBackByServer(*outcome.Error))
            RejectRows(first, rows, outcome.Error->Message());
        else
            StoreOneAtATime(first, rows);  // find the rows the server refuses
        return;
    }
    if (outcome.Stored < 0) {
        RollbackQuietly();
        StoreOneAtATime(first, rows);
        return;
    }
    // An overlapped batch waited for its commit while the next rows were converted: a session
    // that ended meanwhile took the uncommitted rows with it, and they go once more.
    TUniConnection *connection = Connection();
    if (FOverlapped && !connection->Ping()) {
        connection->Disconnect();
        if (attempt == 0)
            SendBatchNow(first, rows, 1);
        else
            RejectRows(first, rows, QStringLiteral("The connection was lost before the rows were committed."));
        return;
    }
    CommitBatch(first, rows, outcome.Stored);
}

void TBoundRowsExecutor::SendBatchNow(int first, int rows, int attempt)
{
    for (;; ++attempt) {
        TBatchOutcome outcome;
        try {
            Host->EnsureSession();
            Connection()->StartTransaction();
            outcome.Stored = ExecuteBatch(first, rows);
        } catch (const EDatabaseError &error) {
            RollbackQuietly();
            if (IsRolledBackByServer(error) && attempt == 0)
                continue;
            if (IsRolledBackByServer(error))
                RejectRows(first, rows, error.Message());
            else
                StoreOneAtATime(first, rows);
            return;
        }
        FinishBatch(first, rows, std::move(outcome), attempt);
        return;
    }
}

void TBoundRowsExecutor::CommitBatch(int first, int rows, qint64 stored)
{
    try {
        Connection()->Commit();
    } catch (const EDatabaseError &error) {
        if (error.IsConnectionLost()) {
            RejectRows(first, rows, MayBeStoredMessage(error.Message()));
        } else {
            RollbackQuietly();
            StoreOneAtATime(first, rows);
        }
        return;
    }
    if (rows > 1)
        ++FMultiRowBatches;
    if (FKind == skInsert)
        FSkippedDuplicates += qMax<qint64>(0, rows - stored);
}
