/*
 * Supplies the INSERT text, preparing the SQL creator before each request.
 */
#include "mysql/UBatchOperateExecutor.h"

#include "mysql/USqlCreator.h"

QString TBatchOperateExecutor::InsertSql() const
{
    SqlCreator->Prepare();
    return SqlCreator->GetInsertExprSql();
}
