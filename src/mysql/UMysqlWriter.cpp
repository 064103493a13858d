#include "mysql/UMysqlWriter.h"

#include "mysql/UKeyedBatchExecutor.h"
#include "mysql/USqlCreator.h"

void TMysqlWriter::ChooseWriteMethod()
{
    const QString loadType = GetLoadType().toLower();
    if (SqlCreator->HasBinaryLob())
        WriteMethod = QStringLiteral("one_by_one");
    else if (loadType == QLatin1String("append") || loadType == QLatin1String("replace"))
        // The loader stores the same rows, failures and counts as "values_array" for about half
        // the server's work; but a load taken back for a warning has used up the auto-increment
        // ids it generated, and the INSERT that follows would generate others.
        WriteMethod = HasAutoIncrement() ? QStringLiteral("values_array") : QStringLiteral("loader");
    else if (loadType == QLatin1String("update") &&
             TBatchUpdateExecutor::CanBatch(*SqlCreator, UniqueKeys(), GetConnection()))
        WriteMethod = QStringLiteral("batch_update");
    else if (loadType == QLatin1String("upsert") && TBatchUpsertExecutor::CanBatch(*SqlCreator, GetConnection()))
        WriteMethod = QStringLiteral("batch_upsert");
    else
        WriteMethod = QStringLiteral("one_by_one");
}
