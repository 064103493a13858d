/*
 * Describes a decorator by its run-time class, followed by the reader it wraps.
 */
#include "frame/UFilterDataReader.h"

#include "frame/base/URttiUtil.h"

QString TFilterDataReader::Describe()
{
    return QStringLiteral("FilterDataReader class ") + TRttiUtil::RealClassName(*this) +
           QStringLiteral("\r\n") + QStringLiteral(" ") + Inner->Describe();
}
