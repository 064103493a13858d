/*
 * Makes classes known to the registry at start-up and then loads two groups of settings; a further
 * class that is to be created by name needs its own line here.
 */
#include "mysql/UMysqlTableClasses.h"

#include "frame/base/URttiUtil.h"
#include "mysql/UBlobUnloadOptions.h"
#include "mysql/UDBFieldTypeMap.h"
#include "mysql/UDBImportSettings.h"
#include "mysql/UDBReadSettings.h"
#include "mysql/UMysqlTableCreator.h"
#include "mysql/USourceSchemaOptions.h"
#include "mysql/USourceTableOptions.h"
#include "mysql/UTableInfoMapper.h"
#include "mysql/UTableSourceOptions.h"
#include "mysql/UUniDBReader.h"

void InitMysqlTableClasses()
{
    TRttiUtil::RegisterClassType<TMysqlTableCreator>();
    // The database-as-source classes: no convert type of this program uses them, so they are
    // reached by name only.
    TRttiUtil::RegisterClassType<TUniDBReader>();
    TRttiUtil::RegisterClassType<TBlobUnloadOptions>();
    TRttiUtil::RegisterClassType<TSourceSchemaOptions>();
    TRttiUtil::RegisterClassType<TSourceTableOptions>();
    TRttiUtil::RegisterClassType<TTableSourceOptions>();
    TRttiUtil::RegisterClassType<TDBFieldTypeMap>();
    TRttiUtil::RegisterClassType<TTableInfoMapper>();
    // Both loads are static calls: the settings belong to the classes themselves, so no object has
    // to be kept or handed on.
    TDBImportSettings::Load();
    TDBReadSettings::Load();
}
