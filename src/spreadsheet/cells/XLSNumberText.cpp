/*
 * Turns cell numbers into text, as general numbers or through date and time patterns. Both pattern
 * formatters first check the serial's range and fall back to general number text outside it.
 * Inside it, the serial is decoded into calendar and clock parts, and a small writer walks the
 * pattern and appends each field. The two differ only in the decoder: one follows the platform's
 * calendar, the other renumbers the first days of 1900 as a sheet does. General text is built from
 * a decimal of at most 15 digits, whose value is 0.DIGITS times ten to the power Exponent.
 */
#include "spreadsheet/cells/XLSNumberText.h"

#include "frame/base/UCivilCalendar.h"
#include "frame/base/UFormatSettings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// The digits of n (n > 0) with the decimal point `decimals` places from the right.
TXLSDecimal DecimalOfScaled(uint64_t n, int decimals, bool negative)
{
    TXLSDecimal d;
    d.Negative = negative;
    // n must be above zero, or the zero stripping below would leave a lone 0 whose Exponent
    // depends on decimals.
    const auto r = std::to_chars(d.Digits, d.Digits + sizeof d.Digits, n);
    d.Count = int(r.ptr - d.Digits);
    // Set before trailing zeros are dropped, because dropping them does not move the point. 12345
    // with 2 decimals gives Exponent 3, so 0.12345 x 10^3 = 123.45; 1200 with none keeps Exponent
    // 4 while its digits shrink to 12.
    d.Exponent = d.Count - decimals;
    while (d.Count > 1 && d.Digits[d.Count - 1] == '0') --d.Count;
    return d;
}

}  // namespace

TXLSDecimal XLSDecimalOf(double value)
{
    // Whole numbers and amounts in cents, the bulk of most sheets, have at most 15 digits below
    // these limits; such a decimal survives the trip through a double, so its digits are exactly
    // what rounding the double to 15 significant digits gives.
    const double magnitude = std::fabs(value);
    if (magnitude >= 1 && magnitude < 1e15 && std::trunc(magnitude) == magnitude)
        return DecimalOfScaled(uint64_t(magnitude), 0, value < 0);
    // The upper limit keeps the scaled value within 15 digits. Zero and NaN fail both range tests
    // and go to the general path.
    if (magnitude > 0 && magnitude < 1e13) {
        const double cents = std::round(magnitude * 100);
        // Dividing back proves that the value really is the double nearest to a two-decimal
        // amount. 0.07 passes as 7 cents, while 0.001 rounds to 0 cents, fails here and takes the
        // slower path, so DecimalOfScaled never gets 0.
        if (cents / 100 == magnitude) return DecimalOfScaled(uint64_t(cents), 2, value < 0);
    }
    return XLSDecimalBySignificantDigits(value);
}

TXLSDecimal XLSDecimalBySignificantDigits(double value)
{
    TXLSDecimal d;
    // Negative zero is treated as plain zero, so it never carries a minus sign.
    d.Negative = std::signbit(value) && value != 0;
    const double magnitude = std::fabs(value);
    // NaN and infinity also come back with the single digit 0, so a caller that wants to show them
    // must test for them first, as XLSGeneralNumberText does.
    if (magnitude == 0 || !std::isfinite(magnitude)) {
        d.Digits[0] = '0';
        d.Count = 1;
        d.Exponent = 1;
        return d;
    }
    // "d.dddddddddddddde+XX": 15 significant digits, correctly rounded.
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 14);
    const char *p = buffer;
    d.Digits[d.Count++] = *p++;
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') d.Digits[d.Count++] = *p++;
    }
    int exponent = 0;
    // from_chars rejects a leading plus, so it is stepped over; a minus is left for it to read.
    if (*p == 'e') std::from_chars(p + 1 + (p[1] == '+'), result.ptr, exponent);
    while (d.Count > 1 && d.Digits[d.Count - 1] == '0') --d.Count;
    // Scientific notation has one digit before the point and this form has none, hence the extra
    // one. 0.00123 prints as 1.23...e-03 and becomes digits 123 with Exponent -2.
    d.Exponent = exponent + 1;
    return d;
}

