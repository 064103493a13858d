#pragma once
// The destination table of a session: schema, table, load type, update key, the optional SQL file
// and the per-field settings of the field map. It keeps the structure of the live table and makes
// the run's writer: the table writer, or the SQL-file writer when an SQL file is named.
#include "frame/UDestOptions.h"

#include <memory>

class TDestSchemaOptions;
class TDestTableOptions;
class TDBTableStruct;
class TDBObjectFactory;
class TDBWriter;
class TSqlWriter;

class TTableDestOptions : public TDestOptions {
public:
    TTableDestOptions();
    ~TTableDestOptions() override;

    void SaveToFile(const QString &fileName, const QString &section) override;
    void LoadFromFile(const QString &fileName, const QString &section) override;
    bool IsEqual(const TDataConvertModel &other) const override;
    void AfterLoad() override;
    QString Describe() override;

    std::unique_ptr<TDataWriter> CreateDataWriter() override;
    void FreeDataWriter() override;
    void ConfigDataWriter() override;
    bool NeedConvertData() override;
    QString GetDestDescription() override;
    QString GetDestName() override;
    void InitDefaultItems() override;

    TDBObjectFactory *GetDBObjectFactory() const;
    QString GetDestSchema() const;
    QString GetDestTable() const;
    QString GetLoadType() const;
    QString GetUpdateKey() const;
    QString GetSaveToSqlFile() const;
    QString GetSqlToSqlEncoding() const;
    // "name=type" of every column of the table.
    QStringList GetDBFieldTypes() const;
    QStringList GetDestFieldNames() const;
    TDBTableStruct *GetTableStruct() const { return TableStruct.get(); }

    // The "DestFields" text of the mapped fields.
    QString FieldListText() const;
    // Reads a "DestFields" text into the field items (replacing them).
    void ParseFieldList(const QString &text);

    std::unique_ptr<TDestSchemaOptions> SchemaOptions;
    std::unique_ptr<TDestTableOptions> TableOptions;
    std::unique_ptr<TDBTableStruct> TableStruct;

protected:
    void RefreshBeforeRun() override;

private:
    bool WritesToSqlFile() const;
    void UseDestinationSpelling();
    // Rebuilds the structure from the options and the live table.
    void RebuildStruct();
    // What the structure is built from: the connection, schema, table, load type, key and field map.
    QStringList StructInputs() const;

    // A command-line run loads its session and runs it at once: the structure read by the load is
    // what the run's first refresh would read again, so that refresh keeps it when the inputs are
    // the same. Windows never keep it: a table may change while a loaded session waits in them.
    QStringList FLoadedInputs;
    bool FLoadedStructCurrent = false;
};
