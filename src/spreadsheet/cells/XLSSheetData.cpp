/*
 * Turns the cells of one sheet into plain texts, variants or display texts. A read looks the cell
 * up in the sheet's cell store, and the type decoded from its code decides which getter reads its
 * value. Display reads meet in FmtString, which sends numbers and number formulas to
 * FormatCellNumber and the rest to TextOf. The bounds live in the cell store's dimension, which
 * CalcDimensions rewrites by walking the cells and the four bound getters only read.
 */
#include "spreadsheet/cells/XLSSheetData.h"

#include "frame/base/UFormatSettings.h"
#include "spreadsheet/cells/XLSMask.h"
#include "spreadsheet/cells/XLSNumberText.h"
#include "spreadsheet/cells/XmManager.h"

#include <climits>

namespace {

// These ids are tested before the style sheet's formats are looked up, so a format stored under
// 14, 20 or 22 does not affect the text.
constexpr int DateFormatId = 14;
constexpr int TimeFormatId = 20;
constexpr int DateTimeFormatId = 22;

}  // namespace

TXLSWorksheet::TXLSWorksheet(TXmManager &model, TXmDataWorksheet &sheet, const TFormatSettings &settings)
    : FModel(model), FSheet(sheet), FSettings(settings)
{
}

QString TXLSWorksheet::GetName() const { return FSheet.Name(); }
int TXLSWorksheet::Index() const { return FSheet.Index(); }

void TXLSWorksheet::CalcDimensions()
{
    // The walk's position is kept in the cell store, so the loop body must not start another walk
    // on it.
    TXLSCellMMU &cells = FSheet.Cells();
    // The starting bounds are inverted so that the first counted cell replaces them all: values
    // only in B3 and D5 give columns 1 to 3 and rows 2 to 4. A sheet of blanks keeps INT_MAX as
    // its first column and row.
    int firstCol = INT_MAX, lastCol = XLSNoDimension, firstRow = INT_MAX, lastRow = XLSNoDimension;
    cells.BeginRows(-1);
    while (cells.NextRow()) {
        bool rowHasValue = false;
        while (cells.NextCell()) {
            if (TXLSCellMMU::XLate(cells.CurrentCell().Code) == xctBlank) continue;
            rowHasValue = true;
            firstCol = std::min(firstCol, cells.CurrentCol());
            lastCol = std::max(lastCol, cells.CurrentCol());
        }
        if (rowHasValue) {
            firstRow = std::min(firstRow, cells.CurrentRow());
            lastRow = std::max(lastRow, cells.CurrentRow());
        }
    }
    TXLSDimension &d = cells.Dimension();
    d.FirstCol = firstCol;
    d.LastCol = lastCol;
    d.FirstRow = firstRow;
    d.LastRow = lastRow;
}

qint64 TXLSWorksheet::CountCellsFrom(int col, int row)
{
    TXLSCellMMU &cells = FSheet.Cells();
    qint64 count = 0;
    cells.BeginRows(-1);
    while (cells.NextRow()) {
        if (cells.CurrentRow() < row)
            continue;
        while (cells.NextCell()) {
            if (cells.CurrentCol() >= col && cells.ShowsValue(cells.CurrentCell()))
                ++count;
        }
    }
    return count;
}

int TXLSWorksheet::GetFirstCol() const { return FSheet.Cells().Dimension().FirstCol; }
int TXLSWorksheet::GetFirstRow() const { return FSheet.Cells().Dimension().FirstRow; }
int TXLSWorksheet::GetLastCol() const { return FSheet.Cells().Dimension().LastCol; }
int TXLSWorksheet::GetLastRow() const { return FSheet.Cells().Dimension().LastRow; }
bool TXLSWorksheet::IsEmpty() const { return FSheet.Cells().IsEmpty(); }

TXLSCellType TXLSWorksheet::GetCellType(int col, int row) const
{
    const TXLSCellRef cell = FSheet.Cells().FindCell(col, row);
    return cell ? TXLSCellMMU::XLate(cell.Code) : xctNone;
}

QString TXLSWorksheet::GetAsString(int col, int row) const
{
    const TXLSCellRef cell = FSheet.Cells().FindCell(col, row);
    return cell ? TextOf(cell) : QString();
}

QString TXLSWorksheet::TextOf(const TXLSCellRef &cell) const
{
    switch (TXLSCellMMU::XLate(cell.Code)) {
    case xctNone:
    case xctBlank: return QString();
    case xctBoolean: return XLSBooleanText(TXLSCellMMU::GetBoolean(cell));
    case xctError: return XmCellErrorText(TXLSCellMMU::GetError(cell));
    case xctString: return FSheet.Cells().GetString(cell);
    case xctFloat: return XLSGeneralNumberText(TXLSCellMMU::GetNumber(cell), FSettings);
    case xctFloatFormula: return XLSGeneralNumberText(TXLSCellMMU::GetFormulaNumber(cell), FSettings);
    case xctStringFormula: return TXLSCellMMU::GetFormulaString(cell);
    case xctBooleanFormula: return XLSBooleanText(TXLSCellMMU::GetFormulaBoolean(cell));
    case xctErrorFormula: return XmCellErrorText(TXLSCellMMU::GetFormulaError(cell));
    }
    return QString();
}

