#include "spreadsheet/xlsx/XLSRowTracker.h"

#include "frame/base/UException.h"
#include "spreadsheet/xlsx/XmUtils.h"

void TXLSRowTracker::RelyOn(int rowsHandedOn, bool onDeclaredArea)
{
    FHandedOn = std::max(FHandedOn, rowsHandedOn);
    FOnDeclaredArea = FOnDeclaredArea || onDeclaredArea;
}

void TXLSRowTracker::Note(int row)
{
    if (row < FHandedOn)
        throw Exception(QStringLiteral("row %1 comes after row %2, out of order, and rows up to %2 were already read on; "
                                       "set RONDELO_WHOLE_SHEET_READ=1 to read the whole sheet before its rows")
                            .arg(row + 1)
                            .arg(FProgress.RowsComplete + 1));
    // Rows listed in order: every row before the one begun is complete.
    FProgress.RowsComplete = std::max(FProgress.RowsComplete, row);
}

void TXLSRowTracker::Value(int col, int row)
{
    Note(row);
    // Rows past the area only make the sheet longer than it said; a column past it would have changed
    // the fields of rows already handed on.
    if (FOnDeclaredArea && col > FProgress.DeclaredLastCol)
        throw Exception(QStringLiteral("cell %1 lies outside the area %2 the sheet declares, which its first rows were read "
                                       "by; set RONDELO_WHOLE_SHEET_READ=1 to read the whole sheet before its rows")
                            .arg(ColRowToRef(col, row), ColRowToRef(0, 0) + u':' +
                                                            ColRowToRef(FProgress.DeclaredLastCol, FProgress.DeclaredLastRow)));
    FProgress.LastValueCol = std::max(FProgress.LastValueCol, col);
    FProgress.LastValueRow = std::max(FProgress.LastValueRow, row);
}
