#pragma once
// The source side of a session: which columns are selected, the source's column names and its
// sample, and the reader the run reads from. Concrete sources (the spreadsheet source) make the
// reader and configure it.
#include "frame/UDataConvertModel.h"
#include "frame/USampleRows.h"

#include <QStringList>
#include <memory>

class TDataReader;
class TTableStruct;
class TPartColumnDataReaderAdapter;

class TSourceOptions : public TDataConvertModel {
public:
    // Rows read into the sample when the source is loaded.
    static constexpr int SampleRowCount = 10;

    TSourceOptions();
    ~TSourceOptions() override;

    void SaveToFile(const QString &fileName, const QString &section) override;
    void LoadFromFile(const QString &fileName, const QString &section) override;
    bool IsEqual(const TDataConvertModel &other) const override;
    // Opens the source and reads its column names and up to SampleRowCount rows.
    void AfterLoad() override;
    QString Describe() override;

    virtual std::unique_ptr<TTableStruct> CreateTableStruct();
    // The reader the run reads from: the reader itself, or a column-subset view over it when the
    // run does not read every column in order (ChooseReadColumns, made again here).
    virtual TDataReader *GetDataReader();
    virtual std::unique_ptr<TDataReader> CreateDataReader() = 0;
    virtual void ConfigDataReader() = 0;
    virtual void PrepareSampleReader();
    virtual void ApplyFieldNames();
    virtual void CheckSelectedColumns();
    virtual bool GetHasHeader();
    virtual void BeforePrepareConvert();
    // Position of the name in OriginNames, letter case ignored; -1 when absent.
    virtual int IndexOfColumn(const QString &name);
    virtual void InitTableStruct();
    virtual QString GetSourceDescription() = 0;
    virtual QString GetSourceName() = 0;
    virtual void SetSource(const QString &source) = 0;
    virtual void SetParam(const QString &key, const QString &value) = 0;
    virtual QString GetParam(const QString &key) = 0;

    void PrepareConvert();
    // Whether the session holds a column selection of its own ("Columns" not empty). Without one,
    // the columns are chosen again from each workbook's own columns.
    bool HoldsColumnSelection() const { return !SelectedIndexes.isEmpty(); }
    // Fills ReadIndexes and ReadNames for the source as last opened (OriginNames), leaving the
    // session's own selection as it is.
    void ChooseReadColumns();
    // ReadIndexes are every column of the source, in order.
    bool ReadsAllColumns() const;
    void ClearSample();
    QStringList GetSelectedColumnNames() const;
    void SelectedIndexesFromNames();
    void SelectAllColumns();
    bool IsAllColumnsSelected();
    int SelectedColumnCount() const { return SelectedIndexes.size(); }
    int OriginColumnCount() const { return OriginNames.size(); }
    bool IsColumnSelected(int index) const { return IndexOfSelectedColumn(index) >= 0; }
    int IndexOfSelectedColumn(int index) const;
    void ClearColumnSelection();
    void AddSelectedColumn(int index, const QString &name);
    // A set whose items do not share one column selection starts every item from scratch.
    void ClearSelectionUnlessMapped();
    QStringList GetFieldTypeTexts() const;
    void FreeDataReader();

    // The reader itself (not the column-subset view); made on first use.
    TDataReader *GetRawDataReader();
    TTableStruct *GetTableStruct() const { return TableStruct.get(); }

    QString SetType = QStringLiteral("SetType1To1");
    QString SourceName;
    QString ItemName;
    bool MapColumns = false;
    // The session's column selection, as its file holds it; a run never changes it.
    QStringList SelectedIndexes;  // 0-based column numbers as texts
    QStringList SelectedNames;
    // The columns a run reads from the source now open, made by ChooseReadColumns: 0-based
    // positions (-1 for a named column the source lacks) and their names.
    QStringList ReadIndexes;
    QStringList ReadNames;
    QStringList OriginNames;
    TSampleRows SampleRows;
    // What each sample cell holds as a value of its own, beside its text in SampleRows.
    TSampleCellKinds SampleCellKinds;
    // The sample as the run's reader shows it: the read columns in their order (empty values for a
    // column the source lacks). SampleRows itself has every column of the source.
    TSampleRows GetReaderSampleRows();
    // The kinds of the cells of GetReaderSampleRows, in the same columns.
    TSampleCellKinds GetReaderSampleCellKinds();
    // SampleRows with its date cells emptied: a date format is proposed from text cells alone,
    // since a date cell goes into a date field by its value.
    TSampleRows GetSampleWithoutDateValues() const;

protected:
    std::unique_ptr<TDataReader> DataReader;
    std::unique_ptr<TTableStruct> TableStruct;

private:
    // Owns the column-subset view over DataReader; declared after it so the view goes first.
    std::unique_ptr<TPartColumnDataReaderAdapter> FColumnAdapter;
};
