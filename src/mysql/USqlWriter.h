#pragma once
// Writes the statements of a run into an SQL file instead of the database: a UTF-8 file starts with
// SET NAMES, for "Replace" a DELETE comes first, then one statement per row with SQL literals in
// place of parameters, in the file's encoding (UTF-8 when none is named). A row holding a character the encoding cannot write (ANSI is
// Windows-1252) fails instead of reaching the file as "?". Rows of "Append" and "Replace" whose key
// is stored already are skipped when the file runs, as the database path skips them.
#include "frame/UFlatFileWriter.h"

#include <memory>
#include <vector>

class TSqlCreator;
class TTableStruct;

class TSqlWriter : public TFlatFileWriter {
public:
    TSqlWriter();
    ~TSqlWriter() override;

    bool NeedReadSourceSample() override { return true; }
    void ReadSourceSample(const TSampleRows &sample, const TSampleCellKinds &kinds) override;
    TSampleFindings GetSampleFindings() override;
    void InitBySourceTableStruct(TTableStruct &sourceStruct) override;
    void SetSourceColumnCount(int count) override { FSourceColumnCount = count; }
    void BeforeWork() override;
    // The statement of the rows is made again from the workbook's sample and number of columns.
    void BeforeNextItem() override { PrepareStatements(); }
    void BeginRecord() override;
    void SetValue(int index, const QString &value) override;
    bool TakesCellValue(int index) override;
    void SetCellValue(int index, const QString &text, const TCellValue &cell) override;
    void Write() override;

    void SetTableStruct(TTableStruct *tableStruct);
    TSqlCreator *GetSqlCreator() const { return SqlCreator.get(); }

    QString CurrentStatement;
    QString StatementTemplate;
    std::unique_ptr<TSqlCreator> SqlCreator;

private:
    void PrepareStatements();

    TTableStruct *FTableStruct = nullptr;  // the destination options' structure
    std::unique_ptr<TTableStruct> FStatementStruct;
    QStringList FValues;
    // The row's cell values, for the fields that take them (ckNone for the others).
    std::vector<TCellValue> FCells;
    QString FStatementTail;
    int FSourceColumnCount = -1;
};
