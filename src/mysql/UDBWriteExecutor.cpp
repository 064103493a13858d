/*
 * Gives write strategies the connection of their data set, raising an exception when either is
 * missing, so callers need no null check.
 */
#include "mysql/UDBWriteExecutor.h"

#include "frame/base/UException.h"
#include "mysql/db/UUniQuery.h"

TUniConnection *TDBWriteExecutor::Connection() const
{
    if (!DataSet || !DataSet->Connection())
        throw Exception(QStringLiteral("TDBWriteExecutor: the writer has no database connection"));
    return DataSet->Connection();
}
