#include "mysql/USimpleUpsertExecutor.h"

#include "frame/UIterativeConverter.h"
#include "frame/base/UException.h"
#include "mysql/UBoundRowsExecutor.h"
#include "mysql/USqlCreator.h"
#include "mysql/db/UDatabaseError.h"
#include "mysql/db/UUniConnection.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

void TSimpleUpsertExecutor::Prepare()
{
    SqlCreator->Prepare();
    FUpdateTemplate = SqlCreator->GetUpdateSql();
    FInsertTemplate = SqlCreator->GetInsertExprSql();
    FInserts = 0;
    StartRow();
    // Each statement commits by itself: nothing may be left open from before.
    TUniConnection *connection = Connection();
    if (connection->Connected() && connection->InTransaction())
        connection->Commit();
}

void TSimpleUpsertExecutor::StartRow()
{
    FCurrentUpdate = FUpdateTemplate;
    FCurrentInsert = FInsertTemplate;
    FLastColumn = -1;
}

void TSimpleUpsertExecutor::SetValue(int, int columnIndex, const QString &value)
{
    // A column index that does not grow means a new row after one that failed before its EndRow:
    // it starts from the templates, not from the failed row's half-filled texts.
    if (columnIndex <= FLastColumn)
        StartRow();
    FLastColumn = columnIndex;
    try {
        FCurrentUpdate = SqlCreator->ReplaceParamWithValue(FCurrentUpdate, columnIndex, value);
        FCurrentInsert = SqlCreator->ReplaceParamWithValue(FCurrentInsert, columnIndex, value);
    } catch (const std::exception &error) {
        throw Exception(QStringLiteral("TSimpleUpsertExecutor.SetValue ") + FieldNames.value(columnIndex) + kCrLf +
                        ErrorMessageOf(error));
    }
}

void TSimpleUpsertExecutor::EndRow(int)
{
    const QString update = FCurrentUpdate;
    const QString insert = FCurrentInsert;
    StartRow();
    for (int attempt = 0;; ++attempt) {
        Host->EnsureSession();
        TUniConnection *connection = Connection();
        const bool transactional = Host->IsTransactionalTable();
        bool inserted = false;
        try {
            if (transactional)
                connection->StartTransaction();
            const qint64 changed = connection->ExecSQL(update);
            const qint64 matched = connection->LastMatchedRows();
            if ((matched >= 0 ? matched : changed) == 0) {
                connection->ExecSQL(insert);
                inserted = true;
            }
        } catch (const EDatabaseError &error) {
            RollbackQuietly(connection);
            // Before COMMIT the server undoes the row with the session: it goes once more.
            if (transactional && TBoundRowsExecutor::IsRolledBackByServer(error) && attempt == 0)
                continue;
            if (!transactional && error.IsConnectionLost())
                throw Exception(TBoundRowsExecutor::MayBeStoredMessage(error.Message()));
            throw;
        }
        if (transactional) {
            try {
                connection->Commit();
            } catch (const EDatabaseError &error) {
                if (error.IsConnectionLost())
                    throw Exception(TBoundRowsExecutor::MayBeStoredMessage(error.Message()));
                RollbackQuietly(connection);
                throw;
            }
        }
        if (inserted)
            ++FInserts;
        ++Host->Counts().Stored;  // updated, or inserted when no row had its key
        return;
    }
}

void TSimpleUpsertExecutor::RollbackQuietly(TUniConnection *connection)
{
    try {
        connection->Rollback();
    } catch (const EDatabaseError &) {
        // A connection that is gone has rolled back by itself.
    }
}
