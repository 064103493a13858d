/*
 * Registers the writer, date-format parser and destination options of a conversion, and installs
 * CreateDateFormatParserOfKind itself as the parser factory, with no step in between.
 */
#include "mysql/UMysqlConvertClassInit.h"

#include "frame/IDateFormatParser.h"
#include "frame/base/URttiUtil.h"
#include "frame/recognition/UDateFormatParser.h"
#include "mysql/UMysqlDateFormatParser.h"
#include "mysql/UMysqlWriter.h"
#include "mysql/UTableDestOptions.h"

void RegisterMysqlConvertClasses()
{
    TRttiUtil::RegisterClassType<TMysqlWriter>();
    TRttiUtil::RegisterClassType<TMysqlDateFormatParser>();
    TRttiUtil::RegisterClassType<TTableDestOptions>();
    SetDateFormatParserFactory(&CreateDateFormatParserOfKind);
}
