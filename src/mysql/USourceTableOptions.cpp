/*
 * Keeps the chosen source table's name in a session section, compares it and describes it; schema
 * and view switch are neither stored nor compared here.
 */
#include "mysql/USourceTableOptions.h"

#include "frame/UIniHelpers.h"

void TSourceTableOptions::SaveToFile(const QString &fileName, const QString &section)
{
    SessionIniFile(fileName).WriteString(section, QStringLiteral("SourceTable"), TableName);
}

void TSourceTableOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    const TMyIniFile ini = SessionIniFile(fileName);
    TableName = ini.ReadString(section, QStringLiteral("SourceTable"), QString());
    // The older key serves only when the newer one gives no name, so a newer entry wins where both
    // exist.
    if (TableName.isEmpty())
        TableName = ini.ReadString(section, QStringLiteral("Table"), QString());
}

bool TSourceTableOptions::IsEqual(const TDataConvertModel &other) const
{
    const auto *table = dynamic_cast<const TSourceTableOptions *>(&other);
    return table && table->TableName == TableName;
}

QString TSourceTableOptions::Describe()
{
    return TDataConvertModel::Describe() + QStringLiteral("\r\n Table: ") + TableName;
}
