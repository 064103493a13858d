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
    // The fraction of the second, counted in the fractional-second digits asked for (0 without).
    int Fraction = 0;
};

// The most fractional-second digits a time column keeps: microseconds.
constexpr int kMaxFractionDigits = 6;

// The moment of a date cell's value as the spreadsheet shows it: day counts of the 1900 system take
// 1900 for a leap year, so serials 1 to 59 are 1 January to 28 February 1900. Without fractional
// digits the time is rounded to the second; with them (1 to 6) to the microsecond first and then to
// those digits, halves away from zero. False for a value that names no calendar day: 60 in the 1900
// system (29 February 1900), a day count below 1 (a time without a date), a negative one in the 1904
// system (which starts on 1 January 1904), or one beyond the year 9999.
bool CellMomentOf(const TCellValue &cell, TCellMoment &moment, int fractionDigits = 0);

// The time a TIME column takes from a cell, counted in units of the fractional-second digits (whole
// seconds for 0), rounded as CellMomentOf rounds: for an elapsed format the whole time it counts,
// sign kept; otherwise the time of day, and for a negative value minus the time of day of its
// magnitude (-0.25 is minus six hours, -1.75 minus eighteen).
int64_t CellTimeOf(const TCellValue &cell, int fractionDigits = 0);

// 10 to the power of digits (0 to kMaxFractionDigits): the units of a second those digits count.
int64_t FractionUnitsPerSecond(int digits);
