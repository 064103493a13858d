#include "mysql/UMysqlClasses.h"

#include "frame/base/URttiUtil.h"
#include "mysql/UMysqlDBDictionary.h"
#include "mysql/UMysqlDBHelper.h"
#include "mysql/UMysqlDateFormatParser.h"

void RegisterMysqlDialectClasses()
{
    TRttiUtil::RegisterClassType<TMysqlDBHelper>();
    TRttiUtil::RegisterClassType<TMysqlDBDictionary>();
    TRttiUtil::RegisterClassType<TMysqlDateFormatParser>();
}
