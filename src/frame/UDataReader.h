#pragma once
// The row source interface of the record loop. A reader stands on one row at a time; columns are
// 0-based, rows 1-based. Values are display texts.
#include "frame/UCellValue.h"
#include "frame/URowPosition.h"
#include "frame/base/UObject.h"

#include <QString>

class TDataReader : public TObject {
public:

    // The current row's index as the reader counts it (1 is the first data row once positioned).
    virtual int GetRowIndex();
    // Where the reader stands: no place and the row index, whose text is " Row " and the index
    // (leading blank kept).
    virtual TRowPosition GetPosition();
    // The position's text, for messages.
    QString GetPositionText() { return GetPosition().Text(); }
    virtual bool GetHasHeader();
    // "DataReader class <name>\r\n Desc: <source description>"
    virtual QString Describe();

    // Opens the source. A reader whose row count is unknown stands on its first data row
    // afterwards; the record loop positions the others with GotoIndex(1).
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void OpenForRead();
    // Opens for reading at most rowLimit rows (a sample); the base simply opens.
    virtual void OpenFirst(int rowLimit);
    virtual void GotoIndex(int index) = 0;
    virtual bool HasData() = 0;
    virtual void Next() = 0;
    virtual QString GetFieldName(int column) = 0;
    virtual QString GetValue(int column) = 0;
    // The value the record loop writes; the base gives GetValue.
    virtual QString FilteredValue(int column);
    // The value of the column's cell beside its text, for sources whose cells hold numbers and
    // dates as values (workbooks); false when the cell has none of its own.
    virtual bool GetTypedValue(int /*column*/, TCellValue & /*cell*/) { return false; }
    // FilteredValue and GetTypedValue in one read, for the record loop: Kind ckNone where the cell
    // has no value of its own.
    virtual QString FilteredCell(int column, TCellValue &cell)
    {
        cell.Kind = TCellValue::ckNone;
        return FilteredValue(column);
    }
    virtual int GetRowCount() = 0;
    virtual int GetFieldCount() = 0;
    virtual bool IsRowCountUnknown();
    // One line naming the source, for the run log and the progress view.
    virtual QString GetSourceDescription() = 0;
    // Full path of the bad-rows file of this source.
    virtual QString GetBadFileName() = 0;
    // Where the columns are read ("file <path>", "sheet <name> of <path>"), for messages about a
    // column.
    virtual QString GetColumnsPlace() { return GetSourceDescription(); }
    // After Open: raises, naming the column and the place, when a column this reader was told to
    // show is not in the source as opened. Readers that show every column have nothing to check.
    virtual void CheckColumns() {}
    // The source was read past damage that may have changed or cut off its values; the reader
    // warned of it. Rows read from such a source are not the whole, true import.
    virtual bool SourceDamaged() { return false; }

    void SetHasHeader(bool hasHeader) { FHasHeader = hasHeader; }

protected:
    bool FHasHeader = false;
    int FRowIndex = 0;
};
