/*
 * Converts between spreadsheet reference text such as "$B$5" or "A1:C3" and zero-based column and
 * row numbers, and maps error literals and token ids to their codes. The text readers move a
 * shared position forward, and ParseCell chains them so that a reference counts only when the
 * whole text is used up. The cell and area parsers build on ParseCell, while the formatters build
 * on ColumnLetters. Text is one-based and the numbers are zero-based, so one is subtracted on
 * parsing and added on formatting.
 */
#include "spreadsheet/xlsx/XmUtils.h"

#include "spreadsheet/cells/XLSCellTypes.h"

namespace {

// These caps also keep the running int values from overflowing: three letters reach at most 18278,
// seven digits 9999999.
constexpr int MaxColumnLetters = 3;
constexpr int MaxRowDigits = 7;

// The position in this table is the code that ErrorTextToCode returns, so reordering entries
// changes the codes. It needs at least XmCellErrorCount entries.
const char *const kErrorLiterals[] = {"_ERROR_ERROR_", "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "#GETTING_DATA"};

// Letters at text[pos..] as a 1-based column number; 0 when there are none or too many.
int CodeAt(QStringView text, qsizetype pos) { return text[pos].unicode(); }
int CodeAt(std::string_view text, qsizetype pos) { return static_cast<unsigned char>(text[static_cast<std::size_t>(pos)]); }

// Letters act as base-26 digits running from 1 to 26, with no zero: "AB" gives 1 * 26 + 2 = 28.
// Lower-case letters end the run.
template <typename Text>
int ReadColumnLetters(const Text &text, qsizetype &pos)
{
    int value = 0, letters = 0;
    while (pos < static_cast<qsizetype>(text.size())) {
        const int c = CodeAt(text, pos);
        if (c < 'A' || c > 'Z') break;
        if (++letters > MaxColumnLetters) return 0;
        value = value * 26 + (c - 'A' + 1);
        ++pos;
    }
    return value;
}

// Decimal digits at text[pos..] as a number; 0 when there are none or too many.
template <typename Text>
int ReadRowDigits(const Text &text, qsizetype &pos)
{
    int value = 0, digits = 0;
    while (pos < static_cast<qsizetype>(text.size())) {
        const int c = CodeAt(text, pos);
        if (c < '0' || c > '9') break;
        if (++digits > MaxRowDigits) return 0;
        value = value * 10 + (c - '0');
        ++pos;
    }
    return value;
}

// "$AB$12" gives column 27 and row 11, both absolute. The outputs may already be changed when this
// returns false, because the range check comes last.
template <typename Text>
bool ParseCell(const Text &text, int &col, int &row, bool &colAbsolute, bool &rowAbsolute)
{
    qsizetype pos = 0;
    const qsizetype size = static_cast<qsizetype>(text.size());
    colAbsolute = pos < size && CodeAt(text, pos) == '$';
    if (colAbsolute) ++pos;
    const int letters = ReadColumnLetters(text, pos);
    if (letters == 0) return false;
    rowAbsolute = pos < size && CodeAt(text, pos) == '$';
    if (rowAbsolute) ++pos;
    const int number = ReadRowDigits(text, pos);
    // A row number of 0 fails here, as does trailing text: "A0" and "A1x" are both refused.
    if (number == 0 || pos != size) return false;
    col = letters - 1;
    row = number - 1;
    return ValidCell(col, row);
}

// Inverse of ReadColumnLetters, building from the last letter. Taking one off before each division
// makes up for the missing zero digit: column 27 starts as n = 28, yields "B", then n = 1 yields
// "A", giving "AB". A negative column gives an empty string.
QString ColumnLetters(int col)
{
    QString letters;
    int n = col + 1;
    while (n > 0) {
        const int rest = (n - 1) % 26;
        letters.prepend(QChar(u'A' + rest));
        n = (n - 1) / 26;
    }
    return letters;
}

// "A" or "$A" as a column; "3" or "$3" as a row.
bool ParseColumnOnly(QStringView text, int &col)
{
    if (text.startsWith(u'$')) text = text.mid(1);
    qsizetype pos = 0;
    const int letters = ReadColumnLetters(text, pos);
    if (letters == 0 || pos != text.size()) return false;
    col = letters - 1;
    return col <= XLSMaxColumn;
}

bool ParseRowOnly(QStringView text, int &row)
{
    if (text.startsWith(u'$')) text = text.mid(1);
    qsizetype pos = 0;
    const int number = ReadRowDigits(text, pos);
    if (number == 0 || pos != text.size()) return false;
    row = number - 1;
    return row <= XLSMaxRow;
}

}  // namespace

bool ValidCell(int col, int row) { return col >= 0 && col <= XLSMaxColumn && row >= 0 && row <= XLSMaxRow; }

bool ValidArea(int col1, int row1, int col2, int row2)
{
    return ValidCell(col1, row1) && ValidCell(col2, row2) && col1 <= col2 && row1 <= row2;
}

bool ParseCellRef(QStringView text, int &col, int &row)
{
    bool colAbsolute, rowAbsolute;
    return ParseCell(text, col, row, colAbsolute, rowAbsolute);
}

bool ParseCellRefAbs(QStringView text, int &col, int &row, bool &colAbsolute, bool &rowAbsolute)
{
    return ParseCell(text, col, row, colAbsolute, rowAbsolute);
}

bool ParseCellRef(std::string_view text, int &col, int &row)
{
    bool colAbsolute, rowAbsolute;
    return ParseCell(text, col, row, colAbsolute, rowAbsolute);
}

// Accepts a single cell, two corners, whole columns ("A:C") or whole rows ("3:5", rows 2 to 4
// across every column). A failed attempt may leave values in the outputs, so they count only when
// this returns true.
bool ParseAreaRef(QStringView text, int &col1, int &row1, int &col2, int &row2)
{
    // The last "!" is taken, so one inside the sheet name does no harm. A "!" at the very start is
    // not stripped and makes parsing fail.
    const qsizetype bang = text.lastIndexOf(u'!');
    if (bang > 0) text = text.mid(bang + 1);
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0) {
        if (!ParseCellRef(text, col1, row1)) return false;
        col2 = col1;
        row2 = row1;
        return true;
    }
    const QStringView first = text.left(colon), second = text.mid(colon + 1);
    // Two valid cells settle the result here, so reversed corners such as "B2:A1" are refused, not
    // swapped.
    if (ParseCellRef(first, col1, row1) && ParseCellRef(second, col2, row2)) return col1 <= col2 && row1 <= row2;
    if (ParseColumnOnly(first, col1) && ParseColumnOnly(second, col2) && col1 <= col2) {
        row1 = 0;
        row2 = XLSMaxRow;
        return true;
    }
    if (ParseRowOnly(first, row1) && ParseRowOnly(second, row2) && row1 <= row2) {
        col1 = 0;
        col2 = XLSMaxColumn;
        return true;
    }
    return false;
}

