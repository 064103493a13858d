#include "mysql/UBoundRowsExecutor.h"

#include "frame/UTableStruct.h"
#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogger.h"
#include "mysql/UDBHelper.h"
#include "mysql/USqlCreator.h"
#include "mysql/db/UDatabaseError.h"
#include "mysql/db/USqlLexer.h"
#include "mysql/db/UUniConnection.h"
#include "mysql/db/UUniQuery.h"

#include <QRandomGenerator>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <errmsg.h>
#include <iterator>
#include <mysqld_error.h>
#include <thread>

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// Copies the text into the slot's own buffer rather than sharing it. Sharing would tie the slot to
// the reader's text: releasing that text two batches later, long after it left the cache, cost more
// than the copy (and the reader's texts of shared strings would be touched from every slot). Once a
// slot's buffer has grown to its column's texts, the copy allocates nothing. A null text stays null.
void CopyKeepingBuffer(const QString &from, QString &to)
{
    if (from.isNull()) {
        to = QString();
        return;
    }
    const qsizetype size = from.size();
    if (to.isDetached() && to.capacity() >= size) {
        to.resize(size);
        std::memcpy(to.data(), from.constData(), size_t(size) * sizeof(QChar));
        return;
    }
    to = QString(from.constData(), size);
}
}

TBoundRowsExecutor::~TBoundRowsExecutor()
{
    // The writer discards a strategy before destroying it; by now the statements of a derived
    // strategy, which a batch on the worker thread uses, are gone already.
    if (FInFlight && FInFlight->Outcome.valid())
        FInFlight->Outcome.wait();
}

int TBoundRowsExecutor::Discard()
{
    // A run that ends by an error leaves its last batch uncommitted; the worker is waited for.
    if (FInFlight && FInFlight->Outcome.valid())
        FInFlight->Outcome.wait();
    // The batch sent last came before the rows still pending: the slots in the order of their rows
    // where a position has no row number to tell it.
    std::vector<std::pair<int, int>> ranges;
    if (FInFlight)
        ranges.emplace_back(FInFlight->First, FInFlight->Rows);
    ranges.emplace_back(FBatchBase, FPending);
    ranges.emplace_back(0, SlotsReady());
    FInFlight.reset();
    // Its rows were never counted as stored, so they must not be: a transaction left open would
    // keep their locks on the table and be committed by whatever runs next on the connection.
    try {
        RollbackQuietly();
    } catch (const std::exception &) {
        // No connection left to roll back on.
    }
    // The rows still held are now in no table and in no bad-rows file: they are counted and
    // named, so the user knows which rows to load again. The buffer is a ring, so a slot's place
    // does not follow its row: the range named runs from the lowest row held to the highest.
    const auto rowBefore = [this](int slot, int other) {
        const TRowPosition &a = FPositions[size_t(slot)];
        const TRowPosition &b = FPositions[size_t(other)];
        return a.HasRow && b.HasRow && a.Row < b.Row;
    };
    int held = 0;
    int first = -1;
    int last = -1;
    for (const auto &[from, count] : ranges) {
        for (int slot = from; slot < qMin(from + count, SlotsReady()); ++slot) {
            if (!FHeld[size_t(slot)] || FRejected[size_t(slot)])
                continue;
            FHeld[size_t(slot)] = 0;
            ++held;
            if (first < 0 || rowBefore(slot, first))
                first = slot;
            if (last < 0 || !rowBefore(slot, last))
                last = slot;
        }
    }
    ClearPending();
    if (held > 0)
        TLog::GetGlobalLogger()->Warn(
            QStringLiteral("%1 rows, from %2 to %3, were not stored: the item ended before the table writer could "
                           "store them, and they were rolled back")
                .arg(held)
                .arg(FPositions[size_t(first)].Text().trimmed(), FPositions[size_t(last)].Text().trimmed()));
    return held;
}

bool TBoundRowsExecutor::IsConflict(const EDatabaseError &error)
{
    return error.ErrorCode() == ER_LOCK_DEADLOCK || error.ErrorCode() == ER_LOCK_WAIT_TIMEOUT;
}

bool TBoundRowsExecutor::IsRolledBackByServer(const EDatabaseError &error)
{
    return error.IsConnectionLost() || IsConflict(error);
}

