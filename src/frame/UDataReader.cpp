/*
 * Supplies the defaults of a reader, most of which forward to the virtual methods a concrete
 * reader implements, so overriding Open or GetValue also changes OpenForRead, OpenFirst and
 * FilteredValue.
 */
#include "frame/UDataReader.h"

#include "frame/base/URttiUtil.h"

int TDataReader::GetRowIndex()
{
    return FRowIndex;
}

TRowPosition TDataReader::GetPosition()
{
    return {QString(), GetRowIndex()};
}

bool TDataReader::GetHasHeader()
{
    return FHasHeader;
}

QString TDataReader::Describe()
{
    return QStringLiteral("DataReader class ") + TRttiUtil::RealClassName(*this) + QStringLiteral("\r\n") +
           QStringLiteral(" Desc: ") + GetSourceDescription();
}

void TDataReader::OpenForRead()
{
    Open();
}

// The row limit is ignored, so a caller may get more rows than it asked for.
void TDataReader::OpenFirst(int)
{
    Open();
}

QString TDataReader::FilteredValue(int column)
{
    return GetValue(column);
}

bool TDataReader::IsRowCountUnknown()
{
    return false;
}
