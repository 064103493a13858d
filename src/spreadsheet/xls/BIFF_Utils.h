#pragma once
// Decoders of BIFF values: RK numbers, error codes and 8-bit texts in the workbook's code page.
#include "spreadsheet/cells/XLSCellTypes.h"

#include <QString>
#include <QStringDecoder>
#include <cstdint>

// The number that a 32-bit RK value holds.
double DecodeRK(uint32_t rk);

// The cell error of a BIFF error code; errUnknown for a code the format does not define.
TXmCellError ErrorCodeToCellError(uint8_t code);

// The text of a BIFF error code ("#DIV/0!" ...); "#???" for a code the format does not define.
QString ErrorCodeToText(uint8_t code);

// Text whose characters have the byte values as codes.
QString WidenBytes(const char *bytes, int count);

// Turns the 8-bit texts of BIFF5 and older files into Unicode through the code page that the
// workbook's CODEPAGE record names (Windows-1252 until one is read).
class TBiffCodePage {
public:
    TBiffCodePage() { SetCodePage(1252); }
    // Answers false for a code page this reader cannot decode; the text then stays Windows-1252.
    bool SetCodePage(int codePage);
    int CodePage() const { return FCodePage; }
    QString Decode(const char *bytes, int count);

private:
    int FCodePage = 1252;
    QStringDecoder FDecoder;
};
