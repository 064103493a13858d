/*
 * Lists a schema's tables and views from the connection's "Tables" metadata; both lists run the
 * same lookup and differ only in the TABLE_TYPE restriction.
 */
#include "mysql/UUniDBDictionary.h"

#include "mysql/UDBUtil.h"
#include "mysql/db/UUniMetaData.h"

QString TUniDBDictionary::GetConnectionTitle() const
{
    return ConnectionToTitle(RequireConnection());
}

QStringList TUniDBDictionary::GetTableNames(const QString &schema)
{
    return GetTableNamesOfType(schema, QStringLiteral("TABLE"));
}

QStringList TUniDBDictionary::GetViewNames(const QString &schema)
{
    return GetTableNamesOfType(schema, QStringLiteral("VIEW"));
}

std::unique_ptr<TUniQuery> TUniDBDictionary::NewQuery() const
{
    return std::make_unique<TUniQuery>(&RequireConnection());
}

QStringList TUniDBDictionary::GetTableNamesOfType(const QString &schema, const QString &tableType)
{
    TUniMetaData meta(&RequireConnection());
    meta.SetMetaDataKind(QStringLiteral("Tables"));
    // Catalog, schema and type must all be set before Open, which runs the lookup with them.
    meta.SetRestriction(QStringLiteral("TABLE_CATALOG"), RequireConnection().Database());
    meta.SetRestriction(QStringLiteral("TABLE_SCHEMA"), NormalizeName(schema));
    meta.SetRestriction(QStringLiteral("TABLE_TYPE"), tableType);
    meta.Open();
    QStringList names;
    // Names keep the order in which the metadata gives them; no match leaves the list empty.
    for (; !meta.Eof(); meta.Next())
        names.append(meta.FieldByName(QStringLiteral("TABLE_NAME")).AsString());
    return names;
}
