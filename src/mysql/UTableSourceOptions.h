#pragma once
// A database table as the source of a session: its schema and table models, the reader over the
// source connection and the table's live structure. The selected columns are chosen by the select
// list of the reader's statement, in the selected order, so the reader needs no column view.
//
// It works over the source database object factory and the source convert object factory; the
// program sets up neither, so a caller hands them over (SetObjectFactories) or every operation that
// needs the database fails with an error naming the table.
#include "frame/USourceOptions.h"

#include <memory>

class TDBConvertObjectFactory;
class TDBHelper;
class TDBObjectFactory;
class TDBTableStruct;
class TSourceSchemaOptions;
class TSourceTableOptions;

class TTableSourceOptions : public TSourceOptions {
public:
    // Takes the process-wide source factories (absent in this program).
    TTableSourceOptions();
    ~TTableSourceOptions() override;

    // The source database (neither owned): its dialect object is made for its kind, the schema
    // model takes its dictionary's schema and table names, and the structure reads through it.
    void SetObjectFactories(TDBObjectFactory *dbFactory, TDBConvertObjectFactory *convertFactory);

    // The selection keys of the base, then "SourceSchema", "ShowViews" and "SourceTable". Loading a
    // section named "unload" (any case) without a selection takes the older "SelectedFields" (or
    // "UnloadFields"): names separated by ",", each maybe in double quotes.
    void SaveToFile(const QString &fileName, const QString &section) override;
    void LoadFromFile(const QString &fileName, const QString &section) override;
    bool IsEqual(const TDataConvertModel &other) const override;
    // The base description, the selected fields' field types and the table's column types.
    QString Describe() override;

    std::unique_ptr<TTableStruct> CreateTableStruct() override;
    // The reader itself: its statement already selects the chosen columns in the chosen order.
    TDataReader *GetDataReader() override;
    // A reader of the source convert object factory.
    std::unique_ptr<TDataReader> CreateDataReader() override;
    // The reader reads the selected columns (GetSelectSql).
    void ConfigDataReader() override;
    // The reader reads every column of the table.
    void PrepareSampleReader() override;
    // The structure is read from the live table; the selected names become its field names.
    void ApplyFieldNames() override;
    // Selected names without positions (older session files) find their positions first.
    void CheckSelectedColumns() override;
    // "DB: <logon title>, Table: [schema.]table".
    QString GetSourceDescription() override;
    QString GetSourceName() override;
    // The table becomes the source, item and source name.
    void SetSource(const QString &table) override;
    // No parameters: a table source takes none.
    void SetParam(const QString &key, const QString &value) override;
    QString GetParam(const QString &key) override;

    // "select <quoted selected names> from <qualified table>"; "select *" without a selection.
    QString GetSelectSql();
    QString GetSchema() const;
    QString GetTableName() const;
    TDBTableStruct *GetDBTableStruct() const;

    std::unique_ptr<TSourceSchemaOptions> SchemaOptions;
    std::unique_ptr<TSourceTableOptions> TableOptions;

private:
    // Raises an error naming the table and the operation when no source database is set.
    void RequireSource(const QString &operation) const;
    QString QualifiedTableName(const QString &operation);
    void ConfigReader(const QString &sql);
    QStringList SelectedColumnNames() const;

    TDBObjectFactory *FDBFactory = nullptr;
    TDBConvertObjectFactory *FConvertFactory = nullptr;
    std::unique_ptr<TDBHelper> FDBHelper;
};
