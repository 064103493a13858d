#pragma once
// The table creator of MySQL and MariaDB. Tables are created in utf8mb4, so keys on varchar(255)
// columns need MySQL 5.7.7 or MariaDB 10.2.2 (their longer index prefixes). Indexes are declared
// inside CREATE TABLE: the table is created with all of them or not at all.
#include "mysql/UTableCreator.h"

class TMysqlTableCreator : public TTableCreator {
public:
    TMysqlTableCreator();

    int GetMaxTableNameLength() const override { return 64; }
    int GetMaxFieldNameLength() const override { return 64; }
    QString NormalizeName(const QString &name) const override { return name.toLower(); }
    bool AllowAutoIncrement() const override { return true; }

    // A default value naming the current date or time (now(), CURRENT_TIMESTAMP, curdate()...).
    static bool IsCurrentTimeFunction(const QString &value);

protected:
    void CreateDBHelper() override;
    QString GetDefaultClause() const override;
    QString GetAutoIncrementClause() const override { return QStringLiteral(" AUTO_INCREMENT"); }
    QString GetTableSuffix() const override;
    bool DeclaresIndexesInTable() const override { return true; }
    void LoadFieldTypes() override;
    void LoadNonKeyTypes() override;
};
