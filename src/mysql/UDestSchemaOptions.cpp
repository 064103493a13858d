/*
 * Keeps the schema name a session writes to. A new object proposes the connection's current
 * schema, and loading a session replaces that proposal.
 */
#include "mysql/UDestSchemaOptions.h"

#include "frame/UDBConvertApp.h"
#include "frame/UIniHelpers.h"
#include "mysql/UDBDictionary.h"
#include "mysql/UDBObjectFactory.h"
#include "mysql/db/UUniConnection.h"

TDestSchemaOptions::TDestSchemaOptions()
{
    TDBObjectFactory *factory = GDestDBObjectFactory;
    TDBDictionary *dictionary = factory ? factory->GetDictionary() : nullptr;
    // Asks only a connection that is already open, so creating the options does not depend on a
    // reachable server.
    if (dictionary && dictionary->Connection() && dictionary->Connection()->Connected())
        Schema = dictionary->GetCurrentSchema();
}

void TDestSchemaOptions::SaveToFile(const QString &fileName, const QString &section)
{
    TMyIniFile ini(fileName);
    ini.WriteString(section, QStringLiteral("DestSchema"), Schema);
}

void TDestSchemaOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    const TMyIniFile ini = SessionIniFile(fileName);
    // A file with neither key leaves Schema empty; the constructor's proposal is not kept.
    Schema = ini.ReadString(section, QStringLiteral("DestSchema"), QString());
    if (Schema.isEmpty())
        Schema = ini.ReadString(section, QStringLiteral("Schema"), QString());
}

bool TDestSchemaOptions::IsEqual(const TDataConvertModel &other) const
{
    const auto *schema = dynamic_cast<const TDestSchemaOptions *>(&other);
    // The cast gives null for another kind of model, which then counts as different.
    return schema && Schema == schema->Schema;
}