int TBoundRowsExecutor::ConflictPauseMs(int retry)
{
    static constexpr int kPausesMs[] = {50, 200, 800};
    const int base = kPausesMs[qBound(0, retry, int(std::size(kPausesMs)) - 1)];
    return base / 2 + int(QRandomGenerator::global()->bounded(base));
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
    // The buffer is reserved whole but its slots are made as rows reach them: a workbook of a few
    // rows never touches the memory of thousands, which a short run would pay for page by page.
    // The storage never moves, so a slot's address stays valid.
    FCells.clear();
    FTexts.clear();
    FSourceTexts.clear();
    FPositions.clear();
    FRejected.clear();
    FHeld.clear();
    FOutcome.clear();
    FCells.reserve(size_t(FCapacity) * size_t(FFieldCount));
    FTexts.reserve(size_t(FCapacity) * size_t(FFieldCount));
    FSourceTexts.reserve(size_t(FCapacity) * size_t(FFieldCount));
    FPositions.reserve(size_t(FCapacity));
    FRejected.reserve(size_t(FCapacity));
    FHeld.reserve(size_t(FCapacity));
    FOutcome.reserve(size_t(FCapacity));
    FCurrentSlot = -1;
    FPending = 0;
    FPendingBytes = 0;
    const QString text = MarkersOf(oneRowSql, FOneRowFields);
    FOneRow = std::make_unique<TBulkStatement>(Connection(), text, oneRowSql, int(FOneRowFields.size()));
    const QString loadType = SqlCreator->TableStruct()->LoadType.toLower();
    FKind = loadType == QLatin1String("update") ? skUpdate : loadType == QLatin1String("upsert") ? skUpsert : skInsert;
    FindCoveringKey();
}

void TBoundRowsExecutor::GrowSlots(int slot)
{
    const int ready = SlotsReady();
    // A batch on the worker thread reads its slots: it is waited for (its answer is taken later,
    // as always) before the storage changes. SendPendingBatch makes the next batch's slots before
    // a full batch goes, so this wait happens at most after a batch cut short by its bytes.
    if (FInFlight && FInFlight->Outcome.valid())
        FInFlight->Outcome.wait();
    // Doubling keeps the number of steps small; the reserve above keeps the storage in place.
    const int wanted = qMin(FCapacity, qMax(slot + 1, qMax(2 * ready, 64)));
    FCells.resize(size_t(wanted) * size_t(FFieldCount));
    FTexts.resize(size_t(wanted) * size_t(FFieldCount));
    FSourceTexts.resize(size_t(wanted) * size_t(FFieldCount), TFieldValueConverter::stCopyNeeded);
    FPositions.resize(size_t(wanted));
    FRejected.resize(size_t(wanted), 0);
    FHeld.resize(size_t(wanted), 0);
    FOutcome.resize(size_t(wanted), roStored);
}

void TBoundRowsExecutor::SetValue(int, int columnIndex, const QString &value)
{
    if (columnIndex < 0 || columnIndex >= FFieldCount)
        return;
    StoreValue(columnIndex, value, [&](TBoundValue &bound) { return FConverter.Convert(columnIndex, value, bound); });
}

bool TBoundRowsExecutor::TakesCellValue(int columnIndex) const
{
    return columnIndex >= 0 && columnIndex < FFieldCount && FConverter.TakesCellValue(columnIndex);
}

void TBoundRowsExecutor::SetCellValue(int, int columnIndex, const QString &text, const TCellValue &cell)
{
    if (columnIndex < 0 || columnIndex >= FFieldCount)
        return;
    StoreValue(columnIndex, text,
               [&](TBoundValue &bound) { return FConverter.ConvertCell(columnIndex, text, cell, bound); });
}

template <class TConvert>
void TBoundRowsExecutor::StoreValue(int columnIndex, const QString &text, TConvert convert)
{
    MakeSlotsUpTo(FBatchBase + FPending);
    const size_t cell = size_t(FBatchBase + FPending) * size_t(FFieldCount) + size_t(columnIndex);
    const TFieldValueConverter::TSourceText kept = convert(FCells[cell]);
    FSourceTexts[cell] = kept;
    if (kept == TFieldValueConverter::stCopyNeeded)
        CopyKeepingBuffer(text, FTexts[cell]);
}

