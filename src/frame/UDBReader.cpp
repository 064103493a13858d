#include "frame/UDBReader.h"

#include <QDir>
#include <QStandardPaths>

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
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Rondelo");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + TableName.toLower() + QStringLiteral("_bad.csv");
}
