#pragma once
// Stands between a worksheet read and its cell store while the rows already stored are handed on
// before the sheet is done: it passes every call on and keeps what the caller needs to know when a
// row is complete (no later cell of it can come) and whether the area the sheet declares holds.
// A row is complete at its end tag, or once a later row has begun: worksheets list their rows in order. A sheet that
// does not, or whose values run past the area it declares, after the caller relied on either, ends
// the read with an error rather than changing rows that were already handed on.
#include "spreadsheet/cells/XLSBook.h"
#include "spreadsheet/xlsx/XLSCellSink.h"

#include <algorithm>
#include <climits>

class TXLSRowTracker : public TXLSCellSink {
public:
    explicit TXLSRowTracker(TXLSCellSink &store) : FStore(store) {}

    void RowHeader(int row, const TXLSRowHeader &header) override
    {
        // the row's end: its cells came before
        Note(row);
        FProgress.RowsComplete = std::max(FProgress.RowsComplete, row + 1);
        CountValues();
        FStore.RowHeader(row, header);
    }
    void Blank(int col, int row, int xf) override
    {
        Note(row);
        BlankAt(col, row);
        FStore.Blank(col, row, xf);
    }
    void Number(int col, int row, int xf, double value) override
    {
        Value(col, row);
        FStore.Number(col, row, xf, value);
    }
    void Boolean(int col, int row, int xf, bool value) override
    {
        Value(col, row);
        FStore.Boolean(col, row, xf, value);
    }
    void Error(int col, int row, int xf, TXmCellError error) override
    {
        Value(col, row);
        FStore.Error(col, row, xf, error);
    }
    void Text(int col, int row, int xf, QStringView text) override
    {
        Value(col, row);
        FStore.Text(col, row, xf, text);
    }
    void SharedText(int col, int row, int xf, int sstIndex) override
    {
        Value(col, row);
        FStore.SharedText(col, row, xf, sstIndex);
    }
    void Formula(const TXLSFormulaCell &cell) override
    {
        Value(cell.Col, cell.Row);
        FStore.Formula(cell);
    }
    void Message(TMessage kind, const QString &text) override { FStore.Message(kind, text); }
    void DeclaredArea(int /*firstCol*/, int /*firstRow*/, int lastCol, int lastRow) override
    {
        FProgress.HasDeclaredArea = lastCol >= 0 && lastRow >= 0;
        FProgress.DeclaredLastCol = lastCol;
        FProgress.DeclaredLastRow = lastRow;
    }

    void RelyOn(int rowsHandedOn, bool onDeclaredArea);
    // The sheet is done: every row is complete.
    void End()
    {
        FProgress.RowsComplete = INT_MAX;
        CountValues();
    }
    const TXLSReadProgress &Progress() const { return FProgress; }

private:
    void Note(int row);
    void Value(int col, int row);
    void BlankAt(int col, int row);
    void CountValues();

    TXLSCellSink &FStore;
    TXLSReadProgress FProgress;
    // Past every place so far: the furthest cell of any kind, by row, then column. An empty cell
    // at or before it may land where a value was; one past it can not.
    void Reach(int col, int row);
    bool Reached(int col, int row) const { return row < FFarRow || (row == FFarRow && col <= FFarCol); }

    int FHandedOn = 0;
    int FFarCol = -1, FFarRow = -1;    // the furthest place so far (see Reach)
    int FRowOfValues = -1;             // the row being read
    int FValuesFirstCol = -1;          // of its values so far; -1 for none
    int FValuesLastCol = -1;
    bool FOnDeclaredArea = false;
};
