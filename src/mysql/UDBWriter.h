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
    // fields the source gives values for. Raises when an update key is among the fields left out.
    void PrepareStatementStruct();
    int ActiveFieldCount() const;

private:
    std::unique_ptr<TTableStruct> FStatementStruct;
    int FSourceColumnCount = -1;
};

// The structure `source` limited to its first `fieldCount` fields (all of them for a negative
// count), with its own date-format parser of the same database kind.
std::unique_ptr<TTableStruct> CopyTableStruct(const TTableStruct &source, int fieldCount);