int TBoundRowsExecutor::AppendRow()
{
    const int slot = FBatchBase + FPending;
    MakeSlotsUpTo(slot);
    FPositions[size_t(slot)] = Host->RowPosition();
    FRejected[size_t(slot)] = 0;
    FHeld[size_t(slot)] = 1;
    FCurrentSlot = slot;
    FPendingBytes += RowBytes(slot);
    ++FPending;
    return slot;
}

qsizetype TBoundRowsExecutor::RowBytes(int slot) const
{
    qsizetype bytes = 0;
    const size_t base = size_t(slot) * size_t(FFieldCount);
    // Per marker: a field whose expression reads its value twice sends it twice.
    for (const int field : FOneRowFields)
        bytes += FCells[base + size_t(field)].PacketBytes();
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
        MakeSlotsUpTo(slot);
        const size_t from = size_t(last) * size_t(FFieldCount);
        const size_t to = size_t(slot) * size_t(FFieldCount);
        for (int i = 0; i < FFieldCount; ++i) {
            std::swap(FCells[to + size_t(i)], FCells[from + size_t(i)]);
            std::swap(FTexts[to + size_t(i)], FTexts[from + size_t(i)]);
            std::swap(FSourceTexts[to + size_t(i)], FSourceTexts[from + size_t(i)]);
        }
        std::swap(FPositions[size_t(slot)], FPositions[size_t(last)]);
        FRejected[size_t(slot)] = 0;
        FHeld[size_t(slot)] = FHeld[size_t(last)];
        FHeld[size_t(last)] = 0;
        if (FCurrentSlot == last)
            FCurrentSlot = slot;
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

void TBoundRowsExecutor::ExecuteAndNoteOneRow(int slot)
{
    const qint64 affected = ExecuteOneRow(slot);
    TRowOutcome outcome = roStored;
    if (FKind == skInsert && affected == 0) {
        outcome = roDuplicateKey;  // the duplicate-key clause set the key onto itself
    } else if (FKind == skUpdate) {
        // An update that found its row but changed nothing still has the row stored: only a key
        // that matched no row is left out.
        const qint64 matched = Connection()->LastMatchedRows();
        if ((matched >= 0 ? matched : affected) == 0)
            outcome = roNoRowMatched;
    }
    FOutcome[size_t(slot)] = outcome;
}

bool TBoundRowsExecutor::DropRowsPastLimit(int slot, int end)
{
    if (!Host->ErrorLimitPassed())
        return false;
    int dropped = 0;
    int first = -1;
    for (int s = slot; s < end; ++s) {
        if (!FRejected[size_t(s)]) {
            FRejected[size_t(s)] = 1;
            FHeld[size_t(s)] = 0;
            if (dropped++ == 0)
                first = s;
        }
    }
    if (dropped > 0)
        Host->RowsDropped(dropped, FPositions[size_t(first)]);
    return true;
}

void TBoundRowsExecutor::FindCoveringKey()
{
    FKeyCovered = false;
    FKeyFields.clear();
    FKeyProbe.reset();
    FSettleDepth = 0;
    for (const QStringList &key : Host->UniqueKeys()) {
        std::vector<int> fields;
        for (const QString &column : key) {
            for (const int field : FOneRowFields) {
                if (FieldNames.value(field).compare(column, Qt::CaseInsensitive) == 0) {
                    fields.push_back(field);
                    break;
                }
            }
        }
        if (!key.isEmpty() && fields.size() == size_t(key.size())) {
            FKeyCovered = true;
            FKeyFields = std::move(fields);
            return;
        }
    }
}

bool TBoundRowsExecutor::KeyIsStored(int slot)
{
    if (!FKeyProbe) {
        QStringList conditions;
        for (const int field : FKeyFields)
            conditions << SqlCreator->DBHelper().QuoteName(FieldNames.value(field)) + QStringLiteral(" <=> ?");
        // A locking read waits for a transaction that still holds the key, such as the one whose
        // COMMIT was cut and is still running, where a plain read would not see its row yet.
        const QString sql = QStringLiteral("select 1 from ") + SqlCreator->GetQualifiedTableName() +
                            QStringLiteral(" where ") + conditions.join(QStringLiteral(" and ")) +
                            QStringLiteral(" limit 1 lock in share mode");
        FKeyProbe = std::make_unique<TBulkStatement>(Connection(), sql, sql, int(FKeyFields.size()));
    }
    FBindList.resize(FKeyFields.size());
    const size_t base = size_t(slot) * size_t(FFieldCount);
    for (size_t i = 0; i < FKeyFields.size(); ++i)
        FBindList[i] = &FCells[base + size_t(FKeyFields[i])];
    return FKeyProbe->CountRows(FBindList.data()) > 0;
}

int TBoundRowsExecutor::WaitForClusterOnReads()
{
    TUniConnection *connection = Connection();
    TUniQuery variables(connection);
    variables.SetParamCheck(false);
    // A server without the cluster's variables answers no rows.
    variables.SetSQL(QStringLiteral("show session variables where Variable_name in ('wsrep_on', 'wsrep_sync_wait')"));
    variables.Open();
    bool clusterNode = false;
    int syncWait = 0;
    for (; !variables.Eof(); variables.Next()) {
        const QString name = variables.Fields(0).AsString();
        const QString value = variables.Fields(1).AsString();
        if (name.compare(QLatin1String("wsrep_on"), Qt::CaseInsensitive) == 0)
            clusterNode = value.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
        else
            syncWait = value.toInt();
    }
    variables.Close();
    if (!clusterNode)
        return -1;
    connection->ExecSQL(QStringLiteral("set session wsrep_sync_wait = 1"));
    return syncWait;
}

void TBoundRowsExecutor::ConfirmStoredKeys(int first, int count)
{
    // On a cluster node a read may run before the node has applied every write set the cluster
    // committed, the lost COMMIT's own among them.
    const int syncWait = WaitForClusterOnReads();
    for (int slot = first; slot < first + count; ++slot) {
        if (FRejected[size_t(slot)] || !KeyIsStored(slot))
            continue;
        FOutcome[size_t(slot)] = roStored;
        CountSlot(slot);
        FRejected[size_t(slot)] = 1;  // done: neither sent again nor rejected
        FHeld[size_t(slot)] = 0;
    }
    // Every later read of the run would wait for the cluster too: the session's own setting returns.
    if (syncWait >= 0 && syncWait != 1)
        Connection()->ExecSQL(QStringLiteral("set session wsrep_sync_wait = %1").arg(syncWait));
}

QString TBoundRowsExecutor::SettleLostCommit(int first, int count, const EDatabaseError &error, int currentSlot)
{
    const auto rejectAll = [&](const QString &message) { return RejectRange(first, count, currentSlot, message); };
    if ((!FKeyCovered && FKind != skUpdate) || FSettleDepth >= kLostRetries) {
        TWriteCounts &counts = Host->Counts();
        const qint64 refusedBefore = counts.Refused;
        const QString currentError = rejectAll(MayBeStoredMessage(error.Message()));
        counts.Uncertain += counts.Refused - refusedBefore + (currentError.isEmpty() ? 0 : 1);
        return currentError;
    }
    struct TDepth {
        int &Depth;
        ~TDepth() { --Depth; }
    } depth{++FSettleDepth};
    try {
        Host->EnsureSession();  // a server that stays away keeps the rows held: they are unconfirmed
        // An Append's row whose key is there now was stored by the lost COMMIT; an Upsert or an
        // Update sent again stores the same values, so its rows simply go once more.
        if (FKind == skInsert)
            ConfirmStoredKeys(first, count);
    } catch (const EDatabaseError &probeError) {
        return rejectAll(MayBeStoredMessage(probeError.Message()));
    }
    return StoreOneAtATime(first, count, currentSlot);
}

QStringList TBoundRowsExecutor::RowTexts(int slot) const
{
    QStringList texts;
    texts.reserve(FFieldCount);
    const size_t base = size_t(slot) * size_t(FFieldCount);
    for (size_t cell = base; cell < base + size_t(FFieldCount); ++cell) {
        const TFieldValueConverter::TSourceText kept = FSourceTexts[cell];
        texts.append(kept == TFieldValueConverter::stCopyNeeded ? FTexts[cell]
                                                               : TFieldValueConverter::SourceTextOf(FCells[cell], kept));
    }
    return texts;
}

TRejectedRow TBoundRowsExecutor::RejectedRowOf(int slot, const QString &message, bool unconfirmed) const
{
    const TRowPosition &position = FPositions[size_t(slot)];
    return {RowTexts(slot), position.Text(), message, unconfirmed, position.RecordIndex};
}

void TBoundRowsExecutor::Reject(int slot, const QString &message)
{
    if (FRejected[size_t(slot)])
        return;
    FRejected[size_t(slot)] = 1;
    FHeld[size_t(slot)] = 0;
    Host->RowRejected(RejectedRowOf(slot, message, false));
}

void TBoundRowsExecutor::RejectRows(int first, int count, const QString &message)
{
    for (int slot = first; slot < first + count; ++slot) {
        if (FRejected[size_t(slot)])
            continue;
        if (DropRowsPastLimit(slot, first + count))
            return;
        Reject(slot, message);
    }
}

QString TBoundRowsExecutor::RejectRange(int first, int count, int currentSlot, const QString &message)
{
    if (currentSlot < first || currentSlot >= first + count) {
        RejectRows(first, count, message);
        return QString();
    }
    RejectRows(first, currentSlot - first, message);
    if (FRejected[size_t(currentSlot)] || DropRowsPastLimit(currentSlot, currentSlot + 1))
        return QString();
    FRejected[size_t(currentSlot)] = 1;
    FHeld[size_t(currentSlot)] = 0;
    RejectRows(currentSlot + 1, first + count - currentSlot - 1, message);
    return message;
}

void TBoundRowsExecutor::CountSlot(int slot)
{
    TWriteCounts &counts = Host->Counts();
    switch (FOutcome[size_t(slot)]) {
    case roStored:
        ++counts.Stored;
        break;
    case roDuplicateKey:
        ++counts.DuplicateKeys;
        break;
    case roNoRowMatched:
        ++counts.NoRowMatched;
        break;
    }
}

void TBoundRowsExecutor::ConfirmBatch(int first, int rows, qint64 stored)
{
    for (int slot = first; slot < first + rows; ++slot)
        FHeld[size_t(slot)] = 0;
    TWriteCounts &counts = Host->Counts();
    counts.Stored += stored;
    // The batch's duplicate-key clause sets a stored key onto itself, which the server counts as
    // no row affected: every row of the batch not stored is a duplicate key.
    if (FKind == skInsert)
        counts.DuplicateKeys += qMax<qint64>(0, rows - stored);
    // A batched update stores the rows whose key matched a row of the table.
    else if (FKind == skUpdate)
        counts.NoRowMatched += qMax<qint64>(0, rows - stored);
}

void TBoundRowsExecutor::Confirm(int first, int count)
{
    for (int slot = first; slot < first + count; ++slot) {
        if (!FHeld[size_t(slot)] || FRejected[size_t(slot)])
            continue;
        CountSlot(slot);
        FHeld[size_t(slot)] = 0;
    }
}

void TBoundRowsExecutor::AbandonHeldRows(const QString &message, bool duringEndRow)
{
    // A batch still on the worker thread has its answer by now: the connection is gone.
    if (FInFlight && FInFlight->Outcome.valid())
        FInFlight->Outcome.wait();
    FInFlight.reset();
    for (int slot = 0; slot < SlotsReady(); ++slot) {
        if (!FHeld[size_t(slot)] || FRejected[size_t(slot)])
            continue;
        FRejected[size_t(slot)] = 1;
        FHeld[size_t(slot)] = 0;
        // The row whose Write runs fails with the lost destination instead: the loop counts it.
        if (!(duringEndRow && slot == FCurrentSlot))
            Host->RowRejected(RejectedRowOf(slot, message, true));
    }
    ClearPending();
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

void TBoundRowsExecutor::PauseAfterConflict(int retry)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ConflictPauseMs(retry)));
}

