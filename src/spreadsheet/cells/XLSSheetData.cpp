#include "spreadsheet/cells/XLSSheetData.h"

#include "frame/base/UFormatSettings.h"
#include "spreadsheet/cells/XLSMask.h"
#include "spreadsheet/cells/XLSNumberText.h"
#include "spreadsheet/cells/XmManager.h"

#include <climits>

namespace {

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
    TXLSCellMMU &cells = FSheet.Cells();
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
            if (cells.CurrentCol() >= col && TXLSCellMMU::XLate(cells.CurrentCell().Code) != xctBlank)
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
    const TXLSCellMMU &cells = FSheet.Cells();
    const TXLSCellRef cell = cells.FindCell(col, row);
    if (!cell) return QString();
    switch (TXLSCellMMU::XLate(cell.Code)) {
    case xctNone:
    case xctBlank: return QString();
    case xctBoolean: return XLSBooleanText(TXLSCellMMU::GetBoolean(cell));
    case xctError: return XmCellErrorText(TXLSCellMMU::GetError(cell));
    case xctString: return cells.GetString(cell);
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
    const TXLSCellRef cell = FSheet.Cells().FindCell(col, row);
    if (!cell) return QString();
    switch (TXLSCellMMU::XLate(cell.Code)) {
    case xctFloat: return FormatCellNumber(TXLSCellMMU::GetNumber(cell), TXLSCellMMU::GetStyleIndex(cell));
    case xctFloatFormula: return FormatCellNumber(TXLSCellMMU::GetFormulaNumber(cell), TXLSCellMMU::GetStyleIndex(cell));
    default: return GetAsString(col, row);
    }
}

bool TXLSWorksheet::GetCellValue(int col, int row, TCellValue &cell) const
{
    const TXLSCellRef ref = FSheet.Cells().FindCell(col, row);
    if (!ref) return false;
    switch (TXLSCellMMU::XLate(ref.Code)) {
    case xctFloat: cell.Value = TXLSCellMMU::GetNumber(ref); break;
    case xctFloatFormula: cell.Value = TXLSCellMMU::GetFormulaNumber(ref); break;
    default: return false;
    }
    ClassifyNumber(TXLSCellMMU::GetStyleIndex(ref), cell);
    return true;
}

// The same choice of format as FormatCellNumber makes for the cell's text.
void TXLSWorksheet::ClassifyNumber(int xf, TCellValue &cell) const
{
    const TXmDataStyleSheet &styles = FModel.StyleSheet();
    const int id = styles.NumberFormatIdOfXF(xf);
    cell.Date1904 = FModel.Workbook().Date1904;
    cell.Elapsed = false;
    cell.Kind = TCellValue::ckNumber;
    if (id == DateFormatId || id == TimeFormatId || id == DateTimeFormatId) {
        cell.Kind = TCellValue::ckDateTime;
        return;
    }
    const TXmNumberFormat *format = styles.NumberFormats().GetItems(id);
    if (!format || format->Format.isEmpty()) return;
    const TExcelMask::Section *section = styles.NumberFormats().GetMask(id).SectionFor(cell.Value);
    if (!section || !(section->Flags & TExcelMask::FlagDateTime)) return;
    cell.Kind = TCellValue::ckDateTime;
    cell.Elapsed = section->CountsElapsed();
}

QString TXLSWorksheet::FormatCellNumber(double value, int xf) const
{
    const TXmDataStyleSheet &styles = FModel.StyleSheet();
    const int id = styles.NumberFormatIdOfXF(xf);
    const bool date1904 = FModel.Workbook().Date1904;
    // The locale's own date and time texts for the three ids Excel shows in the user's locale.
    if (id == DateFormatId || id == TimeFormatId || id == DateTimeFormatId) {
        const double serial = date1904 ? value + XLS1904Offset : value;
        if (!XLSIsDateSerial(serial)) return XLSGeneralNumberText(value, FSettings);
        if (id == DateFormatId) return XLSFormatSheetSerial(FSettings.ShortDateFormat, serial, date1904, FSettings);
        if (id == TimeFormatId) return XLSFormatSheetSerial(FSettings.LongTimeFormat, serial, date1904, FSettings);
        return XLSFormatSheetSerial(QStringView(u"c"), serial, date1904, FSettings);
    }
    const TXmNumberFormat *format = styles.NumberFormats().GetItems(id);
    if (!format || format->Format.isEmpty()) return XLSGeneralNumberText(value, FSettings);
    return styles.NumberFormats().GetMask(id).Format(value, FSettings, date1904);
}
