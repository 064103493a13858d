#pragma once
// The MySQL dialect. Identifiers are always enclosed in grave accents (inner ones doubled), so no
// name a sheet header supplies can change the meaning of a statement; a name that is already a
// well-formed quoted identifier, or a dotted chain of them, is kept as it is.
#include "mysql/UDBHelper.h"

class TMysqlDBHelper : public TDBHelper {
public:
    QString QuoteName(const QString &name) const override;
    QString EscapeString(const QString &text) const override;
    int GetCommitCount() const override;
    QString GetUpsertSql(const QString &schema, const QString &table, const QStringList &expressions,
                         const QStringList &fields, const QString &keyField) const override;
    bool HasStringToDate() const override;
    QString GetStringToDateFunction(TFieldType fieldType) const override;
    QString GetTestSql() const override;
    QString GetLimitSql(const QString &sql, int rowCount) const override;
    QString GetClobTypeName() const override;
    bool CanQueryRecCount(const QString &sql) const override;
    void AdjustColumnTypes(QStringList &columnTypes) const override;
    QString QuoteLiteral(const QString &text) const override;

    // The row-size limit of a MySQL table and the bytes the adjustment counts per column.
    static constexpr int kMaxRowBytes = 65535;
    static constexpr int kLongestKeptVarchar = 250;

    static bool IsQuotedIdentifier(const QString &name);
};
