#pragma once
// The data dictionary: what the destination database says about itself (schemas, tables, views,
// column types, table descriptions) and a few SQL texts built from a qualified table name.
#include "frame/base/UObject.h"

#include <QString>
#include <QStringList>
#include <memory>

class TDBHelper;
class TTableInfo;
class TUniConnection;

class TDBDictionary : public TObject {
public:
    TDBDictionary();
    ~TDBDictionary() override;

    // Keeps the connection (not owned) and makes the dialect object of its provider.
    void SetConnection(TUniConnection *connection);
    TUniConnection *Connection() const { return FConnection; }
    TDBHelper &DBHelper() const;

    QString SelectedSchema;  // the schema chosen in the database tree

    virtual void FillIndexes(const QString &schema, const QString &table, TTableInfo &info);
    virtual void FillPrimaryKeys(const QString &schema, const QString &table, TTableInfo &info);
    virtual QString NormalizeName(const QString &name) const;
    virtual QString GetConnectionTitle() const = 0;
    virtual QStringList GetSchemaNames() = 0;
    virtual QString GetCurrentSchema() const = 0;
    virtual QStringList GetTableNames(const QString &schema) = 0;
    virtual QStringList GetViewNames(const QString &schema) = 0;
    // "name=type" entries.
    virtual QStringList GetDBFieldTypes(const QString &schema, const QString &table);
    virtual std::unique_ptr<TTableInfo> GetTableInfo(const QString &schema, const QString &table);
    // Columns that alone carry a unique index.
    virtual QStringList GetUniqueColumns(const QString &schema, const QString &table);
    virtual QString GetDropTableSql(const QString &schema, const QString &table) const;

    QString GetProviderName() const;
    bool UsesSchema() const;
    QString GetDatabaseName() const;
    QString GetQualifiedTableName(const QString &schema, const QString &table) const;
    QString GetSelectAllSql(const QString &schema, const QString &table) const;
    QString GetSelectCountSql(const QString &schema, const QString &table) const;
    // The table's field names; empty (and no error) when the table cannot be read.
    QStringList GetFieldNames(const QString &schema, const QString &table);
    bool CanQueryRecCount(const QString &sql) const;

protected:
    TUniConnection &RequireConnection() const;
    void FillColumns(const QString &schema, const QString &table, TTableInfo &info);

private:
    TUniConnection *FConnection = nullptr;
    std::unique_ptr<TDBHelper> FDBHelper;
};
