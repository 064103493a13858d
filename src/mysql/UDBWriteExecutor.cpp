#include "mysql/UDBWriteExecutor.h"

#include "frame/base/UException.h"
#include "mysql/db/UUniQuery.h"

qint64 TDBWriteExecutor::TakeSkippedDuplicates()
{
    const qint64 count = FSkippedDuplicates;
    FSkippedDuplicates = 0;
    return count;
}

qint64 TDBWriteExecutor::TakeUnchangedRows()
{
    const qint64 count = FUnchangedRows;
    FUnchangedRows = 0;
    return count;
}

qint64 TDBWriteExecutor::TakeUncertainRows()
{
    const qint64 count = FUncertainRows;
    FUncertainRows = 0;
    return count;
}

TUniConnection *TDBWriteExecutor::Connection() const
{
    if (!DataSet || !DataSet->Connection())
        throw Exception(QStringLiteral("TDBWriteExecutor: the writer has no database connection"));
    return DataSet->Connection();
}
