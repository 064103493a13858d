#pragma once
// The in-memory workbook model that both workbook readers fill and the sheet read interface reads:
// the style sheet, the shared strings, the workbook-level data and the sheets with their cells.
#include "spreadsheet/cells/XLSErrorManager.h"
#include "spreadsheet/cells/XmDataSST.h"
#include "spreadsheet/cells/XmDataStyleSheet.h"
#include "spreadsheet/cells/XmDataWorkbook.h"
#include "spreadsheet/cells/XmDataWorksheet.h"

#include <QString>
#include <functional>

enum TExcelVersion {
    xvNone = 0,
    xvExcel21 = 2,
    xvExcel30 = 3,
    xvExcel40 = 4,
    xvExcel50 = 5,
    xvExcel97 = 6,
    xvExcel2007 = 7
};

class TXmManager {
public:
    explicit TXmManager(TXLSErrorManager *errors);
    ~TXmManager();
    TXmManager(const TXmManager &) = delete;
    TXmManager &operator=(const TXmManager &) = delete;

    // Empties the whole model: sheets, shared strings, style sheet (back to its defaults), workbook.
    void Clear();
    void BeginRead() { FReading = true; }
    // Ends a read: the style sheet and the string table finish loading; then OnAfterRead.
    void EndRead();
    bool IsReading() const { return FReading; }

    // The file's version; the string table learns whether the file is a binary one.
    void SetVersion(TExcelVersion version);
    TExcelVersion Version() const { return FVersion; }
    bool IsBiff() const { return FVersion < xvExcel2007; }

    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &name) { FFileName = name; }

    TXmDataStyleSheet &StyleSheet() { return FStyleSheet; }
    const TXmDataStyleSheet &StyleSheet() const { return FStyleSheet; }
    TXmDataSST &SST() { return FSST; }
    const TXmDataSST &SST() const { return FSST; }
    TXmDataWorkbook &Workbook() { return FWorkbook; }
    const TXmDataWorkbook &Workbook() const { return FWorkbook; }
    TXmDataWorksheets &Worksheets() { return FWorksheets; }
    const TXmDataWorksheets &Worksheets() const { return FWorksheets; }
    TXLSErrorManager &Errors() { return *FErrors; }

    std::function<void()> OnAfterRead;

private:
    TXLSErrorManager *FErrors;
    TXmDataStyleSheet FStyleSheet;
    TXmDataSST FSST;
    TXmDataWorkbook FWorkbook;
    TXmDataWorksheets FWorksheets;
    QString FFileName;
    TExcelVersion FVersion = xvExcel2007;
    bool FReading = false;
};