QString TBoundRowsExecutor::StoreOneAtATime(int first, int count, int currentSlot, int conflicts)
{
    // A refusal is the row's own and stays one on every try: its text is kept across tries.
    QString currentError;
    int losses = 0;
    if (conflicts > 0)
        PauseAfterConflict(conflicts - 1);
    for (;;) {
        const bool transactional = Transactional();
        TUniConnection *connection = Connection();
        try {
            Host->EnsureSession();
            if (transactional && !connection->InTransaction())
                connection->StartTransaction();
        } catch (const EDatabaseError &error) {
            if (IsRolledBackByServer(error) && losses++ < kLostRetries)
                continue;
            const QString current = RejectRange(first, count, currentSlot, error.Message());
            return currentError.isEmpty() ? current : currentError;
        }
        std::optional<EDatabaseError> rolledBack;
        for (int slot = first; slot < first + count; ++slot) {
            if (FRejected[size_t(slot)])
                continue;
            // Every failure counted so far lies before this row: past the error limit nothing
            // more is stored.
            if (DropRowsPastLimit(slot, first + count))
                break;
            try {
                if (!transactional)
                    Host->EnsureSession();
                ExecuteAndNoteOneRow(slot);
            } catch (const EDatabaseError &error) {
                if (transactional && IsRolledBackByServer(error)) {
                    RollbackQuietly();
                    rolledBack = error;
                    break;
                }
                const bool uncertain = !transactional && error.IsConnectionLost();
                Host->Counts().Uncertain += uncertain ? 1 : 0;
                const QString message = uncertain ? MayBeStoredMessage(error.Message()) : error.Message();
                if (slot == currentSlot) {
                    currentError = message;
                    FRejected[size_t(slot)] = 1;
                } else {
                    Reject(slot, message);
                }
            }
        }
        if (!rolledBack && transactional) {
            try {
                connection->Commit();
            } catch (const EDatabaseError &error) {
                if (error.IsConnectionLost()) {
                    const QString settled = SettleLostCommit(first, count, error, currentSlot);
                    return currentError.isEmpty() ? settled : currentError;
                }
                RollbackQuietly();
                rolledBack = error;
            }
        }
        if (!rolledBack) {
            Confirm(first, count);
            return currentError;
        }
        if (IsConflict(*rolledBack)) {
            if (conflicts >= kConflictRetries) {
                const QString error = StoreRowByRow(first, count, currentSlot);
                return currentError.isEmpty() ? error : currentError;
            }
            PauseAfterConflict(conflicts++);
            continue;
        }
        if (rolledBack->IsConnectionLost() && losses++ < kLostRetries)
            continue;  // EnsureSession reconnects; the rows go once more
        const QString current = RejectRange(first, count, currentSlot, rolledBack->Message());
        return currentError.isEmpty() ? current : currentError;
    }
}

