/*
 * Feeds the bytes of a package through the reader into one manager, then lets a test compare
 * single cells as text. Read has to come first: Sheet, Describe and StyleOf look at whatever the
 * last Read left in Manager. Errors is declared before Manager because the manager is handed its
 * address, and members are destroyed in reverse order.
 */
#pragma once
// Reads a workbook with the Open XML reader into a fresh model and describes cells as short
// texts ("n:12.5", "s:abc", "b:1", "e:7", "blank", "fn:3" for a number formula, ...).
#include "spreadsheet/cells/XmManager.h"
#include "spreadsheet/xlsx/XLSReadXLSX.h"
#include "spreadsheet/xlsx/XmUtils.h"

#include <QBuffer>
#include <memory>
#include <string>

namespace xlsxtest {

struct Model {
    TXLSErrorManager Errors;
    TXmManager Manager{&Errors};

    void Read(const QByteArray &bytes, const TXLSZipLimits &limits = TXLSZipLimits())
    {
        // QBuffer works on a non-const array, so it gets a copy, declared before the device in
        // order to outlive it.
        QByteArray copy = bytes;
        QBuffer device(&copy);
        device.open(QIODevice::ReadOnly);
        TXLSReadXLSX reader(limits);
        Manager.Clear();
        Manager.SetVersion(xvExcel2007);
        Manager.BeginRead();
        // An exception thrown here goes on to the caller, and EndRead is then not reached.
        reader.ReadWorkbook(Manager, device, QStringLiteral("test.xlsx"));
        Manager.EndRead();
    }

    TXmDataWorksheet &Sheet(int index = 0) { return Manager.Worksheets().GetItems(index); }

    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 comes out as "0.3".
    static std::string Number(double v)
    {
        return QString::number(v, 'g', 15).toStdString();
    }

    // "none" means that no cell is stored at the position, while "blank" is a stored cell without
    // a value.
    std::string Describe(const QString &ref, int sheet = 0)
    {
        int col, row;
        if (!ParseCellRef(QStringView(ref), col, row)) return "bad reference";
        const TXLSCellMMU &cells = Sheet(sheet).Cells();
        const TXLSCellRef cell = cells.FindCell(col, row);
        if (!cell) return "none";
        switch (TXLSCellMMU::XLate(cell.Code)) {
        case xctBlank: return "blank";
        case xctBoolean: return std::string("b:") + (TXLSCellMMU::GetBoolean(cell) ? "1" : "0");
        case xctError: return "e:" + std::to_string(int(TXLSCellMMU::GetError(cell)));
        case xctString: return "s:" + cells.GetString(cell).toStdString();
        case xctFloat: return "n:" + Number(TXLSCellMMU::GetNumber(cell));
        case xctFloatFormula: return "fn:" + Number(TXLSCellMMU::GetFormulaNumber(cell));
        case xctStringFormula: return "fs:" + TXLSCellMMU::GetFormulaString(cell).toStdString();
        case xctBooleanFormula: return std::string("fb:") + (TXLSCellMMU::GetFormulaBoolean(cell) ? "1" : "0");
        case xctErrorFormula: return "fe:" + std::to_string(int(TXLSCellMMU::GetFormulaError(cell)));
        default: return "?";
        }
    }

    int StyleOf(const QString &ref, int sheet = 0)
    {
        int col, row;
        ParseCellRef(QStringView(ref), col, row);
        return TXLSCellMMU::GetStyleIndex(Sheet(sheet).Cells().FindCell(col, row));
    }
};

}  // namespace xlsxtest
