#pragma once
// Cell and area references ("B7", "$A$1:$C$9", "Sheet1!A1:B2", "A:C", "3:5") to and from zero-based
// columns and rows, and the error literals of cells. Sheet limits: columns 0 to 16,383 ("A" to
// "XFD"), rows 0 to 1,048,575.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <string_view>

// An area of a sheet, zero-based; all four -1 when there is none.
struct TXLSArea {
    int Row1 = -1;
    int Row2 = -1;
    int Col1 = -1;
    int Col2 = -1;
};

bool ValidCell(int col, int row);
bool ValidArea(int col1, int row1, int col2, int row2);

// Optional "$", capital letters, optional "$", decimal digits. True when both parts are inside the
// sheet limits.
bool ParseCellRef(QStringView text, int &col, int &row);
bool ParseCellRefAbs(QStringView text, int &col, int &row, bool &colAbsolute, bool &rowAbsolute);
// The same over UTF-8 bytes, for the cell references of a worksheet (no allocation).
bool ParseCellRef(std::string_view text, int &col, int &row);
// "A1:B2", "A1" (one cell), "A:C" (whole columns), "3:5" (whole rows); text up to a "!" that is
// not the first character is a sheet name and is dropped.
bool ParseAreaRef(QStringView text, int &col1, int &row1, int &col2, int &row2);
// Two cell references around ":" with their absolute flags.
bool ParseAreaRefAbs(QStringView text, int &col1, int &row1, int &col2, int &row2, bool &col1Absolute, bool &row1Absolute,
                     bool &col2Absolute, bool &row2Absolute);
// Empty text gives the area with all four -1; an area or one cell otherwise. False when the text
// is no reference.
bool ParseRef(QStringView text, TXLSArea &area);

void ClearArea(TXLSArea &area);
void SetArea(TXLSArea &area, int col, int row);
void SetArea(TXLSArea &area, int col1, int row1, int col2, int row2);

QString ColRowToRef(int col, int row);
QString ColRowToRefAbs(int col, int row, bool colAbsolute, bool rowAbsolute);
QString AreaToRefAbs(int col1, int row1, int col2, int row2, bool col1Absolute, bool row1Absolute, bool col2Absolute,
                     bool row2Absolute);
// The absolute flags come from bit 15 of each column and bit 31 of each row.
QString AreaToRefPacked(std::uint32_t col1, std::uint32_t row1, std::uint32_t col2, std::uint32_t row2);

// Index of the literal in the error table ("#NULL!" 1 ... "#GETTING_DATA" 8), exact comparison;
// 0 when it is not there.
int ErrorTextToCode(QStringView text);
int ErrorTextToCode(std::string_view text);

// Token class of a compiled formula token id.
std::uint8_t ConvertTokenClass(std::uint8_t id);