QString XLSGeneralNumberText(double value, const TFormatSettings &settings)
{
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    const TXLSDecimal d = XLSDecimalOf(value);
    if (d.IsZero()) return QStringLiteral("0");
    char text[64];
    int n = 0;
    if (d.Negative) text[n++] = '-';
    // The buffer holds plain chars, and the locale's separator is a QChar that may not fit in one,
    // so a marker that no number text contains holds its place.
    const char separator = '\x01';  // replaced by the locale's separator below
    // Plain notation covers 0.00001 (Exponent -4) up to 15 whole digits. 0.000001 has Exponent -5
    // and becomes 1E-6, and 1e15 has Exponent 16 and becomes 1E15, with no plus sign.
    if (d.Exponent >= -4 && d.Exponent <= 15) {
        if (d.Exponent <= 0) {
            text[n++] = '0';
            text[n++] = separator;
            for (int i = 0; i < -d.Exponent; ++i) text[n++] = '0';
            for (int i = 0; i < d.Count; ++i) text[n++] = d.Digits[i];
        } else {
            // Whole digits beyond the stored ones are the trailing zeros stripped earlier: digits
            // 12 with Exponent 4 print as 1200.
            for (int i = 0; i < d.Exponent; ++i) text[n++] = i < d.Count ? d.Digits[i] : '0';
            if (d.Count > d.Exponent) {
                text[n++] = separator;
                for (int i = d.Exponent; i < d.Count; ++i) text[n++] = d.Digits[i];
            }
        }
    } else {
        text[n++] = d.Digits[0];
        if (d.Count > 1) {
            text[n++] = separator;
            for (int i = 1; i < d.Count; ++i) text[n++] = d.Digits[i];
        }
        text[n++] = 'E';
        const int exponent = d.Exponent - 1;
        const auto r = std::to_chars(text + n, text + sizeof text, exponent);
        n = int(r.ptr - text);
    }
    QString result(n, Qt::Uninitialized);
    QChar *out = result.data();
    for (int i = 0; i < n; ++i) out[i] = text[i] == separator ? settings.DecimalSeparator : QChar(QLatin1Char(text[i]));
    return result;
}

bool XLSIsDateSerial(double serial)
{
    // The upper limit is exclusive. Both pattern formatters rely on this test before decoding,
    // since the decoder casts the serial to an integer unchecked.
    return std::isfinite(serial) && serial >= XLSMinDateSerial && serial < XLSMaxDateSerial;
}

namespace {

constexpr int64_t MsPerDay = 86400000;
constexpr int64_t SerialZeroFrom1970 = -25569;  // 1899-12-30

}  // namespace

TXLSDateTimeParts XLSDecodeDateTime(double serial)
{
    // The date part is the serial truncated toward zero and the time the fraction's magnitude, as
    // the platform's date-time type defines them.
    int64_t days = int64_t(std::trunc(serial));
    // The fraction counts forward from midnight even for negative serials: -1.25 is 29 December
    // 1899 at 06:00, not 18:00 of the day before.
    int64_t ms = std::llround(std::fabs(serial - double(days)) * double(MsPerDay));
    // Rounding to milliseconds can reach a full day, as with 1.999999999, which becomes day 2 at
    // 00:00. The carry follows the sign of the serial rather than of days, because days is 0 for a
    // serial such as -0.9999999999.
    if (ms >= MsPerDay) {
        ms -= MsPerDay;
        days += serial < 0 ? -1 : 1;
    }
    TXLSDateTimeParts parts;
    CivilFromDays(days + SerialZeroFrom1970, parts.Year, parts.Month, parts.Day);
    // The result is 0 for Sunday to 6 for Saturday, the index into the day name tables. Adding 7
    // makes up for the negative remainder of a negative day count; serial 1 gives (1 + 13) % 7 =
    // 0, a Sunday.
    parts.DayOfWeek = int(((days % 7) + 7 + 6) % 7);  // 1899-12-30 was a Saturday
    parts.Hour = int(ms / 3600000);
    parts.Minute = int(ms / 60000 % 60);
    parts.Second = int(ms / 1000 % 60);
    parts.Millisecond = int(ms % 1000);
    return parts;
}

TXLSDateTimeParts XLSDecodeSheetSerial(double serial, bool date1904)
{
    TXLSDateTimeParts parts = XLSDecodeDateTime(serial);
    // Tested on the decoded date, so a serial just under 61 that rounds up to midnight is already
    // 1 March and stays unchanged.
    const bool early = parts.Year == 1899 || (parts.Year == 1900 && parts.Month <= 2);
    if (date1904 || serial < 0 || !early) return parts;
    // Days 0 to 60 of the 1900 system (the platform's 30 December 1899 to 28 February 1900):
    // day 0 is "January 0", days 1 to 31 January, days 32 to 60 February up to its 29th. The day
    // of the week runs on with the serial, as the spreadsheet program counts it.
    const int day = parts.Year == 1899 ? parts.Day - 30 : parts.Month == 1 ? parts.Day + 1 : parts.Day + 32;
    // Serial 1 decodes to 31 December 1899 and becomes 1 January; serial 32 decodes to 31 January
    // and becomes 1 February; serial 60 decodes to 28 February and becomes the 29th. From 61 on
    // both calendars agree.
    parts.Year = 1900;
    parts.Month = day <= 31 ? 1 : 2;
    parts.Day = day <= 31 ? day : day - 31;
    return parts;
}

