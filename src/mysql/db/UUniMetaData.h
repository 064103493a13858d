#pragma once
// Database metadata as a result set, by kind and restrictions, read from the server's
// information_schema with the restriction values bound as parameters.
//
// Kinds and their columns (all names upper case):
//  "Databases":    DATABASE_NAME
//  "Tables":       TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE ("TABLE" or "VIEW"), ENGINE
//  "Columns":      TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, POSITION, DATA_TYPE,
//                  DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE (1/0), DEFAULT_VALUE
//  "Indexes":      TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_CATALOG, INDEX_SCHEMA, INDEX_NAME,
//                  UNIQUE (1/0)
//  "IndexColumns": TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_CATALOG, INDEX_SCHEMA, INDEX_NAME,
//                  COLUMN_NAME, COLUMN_POSITION, SORT_ORDER ("ASC"/"DESC")
// Restrictions: TABLE_SCHEMA (the connection's database when empty; a MySQL catalog is a schema, so
// TABLE_CATALOG stands in for a missing TABLE_SCHEMA), TABLE_NAME, TABLE_TYPE, COLUMN_NAME,
// INDEX_NAME. Rows come ordered by schema, table, then position.
#include "mysql/db/UUniQuery.h"

#include <QMap>

class TUniMetaData : public TUniQuery {
public:
    explicit TUniMetaData(TUniConnection *connection = nullptr) : TUniQuery(connection) {}

    QString MetaDataKind() const { return FKind; }
    void SetMetaDataKind(const QString &kind) { FKind = kind; }
    // Restriction values by name (upper case); an empty value restricts nothing.
    void SetRestriction(const QString &name, const QString &value) { FRestrictions.insert(name.toUpper(), value); }
    QString Restriction(const QString &name) const { return FRestrictions.value(name.toUpper()); }
    void ClearRestrictions() { FRestrictions.clear(); }

    // Builds the query for the kind and runs it; an unknown kind raises EDatabaseError.
    void Open() override;
    void Execute() override { Open(); }

private:
    QString FKind;
    QMap<QString, QString> FRestrictions;
};