QString TBoundRowsExecutor::StoreRowByRow(int first, int count, int currentSlot)
{
    QString currentError;
    for (int slot = first; slot < first + count; ++slot) {
        if (FRejected[size_t(slot)])
            continue;
        if (DropRowsPastLimit(slot, first + count))
            break;
        const QString error = StoreRowAlone(slot);
        if (error.isEmpty())
            continue;
        if (slot == currentSlot) {
            FRejected[size_t(slot)] = 1;
            currentError = error;
        } else {
            Reject(slot, error);
        }
    }
    return currentError;
}

QString TBoundRowsExecutor::StoreRowAlone(int slot)
{
    int conflicts = 0;
    int losses = 0;
    for (;;) {
        const bool transactional = Transactional();
        bool committing = false;
        try {
            Host->EnsureSession();
            TUniConnection *connection = Connection();
            if (transactional && !connection->InTransaction())
                connection->StartTransaction();
            ExecuteAndNoteOneRow(slot);
            if (transactional) {
                committing = true;
                connection->Commit();
            }
            Confirm(slot, 1);
            return {};
        } catch (const EDatabaseError &error) {
            RollbackQuietly();
            if (error.IsConnectionLost()) {
                if (committing)
                    return SettleLostCommit(slot, 1, error, slot);
                // Sent without a transaction: the server may have kept it.
                if (!transactional) {
                    ++Host->Counts().Uncertain;
                    return MayBeStoredMessage(error.Message());
                }
                if (losses++ < kLostRetries)
                    continue;
                return error.Message();
            }
            if (IsConflict(error) && conflicts < kConflictRetries) {
                PauseAfterConflict(conflicts++);
                continue;
            }
            return error.Message();
        }
    }
}

