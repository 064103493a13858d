#pragma once
// What a cell of the sheet read interface holds, the cell error values and their display texts.
#include <QString>
#include <cstdint>

enum TXLSCellType : uint8_t {
    xctNone,
    xctBlank,
    xctBoolean,
    xctError,
    xctString,
    xctFloat,
    xctFloatFormula,
    xctStringFormula,
    xctBooleanFormula,
    xctErrorFormula
};

// Error values as the cell store keeps them (one byte). Readers map the file's own codes to these:
// the binary reader from the BIFF error bytes, the Open XML reader from the error literals.
enum TXmCellError : uint8_t {
    errUnknown,
    errNull,
    errDiv0,
    errValue,
    errRef,
    errName,
    errNum,
    errNA,
    errGettingData
};

constexpr int XmCellErrorCount = 9;

// "_ERROR_ERROR_", "#NULL!", "#DIV/0!", ...; codes outside the table give the text of errUnknown.
QString XmCellErrorText(int error);

// The texts of boolean cells, "TRUE" and "FALSE".
const QString &XLSBooleanText(bool value);

// The kinds of formula a formula cell holds.
enum TXLSCellFormulaType : uint8_t {
    xcftNormal,
    xcftArray,
    xcftDataTable,
    xcftArrayChild,
    xcftArrayChild97,
    xcftDataTableChild
};

// Sheet limits, zero-based.
constexpr int XLSMaxColumn = 16383;
constexpr int XLSMaxRow = 1048575;
