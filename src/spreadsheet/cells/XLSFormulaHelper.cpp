/*
 * Fills the record of one formula cell, which is reused from cell to cell. Clear must run before
 * each new cell, because the setters touch only their own part and leave the others as they were.
 * The result setters switch FResult, which tells which value field is current; text and tokens
 * displace each other. Area and table inputs are optional parts, each with its own flag.
 */
#include "spreadsheet/cells/XLSFormulaHelper.h"

#include "frame/base/UException.h"

void TXLSFormulaHelper::Clear()
{
    FCol = -1;
    FRow = -1;
    FXF = 0;
    FResult = frNone;
    FNumber = 0;
    FString.clear();
    FBoolean = false;
    FError = errUnknown;
    FFormulaType = xcftNormal;
    FOptionFlags = 0;
    FHasText = false;
    FHasTokens = false;
    FHasArea = false;
    FHasTable = false;
    FText.clear();
    FTokens.clear();
    // -1 marks a coordinate as unset, since 0 is a real column or row.
    for (int &v : FArea) v = -1;
    FTableFlags = 0;
    for (int &v : FTable) v = -1;
}

void TXLSFormulaHelper::SetNumber(double value)
{
    FResult = frNumber;
    FNumber = value;
}

void TXLSFormulaHelper::SetString(const QString &value)
{
    FResult = frString;
    FString = value;
}

void TXLSFormulaHelper::SetBoolean(bool value)
{
    FResult = frBoolean;
    FBoolean = value;
}

void TXLSFormulaHelper::SetError(TXmCellError error)
{
    // The check precedes both assignments, so a rejected value leaves the earlier result intact.
    if (error == errUnknown || int(error) >= XmCellErrorCount) throw Exception(QStringLiteral("Invalid error value"));
    FResult = frError;
    FError = error;
}

void TXLSFormulaHelper::SetFormulaText(const QString &text)
{
    FText = text;
    FHasText = true;
    // Dropping the tokens keeps a reader from seeing a compiled form of another formula.
    FHasTokens = false;
    FTokens.clear();
}

void TXLSFormulaHelper::SetTokens(const QByteArray &tokens)
{
    FTokens = tokens;
    FHasTokens = true;
    FHasText = false;
    FText.clear();
}

void TXLSFormulaHelper::SetArea(int col1, int row1, int col2, int row2)
{
    FArea[0] = col1;
    FArea[1] = row1;
    FArea[2] = col2;
    FArea[3] = row2;
    FHasArea = true;
}

namespace {

// "B12" or "$B$12" to 0-based column and row; false when it is no cell reference.
bool ParseCellRef(QStringView ref, int &col, int &row)
{
    qsizetype i = 0;
    const qsizetype n = ref.size();
    if (i < n && ref[i] == QLatin1Char('$')) ++i;
    int64_t c = 0;
    qsizetype letters = 0;
    while (i < n && ref[i].toUpper() >= QLatin1Char('A') && ref[i].toUpper() <= QLatin1Char('Z') && letters < 4) {
        // Letters count from A = 1 without a zero digit: "AB" gives 1 * 26 + 2 = 28, stored as
        // column 27.
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
        ++letters;
    }
    if (letters == 0) return false;
    if (i < n && ref[i] == QLatin1Char('$')) ++i;
    int64_t r = 0;
    qsizetype digits = 0;
    while (i < n && ref[i].isDigit() && digits < 8) {
        r = r * 10 + (ref[i].unicode() - '0');
        ++i;
        ++digits;
    }
    // Requiring i == n rejects trailing characters, including a fifth letter or ninth digit left
    // by the loop limits. The outputs are written only on success.
    if (digits == 0 || i != n || r < 1 || r > XLSMaxRow + 1 || c > XLSMaxColumn + 1) return false;
    col = int(c - 1);
    row = int(r - 1);
    return true;
}

}  // namespace

bool TXLSFormulaHelper::SetArea(QStringView areaRef)
{
    const qsizetype colon = areaRef.indexOf(QLatin1Char(':'));
    int c1, r1, c2, r2;
    if (colon < 0) {
        if (!ParseCellRef(areaRef, c1, r1)) return false;
        SetArea(c1, r1, c1, r1);
        return true;
    }
    // Both corners must parse before anything is stored, so a failure keeps the previous area.
    // Corners are stored in the order given, not sorted.
    if (!ParseCellRef(areaRef.left(colon), c1, r1) || !ParseCellRef(areaRef.mid(colon + 1), c2, r2)) return false;
    SetArea(c1, r1, c2, r2);
    return true;
}

void TXLSFormulaHelper::SetTableInputs(int col1, int row1, int col2, int row2, uint8_t tableFlags)
{
    FTable[0] = col1;
    FTable[1] = row1;
    FTable[2] = col2;
    FTable[3] = row2;
    FTableFlags = tableFlags;
    FHasTable = true;
}
