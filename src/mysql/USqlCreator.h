#pragma once
// The SQL texts of one destination table: the parameterised statement that stores a row for the
// run's load type (INSERT, UPDATE by key, upsert), the statements that empty the table, and for the
// SQL-file writer the same statement with SQL literals in place of the parameters. It names the
// parameters, sorts the fields into date, number and large-object fields and keeps the number class
// found for each field.
#include "frame/UFieldType.h"
#include "frame/base/UObject.h"
#include "frame/recognition/UNumberFormatParser.h"
#include "mysql/UCellValueText.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TDBHelper;
class TDateFormatParser;
class TTableStruct;

class TSqlCreator : public TObject {
public:
    TSqlCreator();
    ~TSqlCreator() override;

    // Keeps the structure (not owned) and makes the dialect object of its database kind.
    void SetTableStruct(TTableStruct *structure);
    TTableStruct *TableStruct() const { return FTableStruct; }
    TDBHelper &DBHelper() const { return *FDBHelper; }
    TDateFormatParser &DateParser() const;

    // The locale whose decimal separator the "DB" number target writes (the process's by default).
    void SetFormatSettings(const TFormatSettings &settings) { FNumberParser = TNumberFormatParser(settings); }

    // Number fields given from outside by their field types (the SQL-file writer's source types).
    void SetFieldTypes(const QHash<QString, TFieldType> &fieldTypes);

    // Parameter names, field classes, number classes and value expressions for a run.
    void Prepare();
    // A new workbook: each field's number class is fixed again by its first value, and its
    // decimal reading comes from the structure's, which its sample decided.
    void ResetNumberClasses();
    // Prepare, then the statement of the load type.
    QString GetWriteSql();
    QString GetInsertExprSql() const;
    // Prepare, then an INSERT with plain parameters (GetParamName of each field), for array binding.
    QString GetInsertParamSql();
    // Raises when no field is the key field: an UPDATE without a key would change every row.
    QString GetUpdateSql() const;
    QString GetUpsertSql() const;
    QString GetTruncateSql() const;
    QString GetDeleteSql() const;
    QString GetQualifiedTableName() const;

    int FieldCount() const;
    QString GetParamName(int index) const;
    // The value expression of field `index` in the write statements: ":param", or the date
    // expression around it (after Prepare).
    QString GetValueExpr(int index) const { return FValueExprs.value(index); }
    TFieldType GetFieldType(int index) const;
    QString GetDBFieldType(int index) const;
    bool IsDateField(const QString &fieldName) const;
    // What field `index` does with a cell's value: after Prepare, as the field's value expression
    // was built for it.
    TCellTarget CellTargetOf(int index) const;
    bool IsNumberField(const QString &fieldName) const;
    bool IsLobField(const QString &fieldName) const;
    bool HasLobFields() const { return !FLobFields.isEmpty(); }
    bool HasBinaryLob() const { return FHasBinaryLob; }
    // "null" and "(null)" for every field, and the field's own null text in any letter case: the
    // value is SQL NULL on the parameter path and in SQL text alike.
    bool IsNullValue(const QString &fieldName, const QString &value) const;
    // Texts that stand for no date; callers pass the value lower-cased and trimmed.
    static bool IsNullDate(const QString &text);

    QString PrepareDateValue(const QString &fieldName, const QString &value);
    // The value as a number text; the field's first value fixes its number class, its sample (or
    // else its first value) its decimal reading. A value that does not fit the reading raises
    // EConvertError naming it. Target "SQL" for SQL text, "DB" for the locale-aware conversion of
    // typed parameters.
    QString ParseNumber(int index, const QString &value, const QString &target);
    TNumberFormat NumberClass(int index) const;
    TDecimalReading DecimalReading(int index) const;
    // The value as a date-time under the field's date format (detected from this value when the
    // structure has none yet).
    QDateTime ParseDate(int index, const QString &value);
    void ClearDateFormats();

    // The value expression of field `index` with the value as an SQL literal in place of the
    // parameter: "null", a quoted or hexadecimal text, a number, str_to_date('...','fmt').
    QString GetLiteralExpr(int index, const QString &value);
    // The write statement of the load type with every field's literal, built in one pass.
    // Where `cells` holds a field's cell value, the literal comes from that value
    // (TFieldValueConverter::ConvertCell).
    QString GetWriteSqlWithValues(const QStringList &values, const std::vector<TCellValue> &cells = {});
    // The literal of field `index` from a cell's value, else from its text.
    QString GetCellLiteralExpr(int index, const QString &text, const TCellValue &cell);
    // In `sql`, every occurrence of field `index`'s value expression outside quoted texts and names
    // becomes its literal expression. A longer parameter that starts with this one's name is left alone.
    virtual QString ReplaceParamWithValue(const QString &sql, int index, const QString &value);

    static QString MakeUniqueName(const QString &name, int maxLength, int counterLength);

private:
    void MakeParamNames();
    void ClassifyFields();
    void BuildValueExprs();
    QString DateExpr(int index, const QString &argument) const;
    // The str_to_date format field `index`'s expression reads its text with; empty when the text
    // goes to the column as it is.
    QString DateReadFormat(int index) const;
    QString MarkedDateExpr(int index, const QString &argument) const;
    TCellTarget MakeCellTarget(int index) const;
    QString BuildInsert(const QStringList &exprs) const;
    QString BuildUpdate(const QStringList &exprs) const;
    QString BuildUpsert(const QStringList &exprs) const;
    QString BuildForLoadType(const QStringList &exprs) const;
    const QStringList &FieldNames() const;
    QString FieldName(int index) const;

    TTableStruct *FTableStruct = nullptr;
    std::unique_ptr<TDBHelper> FDBHelper;
    std::unique_ptr<TDateFormatParser> FOwnDateParser;  // when the structure holds none of ours
    TNumberFormatParser FNumberParser;
    bool FHasBinaryLob = false;
    QStringList FParamNames;
    QStringList FDateFields;
    QStringList FNumberFields;
    QStringList FLobFields;
    QStringList FValueExprs;
    std::vector<TCellTarget> FCellTargets;  // per field, made with FValueExprs
    QStringList FNumberFieldTypes;
    std::vector<TNumberFormat> FNumberClasses;
    std::vector<TDecimalReading> FDecimalReadings;
};