QVariant TXLSWorksheet::GetAsVariant(int col, int row) const
{
    const TXLSCellMMU &cells = FSheet.Cells();
    const TXLSCellRef cell = cells.FindCell(col, row);
    // A missing or blank cell answers the number 0, where GetAsString answers an empty text;
    // GetCellType tells it from a stored 0.
    if (!cell) return QVariant(0);
    switch (TXLSCellMMU::XLate(cell.Code)) {
    case xctNone:
    case xctBlank: return QVariant(0);
    case xctBoolean: return QVariant(TXLSCellMMU::GetBoolean(cell));
    case xctError: return QVariant(XmCellErrorText(TXLSCellMMU::GetError(cell)));
    case xctString: return QVariant(cells.GetString(cell));
    case xctFloat: return QVariant(TXLSCellMMU::GetNumber(cell));
    case xctFloatFormula: return QVariant(TXLSCellMMU::GetFormulaNumber(cell));
    case xctStringFormula: return QVariant(TXLSCellMMU::GetFormulaString(cell));
    case xctBooleanFormula: return QVariant(TXLSCellMMU::GetFormulaBoolean(cell));
    case xctErrorFormula: return QVariant(XmCellErrorText(TXLSCellMMU::GetFormulaError(cell)));
    }
    return QVariant(0);
}

QString TXLSWorksheet::GetAsFmtString(int col, int row) const
{
    return FmtString(col, row, nullptr);
}

QString TXLSWorksheet::GetAsFmtString(int col, int row, TCellValue &cell) const
{
    // FmtString fills the value only for number cells, so without this a text cell would keep the
    // kind of the cell read before it.
    cell.Kind = TCellValue::ckNone;
    return FmtString(col, row, &cell);
}

// One lookup of the cell and of its format gives both: the record loop asks for the two of every
// cell of a number or date column.
QString TXLSWorksheet::FmtString(int col, int row, TCellValue *cell) const
{
    const TXLSCellRef ref = FSheet.Cells().FindCell(col, row);
    if (!ref) return QString();
    switch (TXLSCellMMU::XLate(ref.Code)) {
    case xctFloat: return FormatCellNumber(TXLSCellMMU::GetNumber(ref), TXLSCellMMU::GetStyleIndex(ref), cell);
    case xctFloatFormula:
        return FormatCellNumber(TXLSCellMMU::GetFormulaNumber(ref), TXLSCellMMU::GetStyleIndex(ref), cell);
    default: return TextOf(ref);
    }
}

bool TXLSWorksheet::GetCellValue(int col, int row, TCellValue &cell) const
{
    // The text is made only to be dropped, because the kind depends on the section that formatting
    // picks for this value.
    GetAsFmtString(col, row, cell);
    return cell.Kind != TCellValue::ckNone;
}

// The cell's value is a date or time when the section that renders it has the date/time flag, or
// its id is one of the locale's date and time formats: the same choice the text is made by.
QString TXLSWorksheet::FormatCellNumber(double value, int xf, TCellValue *cell) const
{
    const TXmDataStyleSheet &styles = FModel.StyleSheet();
    const int id = styles.NumberFormatIdOfXF(xf);
    const bool date1904 = FModel.Workbook().Date1904;
    if (cell) {
        cell->Kind = TCellValue::ckNumber;
        cell->Elapsed = false;
        cell->Date1904 = date1904;
        // Kept as stored, without the 1904 offset, so whoever turns it into a date must look at
        // Date1904.
        cell->Value = value;
    }
    // The locale's own date and time texts for the three ids Excel shows in the user's locale.
    if (id == DateFormatId || id == TimeFormatId || id == DateTimeFormatId) {
        // The kind stays date even when the serial proves out of range and the text falls back to
        // a plain number.
        if (cell) cell->Kind = TCellValue::ckDateTime;
        const double serial = date1904 ? value + XLS1904Offset : value;
        // Decoding requires a serial in range, so this test comes first. In a 1904 workbook
        // 2957004 becomes 2958466, the exclusive upper limit, and is shown as the stored number,
        // not the shifted one.
        if (!XLSIsDateSerial(serial)) return XLSGeneralNumberText(value, FSettings);
        if (id == DateFormatId) return XLSFormatSheetSerial(FSettings.ShortDateFormat, serial, date1904, FSettings);
        if (id == TimeFormatId) return XLSFormatSheetSerial(FSettings.LongTimeFormat, serial, date1904, FSettings);
        return XLSFormatSheetSerial(QStringView(u"c"), serial, date1904, FSettings);
    }
    const TXmNumberFormat *format = styles.NumberFormats().GetItems(id);
    if (!format || format->Format.isEmpty()) return XLSGeneralNumberText(value, FSettings);
    const TExcelMask &mask = styles.NumberFormats().GetMask(id);
    if (!cell) return mask.Format(value, FSettings, date1904);
    const TExcelMask::Section *section = nullptr;
    // Unlike the branch above, the mask takes the value without the offset, along with the date
    // system. If it reports no section, the cell stays a plain number.
    QString text = mask.Format(value, FSettings, date1904, section);
    if (section && (section->Flags & TExcelMask::FlagDateTime)) {
        cell->Kind = TCellValue::ckDateTime;
        cell->Elapsed = section->CountsElapsed();
    }
    return text;
}