namespace {

// Appends the fields of one date to FOut as it reads a pattern. It keeps references to the parts
// and settings, so both must outlive it.
class DateTimeWriter {
public:
    DateTimeWriter(const TXLSDateTimeParts &parts, double serial, const TFormatSettings &settings)
        : FParts(parts), FSerial(serial), FSettings(settings) {}

    // Letters are matched without regard to case and grouped into runs whose length picks the
    // field's form. Locale patterns are expanded by recursion, and depth stops a settings pattern
    // that contains c, t or ddddd from expanding forever: at depth 2 these write nothing.
    void Write(QStringView pattern, int depth = 0)
    {
        const qsizetype n = pattern.size();
        // Local to each call, so an expanded locale pattern starts with no hour before it.
        bool lastWasHour = false;
        for (qsizetype i = 0; i < n;) {
            const QChar c = pattern[i];
            const char16_t u = c.toUpper().unicode();
            qsizetype run = 1;
            while (i + run < n && pattern[i + run].toUpper().unicode() == u) ++run;
            switch (u) {
            case '"':
            case '\'': {
                const qsizetype end = pattern.indexOf(c, i + 1);
                // An unclosed quote takes the rest of the pattern as literal text.
                const qsizetype stop = end < 0 ? n : end;
                FOut += pattern.mid(i + 1, stop - i - 1);
                i = end < 0 ? n : end + 1;
                continue;
            }
            case 'A':
                if (TryAmPm(pattern, i)) continue;
                FOut += c;
                ++i;
                continue;
            case 'C':
                if (depth < 2) WriteDateAndTime(depth);
                i += 1;
                continue;
            case 'D':
                WriteDay(int(run), depth);
                break;
            case 'M':
                // m means minutes only when the last field was an hour. Separators, literals and
                // quoted text leave the flag set, so h:mm shows minutes, while mm with no hour
                // before it shows the month.
                if (lastWasHour) Number(FParts.Minute, run >= 2 ? 2 : 1, run);
                else WriteMonth(int(run));
                lastWasHour = false;
                i += run;
                continue;
            case 'N':
                Number(FParts.Minute, run >= 2 ? 2 : 1, run);
                break;
            case 'S':
                Number(FParts.Second, run >= 2 ? 2 : 1, run);
                break;
            case 'Z':
                Number(FParts.Millisecond, run >= 3 ? 3 : 1, run);
                break;
            case 'Y':
                if (run <= 2) Number(FParts.Year % 100, 2, run);
                else Number(FParts.Year, 4, run);
                break;
            case 'H': {
                int hour = FParts.Hour;
                // The 12-hour clock applies only when a marker follows this hour in the pattern.
                // Hour 0 then shows as 12 and 13 as 1.
                if (HasAmPmAfter(pattern, i + run)) {
                    hour %= 12;
                    if (hour == 0) hour = 12;
                }
                Number(hour, run >= 2 ? 2 : 1, run);
                lastWasHour = true;
                i += run;
                continue;
            }
            case 'T':
                if (depth < 2) Write(run >= 2 ? QStringView(FSettings.LongTimeFormat) : QStringView(FSettings.ShortTimeFormat), depth + 1);
                // At most two letters are used up, so a third t starts a new short time.
                i += run >= 2 ? 2 : 1;
                continue;
            case '/':
                FOut += FSettings.DateSeparator;
                ++i;
                continue;
            case ':':
                FOut += FSettings.TimeSeparator;
                ++i;
                continue;
            default:
                FOut += c;
                ++i;
                continue;
            }
            // Any other field, such as a day or second, ends the stretch in which m means minutes.
            if (u != 'H') lastWasHour = false;
            i += run;
        }
    }

    QString Result() const { return FOut; }

private:
    void Number(int value, int minDigits, qsizetype /*run*/)
    {
        char buffer[16];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value < 0 ? -value : value);
        const int len = int(r.ptr - buffer);
        if (value < 0) FOut += QLatin1Char('-');
        // Padding counts digits only, so 7 with two digits gives 07 and a minus sign takes no
        // place.
        for (int k = len; k < minDigits; ++k) FOut += QLatin1Char('0');
        FOut += QLatin1String(buffer, len);
    }

