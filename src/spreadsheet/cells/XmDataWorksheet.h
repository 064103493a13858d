#pragma once
// One sheet of the workbook model and the list of sheets, in workbook order.
#include "spreadsheet/cells/XLSCellMMU.h"

#include <QString>
#include <memory>
#include <vector>

class TXmDataSST;
class TXmDataStyleSheet;

class TXmDataWorksheet {
public:
    TXmDataWorksheet(int index, int sheetId, TXmDataStyleSheet *styleSheet, TXmDataSST *sst);

    const QString &Name() const { return FName; }
    void SetName(const QString &name);
    // The name as formula text shows it: unchanged when it holds only A-Z, a-z and 0-9, else in '.
    QString GetQuotedName() const;
    int Index() const { return FIndex; }
    int SheetId() const { return FSheetId; }
    int State = 0;   // 0 visible, 1 hidden, 2 very hidden
    QString RId;     // relationship id of the sheet's part (Open XML)

    TXLSCellMMU &Cells() { return FCells; }
    const TXLSCellMMU &Cells() const { return FCells; }
    TXLSDimension &Dimension() { return FCells.Dimension(); }

private:
    QString FName;
    int FIndex;
    int FSheetId;
    TXLSCellMMU FCells;
};

class TXmDataWorksheets {
public:
    TXmDataWorksheets(TXmDataStyleSheet *styleSheet, TXmDataSST *sst) : FStyleSheet(styleSheet), FSST(sst) {}

    // A new empty sheet; sheetId -1 means Count() + 1.
    TXmDataWorksheet &Add(int sheetId = -1);
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    TXmDataWorksheet &GetItems(int index) { return *FItems.at(size_t(index)); }
    const TXmDataWorksheet &GetItems(int index) const { return *FItems.at(size_t(index)); }
    // Position of the sheet whose name equals name without regard to letter case, -1 when absent.
    int IndexOf(const QString &name) const;

private:
    TXmDataStyleSheet *FStyleSheet;
    TXmDataSST *FSST;
    std::vector<std::unique_ptr<TXmDataWorksheet>> FItems;
};
