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
    // A table name may hold path separators ("a/../b" is a legal quoted name); the file must stay
    // in the folder, since a bad-rows file that receives no row is deleted at the end of the run.
    QString name = TableName.toLower();
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return RondeloDocumentsFolder() + QLatin1Char('/') + name + QStringLiteral("_bad.csv");
}