    void WriteDay(int run, int depth)
    {
        switch (run) {
        case 1: Number(FParts.Day, 1, 1); break;
        case 2: Number(FParts.Day, 2, 2); break;
        case 3: FOut += FSettings.ShortDayNames[size_t(FParts.DayOfWeek)]; break;
        case 4: FOut += FSettings.LongDayNames[size_t(FParts.DayOfWeek)]; break;
        // Five letters give the locale's short date, and six or more its long date.
        case 5: if (depth < 2) Write(FSettings.ShortDateFormat, depth + 1); break;
        default: if (depth < 2) Write(FSettings.LongDateFormat, depth + 1); break;
        }
    }

    void WriteMonth(int run)
    {
        switch (run) {
        case 1: Number(FParts.Month, 1, 1); break;
        case 2: Number(FParts.Month, 2, 2); break;
        case 3: FOut += FSettings.ShortMonthNames[size_t(FParts.Month - 1)]; break;
        default: FOut += FSettings.LongMonthNames[size_t(FParts.Month - 1)]; break;
        }
    }

    void WriteDateAndTime(int depth)
    {
        Write(FSettings.ShortDateFormat, depth + 1);
        // At exactly midnight the date stands alone, with no time after it.
        if (FParts.Hour || FParts.Minute || FParts.Second || FParts.Millisecond) {
            FOut += QLatin1Char(' ');
            Write(FSettings.LongTimeFormat, depth + 1);
        }
    }

    static bool StartsWith(QStringView pattern, qsizetype i, QLatin1StringView word)
    {
        return pattern.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
    }

    bool HasAmPmAfter(QStringView pattern, qsizetype from) const
    {
        for (qsizetype i = from; i < pattern.size(); ++i) {
            const QChar c = pattern[i];
            // Quoted text is skipped so that a marker inside a literal does not switch the clock
            // to 12 hours. With an unclosed quote the rest is literal and no marker can follow.
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                const qsizetype end = pattern.indexOf(c, i + 1);
                if (end < 0) return false;
                i = end;
                continue;
            }
            if (StartsWith(pattern, i, QLatin1StringView("am/pm")) || StartsWith(pattern, i, QLatin1StringView("a/p"))
                || StartsWith(pattern, i, QLatin1StringView("ampm")))
                return true;
        }
        return false;
    }

    // On a match, writes the half of the day and moves i past the marker; otherwise i is untouched
    // and the caller writes the letter itself.
    bool TryAmPm(QStringView pattern, qsizetype &i)
    {
        const bool pm = FParts.Hour >= 12;
        if (StartsWith(pattern, i, QLatin1StringView("am/pm"))) {
            // The text is copied from the pattern, which keeps its case: AM/PM gives PM and am/pm
            // gives pm. Only ampm takes its words from the settings.
            const QStringView word = pattern.mid(i + (pm ? 3 : 0), 2);
            FOut += word;
            i += 5;
            return true;
        }
        if (StartsWith(pattern, i, QLatin1StringView("a/p"))) {
            FOut += pattern[i + (pm ? 2 : 0)];
            i += 3;
            return true;
        }
        if (StartsWith(pattern, i, QLatin1StringView("ampm"))) {
            FOut += pm ? FSettings.TimePMString : FSettings.TimeAMString;
            i += 4;
            return true;
        }
        return false;
    }

    const TXLSDateTimeParts &FParts;
    double FSerial;
    const TFormatSettings &FSettings;
    QString FOut;
};

}  // namespace

namespace {

QString WriteDateTime(QStringView pattern, const TXLSDateTimeParts &parts, double serial, const TFormatSettings &settings)
{
    DateTimeWriter writer(parts, serial, settings);
    writer.Write(pattern);
    return writer.Result();
}

}  // namespace

QString XLSFormatDateTime(QStringView pattern, double serial, const TFormatSettings &settings)
{
    if (!XLSIsDateSerial(serial)) return XLSGeneralNumberText(serial, settings);
    // Serial 1 is 31 December 1899 here, but 1 January 1900 through XLSFormatSheetSerial without
    // date1904.
    return WriteDateTime(pattern, XLSDecodeDateTime(serial), serial, settings);
}

QString XLSFormatSheetSerial(QStringView pattern, double serial, bool date1904, const TFormatSettings &settings)
{
    if (!XLSIsDateSerial(serial)) return XLSGeneralNumberText(serial, settings);
    return WriteDateTime(pattern, XLSDecodeSheetSerial(serial, date1904), serial, settings);
}
