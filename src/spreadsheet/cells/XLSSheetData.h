#pragma once
// The read interface of one sheet: cell texts, values and display texts by number format.
#include "frame/UCellValue.h"
#include "spreadsheet/cells/XLSCellMMU.h"

#include <QString>
#include <QVariant>

class TXmManager;
class TXmDataWorksheet;
struct TFormatSettings;

class TXLSWorksheet {
public:
    // settings must outlive the worksheet (the component owns both).
    TXLSWorksheet(TXmManager &model, TXmDataWorksheet &sheet, const TFormatSettings &settings);

    QString GetName() const;
    int Index() const;
    TXmDataWorksheet &Data() { return FSheet; }

    // Walks every cell; blank cells do not count. Without other cells the last column and row are
    // -2147483646.
    void CalcDimensions();
    int GetFirstCol() const;
    int GetFirstRow() const;
    int GetLastCol() const;
    int GetLastRow() const;
    bool IsEmpty() const;
    // The cells at the 0-based column and row or right of and below them that show something
    // (TXLSCellMMU::ShowsValue): blank cells and empty texts do not count.
    qint64 CountCellsFrom(int col, int row);

    // Columns and rows are 0-based.
    QString GetAsString(int col, int row) const;
    QVariant GetAsVariant(int col, int row) const;
    // The cell's display text: numbers through their number format and the locale.
    QString GetAsFmtString(int col, int row) const;
    // The display text, and for a number cell its value and kind as GetCellValue gives them (Kind
    // ckNone for every other cell).
    QString GetAsFmtString(int col, int row, TCellValue &cell) const;
    TXLSCellType GetCellType(int col, int row) const;
    // A number cell's value and whether its format shows it as a date or time: the section that
    // renders it has the date/time flag, or its id is one of the locale's date and time formats.
    // False for every other cell (text, boolean, error, blank, none).
    bool GetCellValue(int col, int row, TCellValue &cell) const;

    // The display text of a number in the format of a cell's XF; with `cell`, also the value and
    // whether that format shows it as a date or time.
    QString FormatCellNumber(double value, int xf, TCellValue *cell = nullptr) const;

private:
    QString FmtString(int col, int row, TCellValue *cell) const;
    QString TextOf(const TXLSCellRef &cell) const;

    TXmManager &FModel;
    TXmDataWorksheet &FSheet;
    const TFormatSettings &FSettings;
};

constexpr int XLSNoDimension = -2147483646;
