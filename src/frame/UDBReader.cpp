#include "frame/UDBReader.h"

#include "frame/UFileHelpers.h"

QString TDBReader::GetSourceDescription()
{
    if (SourceKind != QLatin1String("Table"))
        return QStringLiteral("From Query: ") + SqlText;
    if (!SchemaName.isEmpty())
        return QStringLiteral("From Table: ") + SchemaName + QLatin1Char('.') + TableName;
    return QStringLiteral("From Table: ") + TableName;
}

QString TDBReader::GetBadFileName()
{
    return RondeloDocumentsFolder() + QLatin1Char('/') + TableName.toLower() + QStringLiteral("_bad.csv");
}
