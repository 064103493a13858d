#pragma once
// Number and date texts as the platform's formatting routines would write them for a locale.
#include <QString>
#include <QStringView>
#include <cstdint>

struct TFormatSettings;

// A finite double as its decimal value rounded to 15 significant digits: Digits holds the
// significant digits without trailing zeros ("0" for zero), the value is 0.Digits x 10^Exponent.
struct TXLSDecimal {
    char Digits[20] = {};
    int Count = 0;       // number of significant digits (at least 1)
    int Exponent = 0;    // position of the decimal point relative to the first digit
    bool Negative = false;
    bool IsZero() const { return Count == 1 && Digits[0] == '0'; }
};
TXLSDecimal XLSDecimalOf(double value);
// The same by the general conversion alone, without the shortcuts XLSDecimalOf takes for whole
// numbers and cents (they must agree with it).
TXLSDecimal XLSDecimalBySignificantDigits(double value);

// The general number text: the shortest text of at most 15 significant digits, the locale's decimal
// separator, no thousands separators; scientific ("1E-6", "1E20") for very small or large values.
// Non-finite values give "NAN", "INF" and "-INF".
QString XLSGeneralNumberText(double value, const TFormatSettings &settings);

// Date-time serials: days since 30 December 1899 with the time of day as fraction.
constexpr double XLSMinDateSerial = -693593.0;  // 0001-01-01
constexpr double XLSMaxDateSerial = 2958466.0;  // 10000-01-01 (exclusive)
constexpr double XLS1904Offset = 1462.0;        // 1904-01-01 as a serial of the 1900 system
bool XLSIsDateSerial(double serial);

struct TXLSDateTimeParts {
    int Year = 1899, Month = 12, Day = 30, DayOfWeek = 6;  // DayOfWeek: 0 Sunday
    int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};
// serial must satisfy XLSIsDateSerial; the time is rounded to the millisecond.
TXLSDateTimeParts XLSDecodeDateTime(double serial);

// The date and time a cell's serial shows. The 1900 date system counts 1900 as a leap year: serial 1
// is 1 January 1900, 60 is 29 February 1900 and 0 is day 0 of January 1900, a day earlier than
// the platform's calendar puts serials below 61. serial is a day count of the 1900 system (a 1904
// workbook's value plus XLS1904Offset, which the rule leaves alone); it must satisfy
// XLSIsDateSerial.
TXLSDateTimeParts XLSDecodeSheetSerial(double serial, bool date1904);

// The text of a serial in the platform's date-time pattern notation (d, dd, ddd, dddd, ddddd,
// dddddd, m, mm, mmm, mmmm, yy, yyyy, h, hh, n, nn, s, ss, z, zzz, t, tt, c, am/pm, a/p, ampm,
// "/" and ":" as the locale's separators, quoted literals).
QString XLSFormatDateTime(QStringView pattern, double serial, const TFormatSettings &settings);
// The same for a cell's serial, dated as XLSDecodeSheetSerial dates it.
QString XLSFormatSheetSerial(QStringView pattern, double serial, bool date1904, const TFormatSettings &settings);
