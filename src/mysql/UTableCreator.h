#pragma once
// Designs a new table from a table description: cleans and checks names, offers the column types
// of its database kind, builds the CREATE TABLE text (with its primary key and indexes) and runs it
// through an SQL executor. Subclasses supply what differs per database kind.
//
// A subclass calls Initialize() at the end of its constructor, because the type lists and the
// dialect object come from its own overrides.
#include "frame/base/UObject.h"

#include <QString>
#include <QStringList>
#include <memory>

class TDBHelper;
class TFieldInfo;
class TSqlExecutor;
class TTableInfo;

class TTableCreator : public TObject {
public:
    TTableCreator();
    ~TTableCreator() override;

    void SetTableInfo(TTableInfo *tableInfo) { FTableInfo = tableInfo; }
    TTableInfo *TableInfo() const { return FTableInfo; }
    virtual void SetSqlExecutor(TSqlExecutor *executor) { FSqlExecutor = executor; }

    // Trimmed, stripped of quotes, brackets and characters not allowed, blanks and separators made
    // "_", cut to the longest name allowed, then in the kind's letter case:
    // "Unit Price (EUR)" gives "unit_price_eur" for MySQL.
    QString NormalizeTableName(const QString &name) const;
    QString NormalizeFieldName(const QString &name) const;
    // Empty when the name is acceptable; otherwise the message the dialog shows.
    QString CheckTableName(const QString &name) const;
    QString CheckFieldName(const QString &name) const;
    QString CheckIndexName(const QString &name) const;

    // Builds the statements from the table description. Key columns (primary key, sole column of a
    // unique index) become NOT NULL in the description. Raises when a default value cannot be
    // written for its column's type.
    void BuildSql();
    // The CREATE TABLE text, CR LF, then every separate index statement followed by CR LF.
    QString GetSqlText() const;
    // BuildSql, then RunSql.
    bool Execute();
    // Runs the statements last built; the result is that of the CREATE TABLE. An error that the
    // executor raises propagates.
    bool RunSql();

    const QString &CreateSql() const { return FCreateSql; }
    const QStringList &IndexSqls() const { return FIndexSqls; }
    // The column names of the last build, unique without regard to case, in column order.
    const QStringList &FieldNames() const { return FFieldNames; }
    const QStringList &FieldTypes() const { return FFieldTypes; }
    const QString &DefaultType() const { return FDefaultType; }
    const QStringList &FieldTypeModes() const { return FFieldTypeModes; }
    const QStringList &NonKeyTypes() const { return FNonKeyTypes; }
    const QStringList &StripChars() const { return FStripChars; }
    const QStringList &IllegalChars() const { return FIllegalChars; }
    const QStringList &ReplaceChars() const { return FReplaceChars; }
    const QStringList &WideChars() const { return FWideChars; }

    virtual int GetMaxTableNameLength() const { return 255; }
    // Also the limit of index and key names.
    virtual int GetMaxFieldNameLength() const { return 255; }
    virtual QString NormalizeName(const QString &name) const { return name; }
    virtual bool AllowAutoIncrement() const { return false; }
    virtual bool AllowDefaultValue() const { return true; }
    virtual bool AllowNotNull() const { return true; }
    virtual bool AllowIndexes() const { return true; }

protected:
    // Fills the type lists, the character lists, the dialect object and the type modes.
    void Initialize();

    virtual void BeforeExecute() {}
    virtual void AfterExecute() {}
    virtual void CreateDBHelper() = 0;
    virtual QString GetQualifiedTableName() const;
    virtual QString GetColumnTypeText(const QString &type) const { return type; }
    // The default clause of the column in FieldInfo(), which has a default value.
    virtual QString GetDefaultClause() const = 0;
    virtual QString GetAutoIncrementClause() const = 0;
    virtual QString GetTableSuffix() const { return QString(); }
    // False: index names get the table name appended so that they are unique in the schema.
    virtual bool IndexNamesPerTable() const { return true; }
    // True: indexes are declared inside CREATE TABLE, so the table is created with all of its
    // indexes or not at all; false: they are separate CREATE INDEX statements.
    virtual bool DeclaresIndexesInTable() const { return false; }
    virtual void LoadFieldTypes() = 0;
    virtual void LoadNonKeyTypes() = 0;

    TDBHelper &DBHelper() const { return *FDBHelper; }
    const TFieldInfo &FieldInfo() const { return *FFieldInfo; }

    std::unique_ptr<TDBHelper> FDBHelper;
    QStringList FFieldTypes;
    QStringList FNonKeyTypes;
    QString FDefaultType;

private:
    QString NormalizeNameOf(const QString &name, int maxLength) const;
    QString CheckNameOf(const QString &what, const QString &name, int maxLength) const;
    void MarkKeyColumnsNotNull();
    void MakeUniqueFieldNames();
    void LoadFieldInfo(int column);
    QString ColumnText() const;
    QString PrimaryKeyClause(const QStringList &keyColumns) const;
    // The index declarations: inside CREATE TABLE, or as separate statements.
    void BuildIndexes(QStringList &tableLines);
    QString FieldNameOfColumn(const QString &column) const;
    bool IsPrimaryKeyColumn(const QString &column) const;

    QString FCreateSql;
    QStringList FIndexSqls;
    QStringList FStripChars;
    QStringList FIllegalChars;
    QStringList FReplaceChars;
    QStringList FWideChars;
    QStringList FLongestFirstReplaceChars;
    TTableInfo *FTableInfo = nullptr;
    std::unique_ptr<TFieldInfo> FFieldInfo;
    TSqlExecutor *FSqlExecutor = nullptr;
    QStringList FFieldNames;
    QStringList FFieldTypeModes;
};

// A flag of a table description read as a boolean: "-1", "1" or any other non-zero number and
// "true" are true; "0", "false", empty and anything unreadable are false.
bool TableInfoFlag(const QString &text);