// Stricter in form than ParseAreaRef, since it needs a colon and takes no sheet prefix or whole
// columns or rows. It does not check the order of the corners, so "B2:A1" succeeds.
bool ParseAreaRefAbs(QStringView text, int &col1, int &row1, int &col2, int &row2, bool &col1Absolute, bool &row1Absolute,
                     bool &col2Absolute, bool &row2Absolute)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0) return false;
    return ParseCell(text.left(colon), col1, row1, col1Absolute, row1Absolute) &&
           ParseCell(text.mid(colon + 1), col2, row2, col2Absolute, row2Absolute);
}

// Empty text succeeds and resets the area. Parsing goes into locals first, so a failure leaves the
// caller's area unchanged.
bool ParseRef(QStringView text, TXLSArea &area)
{
    if (text.isEmpty()) {
        ClearArea(area);
        return true;
    }
    int col1, row1, col2, row2;
    if (!ParseAreaRef(text, col1, row1, col2, row2)) return false;
    SetArea(area, col1, row1, col2, row2);
    return true;
}

void ClearArea(TXLSArea &area) { area = TXLSArea(); }
void SetArea(TXLSArea &area, int col, int row) { SetArea(area, col, row, col, row); }

void SetArea(TXLSArea &area, int col1, int row1, int col2, int row2)
{
    area.Col1 = col1;
    area.Row1 = row1;
    area.Col2 = col2;
    area.Row2 = row2;
}

QString ColRowToRef(int col, int row) { return ColumnLetters(col) + QString::number(row + 1); }

QString ColRowToRefAbs(int col, int row, bool colAbsolute, bool rowAbsolute)
{
    return (colAbsolute ? QStringLiteral("$") : QString()) + ColumnLetters(col) + (rowAbsolute ? QStringLiteral("$") : QString()) +
           QString::number(row + 1);
}

QString AreaToRefAbs(int col1, int row1, int col2, int row2, bool col1Absolute, bool row1Absolute, bool col2Absolute,
                     bool row2Absolute)
{
    return ColRowToRefAbs(col1, row1, col1Absolute, row1Absolute) + QLatin1Char(':') +
           ColRowToRefAbs(col2, row2, col2Absolute, row2Absolute);
}

// Bit 15 of a column and bit 31 of a row mark it absolute; the low 14 and 31 bits hold the
// zero-based index. Column 0x8001 with row 0x80000004 becomes "$B$5". Both corners are written
// even when they are equal.
QString AreaToRefPacked(std::uint32_t col1, std::uint32_t row1, std::uint32_t col2, std::uint32_t row2)
{
    return AreaToRefAbs(static_cast<int>(col1 & 0x3FFF), static_cast<int>(row1 & 0x7FFFFFFF), static_cast<int>(col2 & 0x3FFF),
                        static_cast<int>(row2 & 0x7FFFFFFF), col1 & 0x8000, row1 & 0x80000000u, col2 & 0x8000, row2 & 0x80000000u);
}

// The match is exact and case-sensitive: "#DIV/0!" gives 2. The search starts at 1 because 0 means
// no match, so the placeholder in slot 0 is not compared.
int ErrorTextToCode(QStringView text)
{
    for (int i = 1; i < XmCellErrorCount; ++i)
        if (text == QLatin1String(kErrorLiterals[i])) return i;
    return 0;
}

int ErrorTextToCode(std::string_view text)
{
    for (int i = 1; i < XmCellErrorCount; ++i)
        if (text == kErrorLiterals[i]) return i;
    return 0;
}

// Ids with bit 0x80 pass unchanged. Otherwise bit 0x40 is folded into 0x20, so 0x44 and 0x64 both
// become 0x24, while 0x24 stays as it is.
std::uint8_t ConvertTokenClass(std::uint8_t id)
{
    if (id & 0x80) return id;
    if (id & 0x40) return static_cast<std::uint8_t>((id & 0x3F) | 0x20);
    return static_cast<std::uint8_t>(id & 0x3F);
}
