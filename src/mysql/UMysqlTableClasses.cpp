#include "mysql/UMysqlTableClasses.h"

#include "frame/base/URttiUtil.h"
#include "mysql/UDBImportSettings.h"
#include "mysql/UDBReadSettings.h"
#include "mysql/UMysqlTableCreator.h"

void InitMysqlTableClasses()
{
    TRttiUtil::RegisterClassType<TMysqlTableCreator>();
    TDBImportSettings::Load();
    TDBReadSettings::Load();
}
