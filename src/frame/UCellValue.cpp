#include "frame/UCellValue.h"

#include "frame/base/UCivilCalendar.h"

#include <cmath>

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr double k1904Offset = 1462;       // 1 January 1904 as a day of the 1900 count
constexpr int64_t kLeapDay1900 = 60;        // the 29 February 1900 the 1900 count holds
constexpr int64_t kFirstDayPast9999 = 2958466;
constexpr int64_t kSerialZeroFrom1970 = -25569;  // 30 December 1899

}  // namespace

bool CellMomentOf(const TCellValue &cell, TCellMoment &moment)
{
    const double serial = cell.Date1904 ? cell.Value + k1904Offset : cell.Value;
    if (!(serial >= 1 && serial < double(kFirstDayPast9999)))
        return false;
    const int64_t seconds = std::llround(serial * double(kSecondsPerDay));
    int64_t days = seconds / kSecondsPerDay;
    const int64_t time = seconds % kSecondsPerDay;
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

int64_t CellSecondsOf(const TCellValue &cell)
{
    if (cell.Elapsed)
        return std::llround(cell.Value * double(kSecondsPerDay));
    return std::llround(std::fabs(cell.Value) * double(kSecondsPerDay)) % kSecondsPerDay;
}
