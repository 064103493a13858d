/*
 * Checks by byte position alone whether a text is a plain date or date-time, without allocating or
 * parsing loosely. The entry point tests the length first, then hands the first ten bytes to the
 * day check and what follows the space to the time check. The helpers index without bounds checks,
 * so those length tests must come before them.
 */
#include "mysql/UPlainDateText.h"

namespace {

// The number the `count` ASCII digits at `text` spell, or -1 when one of them is no digit.
int DigitsValue(const char *text, int count)
{
    // A caller must test for a lower bound of 0 or more, since -1 is what marks a bad digit: "07"
    // gives 7, "7a" gives -1.
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 is a leap year through the 400 rule; 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

bool IsPlainDay(const char *text)
{
    if (text[4] != '-' || text[7] != '-')
        return false;
    const int year = DigitsValue(text, 4);
    const int month = DigitsValue(text + 5, 2);
    const int day = DigitsValue(text + 8, 2);
    // The month range is tested before DaysInMonth, which uses month - 1 as an array index.
    return year >= 1000 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

// "H:MM:SS" or "HH:MM:SS" in `length` bytes: a spreadsheet's "h:mm:ss" writes early hours with one digit.
bool IsPlainTime(const char *text, qsizetype length)
{
    // "9:05:07" has 7 bytes, so one hour digit, with colons at 1 and 4.
    const int hourDigits = int(length) - 6;
    if ((hourDigits != 1 && hourDigits != 2) || text[hourDigits] != ':' || text[hourDigits + 3] != ':')
        return false;
    const int hour = DigitsValue(text, hourDigits);
    const int minute = DigitsValue(text + hourDigits + 1, 2);
    const int second = DigitsValue(text + hourDigits + 4, 2);
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

constexpr qsizetype kDateLength = 10;  // YYYY-MM-DD

}  // namespace

bool IsPlainDateText(QByteArrayView text, TPlainDateKind kind)
{
    const char *data = text.data();
    if (kind == TPlainDateKind::pdDate)
        return text.size() == kDateLength && IsPlainDay(data);
    return text.size() > kDateLength + 1 && IsPlainDay(data) && data[kDateLength] == ' ' &&
           IsPlainTime(data + kDateLength + 1, text.size() - kDateLength - 1);
}