void TBoundRowsExecutor::CommitRows(int first, int count)
{
    TUniConnection *connection = Connection();
    try {
        connection->Commit();
        Confirm(first, count);
    } catch (const EDatabaseError &error) {
        if (error.IsConnectionLost()) {
            SettleLostCommit(first, count, error);
            return;
        }
        // The server refused the commit and rolled the rows back: they go once more, one at a
        // time, after a pause when another session's rows were in the way.
        RollbackQuietly();
        StoreOneAtATime(first, count, -1, IsConflict(error) ? 1 : 0);
    }
}

void TBoundRowsExecutor::WriteRowAlone(int slot)
{
    try {
        Host->EnsureSession();
        ExecuteAndNoteOneRow(slot);
        Confirm(slot, 1);
    } catch (const EDatabaseError &error) {
        // The row's failure is its Write's own.
        FHeld[size_t(slot)] = 0;
        ClearPending();
        if (error.IsConnectionLost()) {
            ++Host->Counts().Uncertain;
            throw Exception(MayBeStoredMessage(error.Message()));
        }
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
    // Refusals of the batch just finished may have passed the error limit: the rows held after
    // them are not sent.
    if (DropRowsPastLimit(first, first + rows))
        return;
    // A batch says only how many of its rows it stored, not which.
    std::fill(FOutcome.begin() + first, FOutcome.begin() + first + rows, char(roStored));
    if (!FOverlapped) {
        SendBatchNow(first, rows, {});
        return;
    }
    FBatchBase = first == 0 ? FBatchCapacity : 0;
    // A full batch says more rows are likely to come, to be filled while this one is on the
    // worker thread: the slots of the next batch are made now, before the worker starts, as
    // making them later would wait for the worker. The last, short batch of a small workbook
    // makes none.
    if (rows >= BatchSize)
        MakeSlotsUpTo(FBatchBase + qMin(FBatchCapacity, NextBatchRows()) - 1);
    try {
        Host->EnsureSession();
        Connection()->StartTransaction();
    } catch (const EDatabaseError &) {
        RollbackQuietly();
        SendBatchNow(first, rows, {});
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
    FinishBatch(first, rows, std::move(outcome), {});
}

void TBoundRowsExecutor::FinishBatch(int first, int rows, TBatchOutcome outcome, TRetries retries)
{
    if (outcome.Error) {
        RollbackQuietly();
        RetryBatch(first, rows, *outcome.Error, retries);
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
        RetryBatch(first, rows,
                   EDatabaseError(QString(), QStringLiteral("The connection was lost before the rows were committed."),
                                  CR_SERVER_LOST),
                   retries);
        return;
    }
    CommitBatch(first, rows, outcome.Stored, retries);
}

void TBoundRowsExecutor::RetryBatch(int first, int rows, const EDatabaseError &error, TRetries retries)
{
    if (IsConflict(error)) {
        if (retries.Conflicts >= kConflictRetries) {
            StoreRowByRow(first, rows);
            return;
        }
        PauseAfterConflict(retries.Conflicts++);
        SendBatchNow(first, rows, retries);
    } else if (error.IsConnectionLost()) {
        if (retries.Losses >= kLostRetries) {
            RejectRows(first, rows, error.Message());
            return;
        }
        ++retries.Losses;
        SendBatchNow(first, rows, retries);  // EnsureSession reconnects; the rows go once more
    } else {
        StoreOneAtATime(first, rows);  // find the rows the server refuses
    }
}

void TBoundRowsExecutor::SendBatchNow(int first, int rows, TRetries retries)
{
    TBatchOutcome outcome;
    try {
        Host->EnsureSession();
        Connection()->StartTransaction();
        outcome.Stored = ExecuteBatch(first, rows);
    } catch (const EDatabaseError &error) {
        outcome.Error = error;
    }
    FinishBatch(first, rows, std::move(outcome), retries);
}

void TBoundRowsExecutor::CommitBatch(int first, int rows, qint64 stored, TRetries retries)
{
    try {
        Connection()->Commit();
    } catch (const EDatabaseError &error) {
        if (error.IsConnectionLost()) {
            SettleLostCommit(first, rows, error);
            return;
        }
        RollbackQuietly();
        RetryBatch(first, rows, error, retries);
        return;
    }
    ConfirmBatch(first, rows, stored);
    if (rows > 1)
        ++FMultiRowBatches;
}
