#include "mysql/UMysqlWriter.h"

#include "mysql/UKeyedBatchExecutor.h"
#include "mysql/USqlCreator.h"

void TMysqlWriter::ChooseWriteMethod()
{
    const QString loadType = GetLoadType().toLower();
    if (SqlCreator->HasBinaryLob())
        WriteMethod = QStringLiteral("one_by_one");
    else if (loadType == QLatin1String("append") || loadType == QLatin1String("replace"))
        WriteMethod = QStringLiteral("values_array");
    else if (loadType == QLatin1String("update") &&
             TBatchUpdateExecutor::CanBatch(*SqlCreator, UniqueKeys(), GetConnection()))
        WriteMethod = QStringLiteral("batch_update");
    else if (loadType == QLatin1String("upsert") && TBatchUpsertExecutor::CanBatch(*SqlCreator, GetConnection()))
        WriteMethod = QStringLiteral("batch_upsert");
    else
        WriteMethod = QStringLiteral("one_by_one");
}
