#pragma once
// A cell's value written as the text a destination column reads as exactly that value: numbers as
// the shortest text that reads back to the same double (in plain digits, rounded, for a column of
// fixed places), dates and times from the day count in the
// forms the column reads itself ("YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS", "HHH:MM:SS", with the
// column's fractional-second digits behind a point where it keeps them). The display
// format of the cell, the field's date format and the locale play no part.
#include "frame/UCellValue.h"

#include <QStringView>
#include <cstdint>

// What a field of the table does with a cell's value.
struct TCellTarget {
    enum TKind : unsigned char {
        ctNone,      // the field takes the display text (text, boolean and binary fields)
        ctNumber,    // a number column: the value, a date cell's day count
        ctYear,      // a YEAR column: a date cell's year, a whole number from 1901 to 2155
        ctDate,
        ctDateTime,
        ctTime
    };
    TKind Kind = ctNone;
    // A number column's decimals (ColumnDecimals): the value goes in plain digits, never with an
    // exponent, and one with more decimals is rounded as the column rounds the text, half away
    // from zero, so that the server has no rounding to note. -1: the column takes the value as it is.
    int Decimals = -1;
    // Date-time and time kinds: the fractional-second digits of the column (DATETIME(3) keeps 3),
    // to which a cell's time is rounded and written; 0 for whole seconds.
    int FractionDigits = 0;
    // Date kinds: the field's expression reads its texts through a date format that is not the
    // column's own form, and takes a value's text only behind kValueMark (TSqlCreator).
    bool Marked = false;
};

// The first character of a date field's text that is a cell's value rather than a display text.
constexpr char kValueMark = '\x01';

// The text of one value, ASCII, kept in place: no allocation per cell.
class TCellValueText {
public:
    QStringView View() const { return QStringView(FChars, FSize); }
    void Clear() { FSize = 0; }
    void Append(char c)
    {
        if (FSize < kCapacity)
            FChars[FSize++] = char16_t(c);
    }
    void Append(const char *text);
    // value with at least `width` digits, zeros in front.
    void AppendNumber(int64_t value, int width);
    // Rounds a plain decimal text to `decimals` places, half away from zero, as a DECIMAL column
    // reads it; a text in exponent form is left as it is.
    void RoundToDecimals(int decimals);

    static constexpr int kCapacity = 96;

private:
    char16_t FChars[kCapacity];
    int FSize = 0;
};

// Writes the text of `cell` for `target` into `out`, behind kValueMark for a marked target. False
// when the field goes by the cell's display text instead: a number without a date format going
// into a date field, which the "Excel" date formats read from its text. Raises EConvertError,
// naming the value, for a date cell that names no calendar day (the 29 February 1900 of the 1900
// count, a time without a date, a negative count of the 1904 system) going into a DATE or DATETIME
// field, and for a number cell going into a YEAR field that is no whole year from 1901 to 2155.
bool WriteCellValueText(const TCellValue &cell, const TCellTarget &target, TCellValueText &out);

// The shortest text that reads back to `value`, for a finite value.
void WriteShortestNumber(double value, TCellValueText &out);

// The digits of the shortest text of `value` in plain decimal form, never with an exponent, cut
// after `places` decimals; a value too large for the text keeps its shortest form.
void WritePlainNumber(double value, int places, TCellValueText &out);
