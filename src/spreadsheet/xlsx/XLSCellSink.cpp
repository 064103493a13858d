/*
 * Stores a formula cell with its cached result by filling the cell store's formula helper;
 * StoreFormula must come last, as it takes no arguments and works from what was set.
 */
#include "spreadsheet/xlsx/XLSCellSink.h"

#include "spreadsheet/cells/XmDataSST.h"

void TXLSStoreSink::Formula(const TXLSFormulaCell &cell)
{
    TXLSFormulaHelper &formula = FCells.Formula();
    formula.Clear();
    formula.SetPosition(cell.Col, cell.Row);
    formula.SetXF(cell.XF);
    formula.SetFormulaType(xcftNormal);
    formula.SetOptionFlags(cell.OptionFlags);
    formula.SetFormulaText(cell.FormulaText.toString());
    switch (cell.Result) {
    case TXLSFormulaCell::Number: formula.SetNumber(cell.NumberValue); break;
    case TXLSFormulaCell::Text: formula.SetString(cell.TextValue.toString()); break;
    // The helper is given the string itself, not its index in the table.
    case TXLSFormulaCell::SharedText: formula.SetString(FSST.GetItemText(cell.SharedIndex)); break;
    case TXLSFormulaCell::Boolean: formula.SetBoolean(cell.BooleanValue); break;
    case TXLSFormulaCell::Error: formula.SetError(cell.ErrorValue); break;
    }
    FCells.StoreFormula();
}
