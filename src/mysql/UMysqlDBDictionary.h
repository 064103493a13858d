#pragma once
// The MySQL and MariaDB dictionary, read from INFORMATION_SCHEMA with schema and table names bound
// as parameters. An empty schema means the connection's current database.
#include "mysql/UUniDBDictionary.h"

class TMysqlDBDictionary : public TUniDBDictionary {
public:
    QStringList GetSchemaNames() override;
    QString GetCurrentSchema() const override;
    QStringList GetTableNames(const QString &schema) override;
    QStringList GetViewNames(const QString &schema) override;
    QStringList GetDBFieldTypes(const QString &schema, const QString &table) override;
    std::unique_ptr<TTableInfo> GetTableInfo(const QString &schema, const QString &table) override;

    // A column default as MySQL reports it: MariaDB quotes text defaults ('abc') and writes NULL
    // for "no default"; both are brought to MySQL's form (abc, empty).
    static QString NormalizeDefault(const QString &reported, bool isNull, bool mariaDb);

private:
    QStringList TableNamesOfTypes(const QString &schema, const QString &typeList);
};
