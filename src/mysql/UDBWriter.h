#pragma once
// The base of the database writers: the destination table structure (owned by the destination
// options) and the SQL text builder of the run.
//
// A run writes the fields the source gives values for. When the table has more fields than the
// source has columns (a session without a field map loads into every column of the table), the
// fields past the source's columns are left out of every statement, so their column defaults apply.
#include "frame/UDataWriter.h"

#include <memory>

class TSqlCreator;
class TTableStruct;

class TDBWriter : public TDataWriter {
public:
    TDBWriter();
    ~TDBWriter() override;

    QStringList GetFieldNames() override;
    bool NeedInitBySourceTableStruct() override { return false; }
    bool NeedReadSourceSample() override;
    void ReadSourceSample(const TSampleRows &sample, const TSampleCellKinds &kinds) override;
    TSampleFindings GetSampleFindings() override;
    void SetSourceColumnCount(int count) override;

    void SetTableStruct(TTableStruct *tableStruct);
    TTableStruct *GetTableStruct() const { return TableStruct; }
    QString GetLoadType() const;
    TSqlCreator *GetSqlCreator() const { return SqlCreator.get(); }

    TTableStruct *TableStruct = nullptr;
    std::unique_ptr<TSqlCreator> SqlCreator;

protected:
    // The structure the run's statements are built from: the table structure limited to the
    // fields the source gives values for, with the date formats of its sample. Raises when an
    // update key is among the fields left out.
    void PrepareStatementStruct();
    // A later workbook of a set: the statement structure takes its sample and number of columns.
    // True when the statements must be made again (other fields or date formats); otherwise only
    // the decimal readings change, and the SQL creator's number classes are found anew.
    bool RefreshStatementStruct();
    int ActiveFieldCount() const;

private:
    std::unique_ptr<TTableStruct> FStatementStruct;
    int FSourceColumnCount = -1;
};

// The structure `source` limited to its first `fieldCount` fields (all of them for a negative
// count), with its own date-format parser of the same database kind, and with the layouts its last
// sample detected in place of "auto detect".
std::unique_ptr<TTableStruct> CopyTableStruct(const TTableStruct &source, int fieldCount);
// CopyTableStruct for a source of `active` columns: the fields past them are left out, which the log
// says. Raises when the update key of an "Update" or "Upsert" is among them.
std::unique_ptr<TTableStruct> StatementStructOf(const TTableStruct &source, int active);
