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
    if (row != FRowOfValues) {
        CountValues();
        FRowOfValues = row;
    }
}

// A row's values count once it is done: until then an empty cell may still replace them (the later
// cell of a place is kept), and rows up to the last value are handed on as they are.
void TXLSRowTracker::CountValues()
{
    if (FValuesLastCol < 0) return;
    TXLSReadProgress &p = FProgress;
    const bool first = p.LastValueRow < 0;
    p.LastValueCol = std::max(p.LastValueCol, FValuesLastCol);
    p.LastValueRow = std::max(p.LastValueRow, FRowOfValues);
    p.FirstValueCol = first ? FValuesFirstCol : std::min(p.FirstValueCol, FValuesFirstCol);
    p.FirstValueRow = first ? FRowOfValues : std::min(p.FirstValueRow, FRowOfValues);
    FValuesFirstCol = FValuesLastCol = -1;
}

void TXLSRowTracker::Reach(int col, int row)
{
    if (Reached(col, row)) return;
    FFarCol = col;
    FFarRow = row;
}

// An empty cell that may have replaced a value leaves the last value row and column unsure. Before
// the area is relied on, that only keeps it from being trusted; after, its row may be the last one
// handed on while it holds no value any more, so the read ends instead.
void TXLSRowTracker::BlankAt(int col, int row)
{
    const bool outOfOrder = Reached(col, row);
    Reach(col, row);
    if (!outOfOrder) return;
    FProgress.BlankOutOfOrder = true;
    if (FOnDeclaredArea)
        throw Exception(QStringLiteral("empty cell %1 comes after a later cell of its row and may replace a value, and rows up "
                                       "to %2 were already read on; set RONDELO_WHOLE_SHEET_READ=1 to read the whole sheet "
                                       "before its rows")
                            .arg(ColRowToRef(col, row))
                            .arg(FProgress.RowsComplete + 1));
}

void TXLSRowTracker::Value(int col, int row)
{
    Note(row);
    Reach(col, row);
    // Rows past the area only make the sheet longer than it said; a column past it would have changed
    // the fields of rows already handed on.
    if (FOnDeclaredArea && col > FProgress.DeclaredLastCol)
        throw Exception(QStringLiteral("cell %1 lies outside the area %2 the sheet declares, which its first rows were read "
                                       "by; set RONDELO_WHOLE_SHEET_READ=1 to read the whole sheet before its rows")
                            .arg(ColRowToRef(col, row), ColRowToRef(0, 0) + u':' +
                                                            ColRowToRef(FProgress.DeclaredLastCol, FProgress.DeclaredLastRow)));
    FValuesFirstCol = FValuesLastCol < 0 ? col : std::min(FValuesFirstCol, col);
    FValuesLastCol = std::max(FValuesLastCol, col);
}
