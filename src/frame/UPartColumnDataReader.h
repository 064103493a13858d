#pragma once
// Shows only the selected columns of an inner reader, in the selected order. The index list
// (0-based inner columns, -1 for an empty column) belongs to the source options.
#include "frame/UFilterDataReader.h"

#include <QStringList>

class TPartColumnDataReader : public TFilterDataReader {
public:
    TPartColumnDataReader(TDataReader *inner, const QStringList *columnIndexes);

    QString GetFieldName(int column) override;
    QString GetValue(int column) override;
    QString FilteredValue(int column) override;
    bool GetTypedValue(int column, TCellValue &cell) override;
    QString FilteredCell(int column, TCellValue &cell) override;
    int GetFieldCount() override { return ColumnIndexes->size(); }
    // Every selected column must be one of the inner reader's columns as opened: a saved
    // selection can outlive the columns of the workbook it was made for.
    void CheckColumns() override;

private:
    // The inner column shown as column; -1 for an empty one. A text that is not a whole number
    // raises a conversion error, a column beyond the selection a range error.
    int InnerColumn(int column) const;
    // The inner column shown as column, raising the selection error when the inner reader lacks it.
    int CheckedInnerColumn(int column);

    const QStringList *ColumnIndexes;
};

// Keeps the last column wrapper it made, freeing the one before; never frees the inner reader.
class TPartColumnDataReaderAdapter : public TObject {
public:
    TPartColumnDataReader *Wrap(TDataReader *reader, const QStringList *columnIndexes);

private:
    std::unique_ptr<TPartColumnDataReader> FReader;
};
