#include "frame/UCellValue.h"

#include "frame/base/UCivilCalendar.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr double k1904Offset = 1462;       // 1 January 1904 as a day of the 1900 count
constexpr int64_t kLeapDay1900 = 60;        // the 29 February 1900 the 1900 count holds
constexpr int64_t kFirstDayPast9999 = 2958466;
constexpr int64_t kSerialZeroFrom1970 = -25569;  // 30 December 1899

constexpr int64_t kMicrosecondsPerDay = kSecondsPerDay * 1000000;
// Elapsed times beyond this many days are far out of any TIME column's range; bounding them keeps
// the count of microseconds within 64 bits.
constexpr double kLargestElapsedDays = 1e6;

// A non-negative day count in units of `digits` fractional-second digits: to the second as ever
// without digits; with them, to the microsecond first and then to the digits, halves away from
// zero. The whole days are taken apart from the fraction so that the microseconds are those of the
// cell's own time of day, not of a product that has lost them.
int64_t UnitsOfDays(double days, int digits)
{
    if (digits <= 0)
        return std::llround(days * double(kSecondsPerDay));
    const double whole = std::floor(days);
    const int64_t micro = int64_t(whole) * kMicrosecondsPerDay + std::llround((days - whole) * double(kMicrosecondsPerDay));
    const int64_t unit = FractionUnitsPerSecond(kMaxFractionDigits - digits);
    return (micro + unit / 2) / unit;
}

}  // namespace

int64_t FractionUnitsPerSecond(int digits)
{
    static constexpr int64_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    return kPowers[std::clamp(digits, 0, kMaxFractionDigits)];
}

bool CellMomentOf(const TCellValue &cell, TCellMoment &moment, int fractionDigits)
{
    // The 1904 system has no day before its first: a negative count is no day, not one of 1903.
    if (cell.Date1904 && cell.Value < 0)
        return false;
    const double serial = cell.Date1904 ? cell.Value + k1904Offset : cell.Value;
    if (!(serial >= 1 && serial < double(kFirstDayPast9999)))
        return false;
    const int64_t perSecond = FractionUnitsPerSecond(fractionDigits);
    const int64_t perDay = kSecondsPerDay * perSecond;
    const int64_t units = UnitsOfDays(serial, fractionDigits);
    int64_t days = units / perDay;
    const int64_t time = units % perDay / perSecond;
    moment.Fraction = int(units % perSecond);
    if (days >= kFirstDayPast9999)
        return false;
    if (!cell.Date1904) {
        if (days == kLeapDay1900)
            return false;
        // The 1900 count runs a day ahead of the calendar before its 29 February.
        if (days < kLeapDay1900)
            ++days;
    }
    CivilFromDays(days + kSerialZeroFrom1970, moment.Year, moment.Month, moment.Day);
    moment.Hour = int(time / 3600);
    moment.Minute = int(time / 60 % 60);
    moment.Second = int(time % 60);
    return true;
}

int64_t CellTimeOf(const TCellValue &cell, int fractionDigits)
{
    const double magnitude = std::min(std::fabs(cell.Value), kLargestElapsedDays);
    int64_t units = UnitsOfDays(magnitude, fractionDigits);
    if (!cell.Elapsed)
        units %= kSecondsPerDay * FractionUnitsPerSecond(fractionDigits);
    return cell.Value < 0 ? -units : units;
}
