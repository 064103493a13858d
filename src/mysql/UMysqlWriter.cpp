#include "mysql/UMysqlWriter.h"

#include "mysql/USqlCreator.h"

void TMysqlWriter::ChooseWriteMethod()
{
    const QString loadType = GetLoadType().toLower();
    if (SqlCreator->HasBinaryLob())
        WriteMethod = QStringLiteral("one_by_one");
    else if (loadType != QLatin1String("append") && loadType != QLatin1String("replace"))
        WriteMethod = QStringLiteral("one_by_one");
    else
        WriteMethod = QStringLiteral("values_array");
}
