/*
 * Runs the whole MySQL registration: the provider under an explicit name, the logon option under
 * its default one, then the dialect, table and conversion groups.
 */
#include "mysql/UMysqlDBClassInit.h"

#include "frame/base/URttiUtil.h"
#include "mysql/UMysqlClasses.h"
#include "mysql/UMysqlConvertClassInit.h"
#include "mysql/UMysqlDBLogonOption.h"
#include "mysql/UMysqlTableClasses.h"
#include "mysql/UUniProvider.h"

void RegisterMysqlDBClasses()
{
    TRttiUtil::RegisterClassType<TMySQLUniProvider>(QStringLiteral("MySQLUniProvider"));
    TRttiUtil::RegisterClassType<TMysqlDBLogonOption>();
    RegisterMysqlDialectClasses();
    InitMysqlTableClasses();
    RegisterMysqlConvertClasses();
}
