#include "mysql/UOneByOneExecutor.h"

#include "frame/UTableStruct.h"
#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogger.h"
#include "mysql/UDBHelper.h"
#include "mysql/USqlCreator.h"
#include "mysql/UValuesArrayExecutor.h"
#include "mysql/db/UDatabaseError.h"
#include "mysql/db/UUniConnection.h"

void TOneByOneExecutor::Prepare()
{
    QString sql = SqlCreator->GetWriteSql();
    const QString loadType = SqlCreator->TableStruct()->LoadType.toLower();
    if (loadType != QLatin1String("update") && loadType != QLatin1String("upsert"))
        sql += DuplicateKeySkipClause(*SqlCreator);
    BatchSize = qMax(1, SqlCreator->DBHelper().GetCommitCount());
    PrepareRows(BatchSize, sql);
    RollbackQuietly();
    FCommits = 0;
    FDateFields.clear();
    for (int i = 0; i < FieldNames.size(); ++i)
        if (SqlCreator->IsDateField(FieldNames[i]))
            FDateFields.push_back(i);
}

void TOneByOneExecutor::EndRow(int rowIndex)
{
    const int slot = PendingFirst() + PendingCount();
    try {
        WriteRow();
    } catch (const std::exception &) {
        if (rowIndex <= kDateLogRowLimit)
            LogDateTexts(slot);
        throw;
    }
}

void TOneByOneExecutor::LogDateTexts(int slot) const
{
    if (FDateFields.empty())
        return;
    const QStringList texts = RowTexts(slot);
    QString line = QStringLiteral("In TUniDBWriter.Write, All Date: ");
    for (const int field : FDateFields)
        line += FieldNames[field] + QStringLiteral("=>\"") + texts.value(field).trimmed() + QStringLiteral("\"    ");
    TLog::GetGlobalLogger()->Error(line);
}

void TOneByOneExecutor::WriteRow()
{
    const int slot = PendingCount();
    Host->EnsureSession();
    TUniConnection *connection = Connection();
    const bool transactional = Transactional();
    if (transactional && slot > 0 && !TransactionIsOpen()) {
        // The session that held the uncommitted rows is gone, and its transaction with it.
        StorePendingWithCurrentRow(0);
        return;
    }
    try {
        if (transactional && !connection->InTransaction()) {
            connection->StartTransaction();
            FTransactionGeneration = connection->Generation();
        }
        ExecuteAndNoteOneRow(slot);
    } catch (const EDatabaseError &error) {
        if (!transactional) {
            if (error.IsConnectionLost()) {
                ++Host->Counts().Uncertain;
                throw Exception(MayBeStoredMessage(error.Message()));
            }
            throw;
        }
        if (!IsRolledBackByServer(error))
            throw;  // the statement alone is undone; the transaction goes on
        // The whole transaction is gone: its rows and this one go once more, after reconnecting
        // or, when another session's rows were in the way, after a pause.
        RollbackQuietly();
        StorePendingWithCurrentRow(IsConflict(error) ? 1 : 0);
        return;
    }
    AppendRow();
    if (!transactional) {
        Confirm(slot, 1);
        ClearPending();
    }
    else if (PendingCount() >= BatchSize)
        CommitPending();
}

void TOneByOneExecutor::StorePendingWithCurrentRow(int conflicts)
{
    // The row being written was converted into the slot after the pending rows: appended, it goes
    // in the same transaction, from its own slot. Its refusal is its Write's failure, not a
    // rejected row, so the record loop counts it once.
    const int current = AppendRow();
    const QString currentError = StoreOneAtATime(0, current + 1, current, conflicts);
    ClearPending();
    ++FCommits;
    if (!currentError.isEmpty())
        throw Exception(currentError);
}

bool TOneByOneExecutor::TransactionIsOpen() const
{
    TUniConnection *connection = Connection();
    return connection->Connected() && connection->InTransaction() &&
           connection->Generation() == FTransactionGeneration;
}

void TOneByOneExecutor::CommitPending()
{
    const int rows = PendingCount();
    if (rows > 0 && !TransactionIsOpen())
        StoreOneAtATime(0, rows);
    else if (Connection()->InTransaction())
        CommitRows(0, rows);
    ClearPending();
    ++FCommits;
}

void TOneByOneExecutor::Flush()
{
    CommitPending();
}
