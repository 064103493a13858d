#pragma once
// Carries one formula cell between a reader and the cell store: position, XF, cached result and the
// formula itself (text or compiled tokens), with the optional area of an array or data table and
// the two input cells of a data table. One helper per store, reused for every formula cell.
#include "spreadsheet/cells/XLSCellTypes.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class TXLSFormulaHelper {
public:
    enum TResultKind : uint8_t { frNone, frNumber, frString, frBoolean, frError };
    // The flags byte of a stored formula: low 5 bits the formula kind.
    enum : uint8_t { HasArea = 0x40, HasTableInputs = 0x80 };

    TXLSFormulaHelper() { Clear(); }
    void Clear();

    void SetPosition(int col, int row) { FCol = col; FRow = row; }
    void SetXF(int xf) { FXF = xf; }
    void SetNumber(double value);
    void SetString(const QString &value);
    void SetBoolean(bool value);
    void SetError(TXmCellError error);  // errUnknown raises "Invalid error value"
    void SetFormulaType(TXLSCellFormulaType kind) { FFormulaType = kind; }
    void SetOptionFlags(uint8_t flags) { FOptionFlags = flags; }  // aca, ca, bx, dt2D, ... as a reader keeps them
    void SetFormulaText(const QString &text);
    void SetTokens(const QByteArray &tokens);
    void SetArea(int col1, int row1, int col2, int row2);
    bool SetArea(QStringView areaRef);                  // "A1:B2"; false when it is no area
    void SetTableInputs(int col1, int row1, int col2, int row2, uint8_t tableFlags);

    int Col() const { return FCol; }
    int Row() const { return FRow; }
    int XF() const { return FXF; }
    TResultKind ResultKind() const { return FResult; }
    double Number() const { return FNumber; }
    const QString &String() const { return FString; }
    bool Boolean() const { return FBoolean; }
    TXmCellError Error() const { return FError; }
    TXLSCellFormulaType FormulaType() const { return FFormulaType; }
    uint8_t OptionFlags() const { return FOptionFlags; }
    bool HasText() const { return FHasText; }
    const QString &FormulaText() const { return FText; }
    bool HasTokensPart() const { return FHasTokens; }
    const QByteArray &Tokens() const { return FTokens; }
    bool HasAreaPart() const { return FHasArea; }
    int AreaCol1() const { return FArea[0]; }
    int AreaRow1() const { return FArea[1]; }
    int AreaCol2() const { return FArea[2]; }
    int AreaRow2() const { return FArea[3]; }
    bool HasTableInputsPart() const { return FHasTable; }
    uint8_t TableFlags() const { return FTableFlags; }
    int TableInput(int i) const { return FTable[i]; }  // col1, row1, col2, row2

private:
    int FCol, FRow, FXF;
    TResultKind FResult;
    double FNumber;
    QString FString;
    bool FBoolean;
    TXmCellError FError;
    TXLSCellFormulaType FFormulaType;
    uint8_t FOptionFlags;
    bool FHasText, FHasTokens, FHasArea, FHasTable;
    QString FText;
    QByteArray FTokens;
    int FArea[4];
    uint8_t FTableFlags;
    int FTable[4];
};
