#pragma once
// The workbook object over the built-in workbook component: .xls, .xlsx and .xlsm read by content,
// cells handed on as the display texts the workbook shows.
#include "spreadsheet/UExcelObject.h"

#include <QSet>
#include <memory>

class TXLSBook;
class TXLSWorksheet;
struct TXLSReadProgress;

class TNativeExcelObject : public TExcelObject {
public:
    TNativeExcelObject();
    ~TNativeExcelObject() override;

    // Failures read "Can not read file "<file>" as Excel file: <message>".
    void OpenFile() override;
    bool IsSheetEmpty(int index) override;
    void LoadSheetNames() override;
    int GetSheetRowCount(int index) override;
    QStringList GetFirstRowCells(int index) override;
    void SetCurrentSheet(int index) override;
    void OpenSheetData() override {}
    void CloseSheetData() override {}
    QVariant GetCellVariant(int row, int col) override;
    QString GetCellString(int row, int col) override;
    QString GetCellText(int row, int col) override;
    QString GetCellTextAndValue(int row, int col, TCellValue &cell) override;
    bool ReadThroughRow(int row) override;
    qint64 CountCellsFrom(int index, int col, int row) override;
    bool ValuesDamaged() const override;

    TXLSBook &Book() { return *FBook; }

private:
    // The worksheet listed at index of SheetNames, found by its name: once empty sheets are dropped
    // from the list, list positions no longer match the workbook's own sheet positions.
    TXLSWorksheet *Worksheet(int index);
    void EnsureDimensions(TXLSWorksheet &sheet);
    bool AnySheetHasCells();

    // The last sheet of a big workbook is read on while its first rows are handed on (see
    // TXLSReadXLSX::SetEarlyRows). Its size is the area it declares when its first rows bear that
    // out; otherwise, or when asked for before, the rest of it is read first.
    bool TakeDeclaredArea(TXLSWorksheet &sheet);
    static bool AreaBorneOut(const TXLSReadProgress &progress);
    // A sheet that declares no area its first rows bear out (streaming writers leave it out, some
    // write "A1") is sized by a scan of its bytes ahead of the parse (TXLSExtentScan); what the scan
    // measured then stands for the declared area, on the same terms.
    bool TakeMeasuredArea();
    // The size of a sheet read on, once done, from what its read saw; false when that can not tell.
    bool TakeValueExtent(TXLSWorksheet &sheet, const TXLSReadProgress &end);
    // The current sheet's row (1-based) has all its cells, read on for where the sheet is still read.
    void EnsureRowRead(int row);
    // Reads on until the 0-based row of the sheet being read is complete.
    void ReadThrough(int row);
    void ReadOn();
    void AfterReadOn();
    // The sheet's row count becomes rows, in the counts of the sheet list and of all sheets.
    void Recount(TXLSWorksheet &sheet, int rows);
    [[noreturn]] void ReadFailed(const std::exception &error);
    static constexpr int RowsToTrustArea = 1000;

    // What identifies the file last read into the book: opening the same, unchanged file again
    // (a session reads its sample first, then its rows) keeps the cells instead of reading twice.
    struct TFileStamp {
        QString Path;
        qint64 Device = 0, Inode = 0, Size = -1, ModifiedNs = 0;
        bool operator==(const TFileStamp &) const = default;
    };
    static TFileStamp StampOf(const QString &path);

    std::unique_ptr<TXLSBook> FBook;
    TXLSWorksheet *FCurrent = nullptr;
    TFileStamp FLoaded;
    QSet<const TXLSWorksheet *> FMeasured;  // sheets whose dimensions were computed since the read
    TXLSWorksheet *FReadOnSheet = nullptr;   // the sheet still being read, while it is
    int FRowsComplete = 0;                   // of that sheet: rows below this have all their cells
    int FLastValueRow = -1;                  // of that sheet: the last row with a value so far
    bool FOnDeclaredArea = false;            // its size was taken from the area it declares
    // Its read failed after rows were handed on: the complete rows before the failure are still
    // handed on, then this error ends the reading.
    QString FFailure;
};
