/*
 * Holds the schema choice of a database source and the table list that follows from it. Attaching
 * a dictionary picks the schema and reads the names; loading a session section replaces schema and
 * view switch, then reads the names again. The list is derived data: it is neither saved nor
 * compared.
 */
#include "mysql/USourceSchemaOptions.h"

#include "frame/UIniHelpers.h"
#include "mysql/UDBDictionary.h"

void TSourceSchemaOptions::SetDictionary(TDBDictionary *dictionary)
{
    FDictionary = dictionary;
    // A null dictionary returns here, so Schema and the names read earlier stay as they were.
    if (!FDictionary)
        return;
    Schema = FDictionary->SelectedSchema.isEmpty() ? FDictionary->GetCurrentSchema() : FDictionary->SelectedSchema;
    FillTableNames();
}

void TSourceSchemaOptions::FillTableNames()
{
    TableNames.clear();
    if (!FDictionary)
        return;
    TableNames = FDictionary->GetTableNames(Schema);
    if (ShowViews)
        TableNames += FDictionary->GetViewNames(Schema);
}

void TSourceSchemaOptions::SaveToFile(const QString &fileName, const QString &section)
{
    TMyIniFile ini = SessionIniFile(fileName);
    ini.WriteString(section, QStringLiteral("SourceSchema"), Schema);
    ini.WriteBool(section, QStringLiteral("ShowViews"), ShowViews);
}

void TSourceSchemaOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    const TMyIniFile ini = SessionIniFile(fileName);
    Schema = ini.ReadString(section, QStringLiteral("SourceSchema"), QString());
    // The older key is read only when the newer one is missing or empty.
    if (Schema.isEmpty())
        Schema = ini.ReadString(section, QStringLiteral("Schema"), QString());
    ShowViews = ini.ReadBool(section, QStringLiteral("ShowViews"), false);
    // Runs last because the list depends on both the schema and the view switch just read.
    FillTableNames();
}

bool TSourceSchemaOptions::IsEqual(const TDataConvertModel &other) const
{
    const auto *schema = dynamic_cast<const TSourceSchemaOptions *>(&other);
    return schema && schema->Schema == Schema && schema->ShowViews == ShowViews;
}

QString TSourceSchemaOptions::Describe()
{
    return TDataConvertModel::Describe() + QStringLiteral("\r\n Schema: ") + Schema +
           QStringLiteral("\r\n ShowViews: ") + (ShowViews ? QStringLiteral("1") : QStringLiteral("0"));
}
