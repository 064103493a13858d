#pragma once
// A cell's value as the source holds it, beside the display text a reader gives for it: a column
// of numbers, dates or times takes such a cell from its value, so that neither the cell's display
// format nor the locale it was shown in can change what is stored.
#include <cstdint>

struct TCellValue {
    enum TKind : uint8_t {
        ckNone,     // the cell has no value of its own beside its text (text, boolean, error, empty)
        ckNumber,   // a number shown in a number format (percent and fractions included)
        ckDateTime  // a number shown in a date or time format: a day count with the time as fraction
    };
    TKind Kind = ckNone;
    // The date or time format counts elapsed hours, minutes or seconds ("[h]:mm").
    bool Elapsed = false;
    // Day counts start at 1 January 1904 instead of the 1900 count.
    bool Date1904 = false;
    double Value = 0;
};

// The calendar date and time of day a date cell names.
struct TCellMoment {
    int Year = 0, Month = 0, Day = 0;
    int Hour = 0, Minute = 0, Second = 0;
};

// The moment of a date cell's value, to the second, as the spreadsheet shows it: day counts of the
// 1900 system take 1900 for a leap year, so serials 1 to 59 are 1 January to 28 February 1900.
// False for a value that names no calendar day: 60 in the 1900 system (29 February 1900), a day
// count below 1 (a time without a date), or one beyond the year 9999.
bool CellMomentOf(const TCellValue &cell, TCellMoment &moment);

// The time of day of a value, or for an elapsed format the whole time it counts, in seconds (the
// sign kept for an elapsed time).
int64_t CellSecondsOf(const TCellValue &cell);
