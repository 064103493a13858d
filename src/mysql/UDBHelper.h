#pragma once
// The dialect object: everything in generated SQL that differs from one database kind to another
// (identifier quoting, literals, transactions, upsert text, string-to-date function, row limits,
// column-type adjustment). It holds no state.
#include "frame/UFieldType.h"
#include "frame/base/UObject.h"

#include <QString>
#include <QStringList>

class TDBHelper : public TObject {
public:
    virtual QString QuoteName(const QString &name) const;
    virtual QString EscapeString(const QString &text) const;
    virtual bool UseTransaction() const;
    virtual int GetCommitCount() const;
    virtual QString GetUpsertSql(const QString &schema, const QString &table, const QStringList &expressions,
                                 const QStringList &fields, const QString &keyField) const = 0;
    virtual QString GetParamExpr(const QString &paramName, const QString &dbType) const;
    virtual QString GetLobParamExpr(const QString &paramName, const QString &dbType) const;
    virtual QString GetLiteralDateValue() const;
    virtual bool HasStringToDate() const = 0;
    virtual QString GetStringToDateFunction(TFieldType fieldType) const;
    virtual QString GetTestSql() const;
    virtual QString GetLimitSql(const QString &sql, int rowCount) const;
    virtual QString QuoteSchemaName(const QString &name) const;
    virtual QString QuoteColumnName(const QString &name) const;
    virtual QString GetBlobTypeName() const;
    virtual QString GetClobTypeName() const;
    virtual int GetMaxIdentifierLength() const;
    virtual bool CanQueryRecCount(const QString &sql) const;
    virtual int GetMaxParamCount() const;
    virtual int GetMaxRowsPerStatement() const;
    virtual int GetMaxStatementLength() const;
    // Entries "name=type" of a proposed table; may change the types so that the row fits.
    virtual void AdjustColumnTypes(QStringList &columnTypes) const;

    // A text as an SQL literal that reads the same whatever the session's SQL mode is.
    virtual QString QuoteLiteral(const QString &text) const;

    // `schema`.`table`, or the table alone when the schema is blank; both trimmed first.
    QString GetQualifiedName(const QString &schema, const QString &table) const;
    // QuoteName of every entry, joined by "," without blanks.
    QString GetQuotedNameList(const QStringList &names) const;
};
