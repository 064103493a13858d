#pragma once
// A workbook file seen as a list of sheets: their names, row counts and first rows, and the cells
// of one current sheet. Two kinds exist: the built-in workbook component (TNativeExcelObject) and
// an OLE DB provider (TAdoExcelObject); the reader chooses between them.
#include "frame/UCellValue.h"
#include "frame/base/UObject.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

class TExcelObject : public TObject {
public:
    ~TExcelObject() override = default;

    // Forgets the previous file, opens this one and loads its sheet list. The current sheet goes
    // back to the first, so nothing of an earlier file's selection survives.
    void Open(const QString &fileName);
    void LoadSheets();
    void NextSheet() { SetCurrentSheet(CurrentSheetIndex + 1); }
    // True when a first-row cell of the current sheet looks like a column title (ends with "ID",
    // "NAME" or "DATE", letter case ignored).
    bool GuessHasHeader();

    QString GetCurrentSheetName() const;
    // The first-row texts of the current sheet (owned by this object).
    const QStringList &GetCurrentFirstRow() const;
    int GetCurrentRowCount() const;
    int GetSheetRowCountByName(const QString &name) const { return RowCounts.value(name, 0); }
    const QStringList &GetFirstRowByName(const QString &name) const;

    virtual void OpenFile() = 0;
    virtual bool IsSheetEmpty(int index) = 0;
    virtual void LoadSheetNames() = 0;
    virtual void FilterSheetNames() {}
    virtual int GetSheetRowCount(int index) = 0;
    virtual QStringList GetFirstRowCells(int index) = 0;
    virtual void SetCurrentSheet(int index) = 0;
    virtual void OpenSheetData() = 0;
    virtual void CloseSheetData() = 0;
    // Row and column 1-based.
    virtual QVariant GetCellVariant(int row, int col) = 0;
    virtual QString GetCellString(int row, int col) = 0;
    virtual QString GetCellText(int row, int col) = 0;
    // The cell's text and its value beside it (row and column 1-based); Kind ckNone for a cell
    // without a value of its own.
    virtual QString GetCellTextAndValue(int row, int col, TCellValue &cell)
    {
        cell.Kind = TCellValue::ckNone;
        return GetCellText(row, col);
    }
    // Makes sure the current sheet's row (1-based) is read, for a sheet read on while its first rows
    // are handed on; true when that changed the row counts (the sheet turned out shorter than it said).
    // An error of the read comes from here, before a cell of the row is asked for.
    virtual bool ReadThroughRow(int /*row*/) { return false; }
    // The cells that show something (a number, a boolean, an error, a text that is not empty) of the
    // sheet at index at the 0-based column and row or right of and below them; -1 when this kind of
    // workbook object can not tell.
    virtual qint64 CountCellsFrom(int /*index*/, int /*col*/, int /*row*/) { return -1; }
    // The file's read went past damage that may have changed or cut off its values (a warning
    // said which); false when this kind of workbook object can not tell.
    virtual bool ValuesDamaged() const { return false; }

    QString FileName;
    int CurrentSheetIndex = 0;
    QStringList SheetNames;
    // Rows of all listed sheets; 64-bit because a workbook may hold many full sheets.
    qint64 TotalRows = 0;
    QHash<QString, int> RowCounts;
    QHash<QString, QStringList> FirstRows;
};
