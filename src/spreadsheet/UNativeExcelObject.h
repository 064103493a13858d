#pragma once
// The workbook object over the built-in workbook component: .xls, .xlsx and .xlsm read by content,
// cells handed on as the display texts the workbook shows.
#include "spreadsheet/UExcelObject.h"

#include <QSet>
#include <memory>

class TXLSBook;
class TXLSWorksheet;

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

    TXLSBook &Book() { return *FBook; }

private:
    // The worksheet listed at index of SheetNames, found by its name: once empty sheets are dropped
    // from the list, list positions no longer match the workbook's own sheet positions.
    TXLSWorksheet *Worksheet(int index);
    void EnsureDimensions(TXLSWorksheet &sheet);
    bool AnySheetHasCells();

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
};
