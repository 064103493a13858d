#include "frame/UCellValue.h"

#include <cmath>

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr double k1904Offset = 1462;       // 1 January 1904 as a day of the 1900 count
constexpr int64_t kLeapDay1900 = 60;        // the 29 February 1900 the 1900 count holds
constexpr int64_t kFirstDayPast9999 = 2958466;
constexpr int64_t kSerialZeroFrom1970 = -25569;  // 30 December 1899

// Civil date of a day count from 1970-01-01 (proleptic Gregorian calendar).
void CivilFromDays(int64_t z, int &year, int &month, int &day)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2));
}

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
