/*
 * Registers the MySQL helper, dictionary and date-format parser, and installs a parser factory
 * that first translates the destination's name into a database kind.
 */
#include "mysql/UMysqlClasses.h"

#include "frame/IDateFormatParser.h"
#include "frame/base/URttiUtil.h"
#include "frame/recognition/UDateFormatParser.h"
#include "mysql/UDBUtil.h"
#include "mysql/UMysqlDBDictionary.h"
#include "mysql/UMysqlDBHelper.h"
#include "mysql/UMysqlDateFormatParser.h"

namespace {

// A table structure names its destination by kind ("Mysql") or by provider name ("MySQL").
std::unique_ptr<IDateFormatParser> DateFormatParserOfDestination(const QString &kind)
{
    // An empty kind skips the translation and is passed on unchanged, leaving that case to
    // CreateDateFormatParserOfKind.
    return CreateDateFormatParserOfKind(kind.isEmpty() ? kind : ProviderToDBType(kind));
}

}  // namespace

void RegisterMysqlDialectClasses()
{
    TRttiUtil::RegisterClassType<TMysqlDBHelper>();
    TRttiUtil::RegisterClassType<TMysqlDBDictionary>();
    TRttiUtil::RegisterClassType<TMysqlDateFormatParser>();
    SetDateFormatParserFactory(&DateFormatParserOfDestination);
}
