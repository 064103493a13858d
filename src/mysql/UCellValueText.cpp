#include "mysql/UCellValueText.h"

#include "frame/base/UException.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The years a YEAR column holds besides 0.
constexpr int kFirstYear = 1901;
constexpr int kLastYear = 2155;

// Raises the message for a date cell whose value names no calendar day.
[[noreturn]] void NoCalendarDay(const TCellValue &cell, const char *column)
{
    TCellValueText number;
    WriteShortestNumber(cell.Value, number);
    const QString value = number.View().toString();
    if (!cell.Date1904 && std::floor(cell.Value) == 60)
        throw EConvertError(QStringLiteral("The date cell %1 is 29 February 1900, a day that spreadsheets count but no "
                                           "calendar has")
                                .arg(value));
    if (cell.Value < 1 && cell.Value >= 0)
        throw EConvertError(QStringLiteral("The date cell %1 holds a time without a date, which a %2 column can not take")
                                .arg(value, QLatin1String(column)));
    throw EConvertError(QStringLiteral("The date cell %1 names no day from the year 1 to 9999").arg(value));
}

// Raises the message for a number cell going into a YEAR column that is no year the column holds:
// the server would read a fraction rounded, and small numbers as two-digit years.
[[noreturn]] void NoYear(const TCellValue &cell)
{
    TCellValueText number;
    WriteShortestNumber(cell.Value, number);
    throw EConvertError(QStringLiteral("The number cell %1 is not a year from %2 to %3, which a YEAR column takes")
                            .arg(number.View().toString())
                            .arg(kFirstYear)
                            .arg(kLastYear));
}

void WriteFraction(int64_t fraction, int digits, TCellValueText &out)
{
    if (digits <= 0)
        return;
    out.Append('.');
    out.AppendNumber(fraction, digits);
}

// The time a TIME field takes, counted in units of `digits` fractional-second digits: the time of
// day, or the whole time an elapsed format counts.
void WritePlainTime(int64_t units, int digits, TCellValueText &out)
{
    if (units < 0)
        out.Append('-');
    const int64_t magnitude = units < 0 ? -units : units;
    const int64_t perSecond = FractionUnitsPerSecond(digits);
    const int64_t seconds = magnitude / perSecond;
    out.AppendNumber(seconds / 3600, 2);
    out.Append(':');
    out.AppendNumber(seconds / 60 % 60, 2);
    out.Append(':');
    out.AppendNumber(seconds % 60, 2);
    WriteFraction(magnitude % perSecond, digits, out);
}

void WritePlainDate(const TCellMoment &moment, bool withTime, int digits, TCellValueText &out)
{
    out.AppendNumber(moment.Year, 4);
    out.Append('-');
    out.AppendNumber(moment.Month, 2);
    out.Append('-');
    out.AppendNumber(moment.Day, 2);
    if (!withTime)
        return;
    out.Append(' ');
    out.AppendNumber(moment.Hour, 2);
    out.Append(':');
    out.AppendNumber(moment.Minute, 2);
    out.Append(':');
    out.AppendNumber(moment.Second, 2);
    WriteFraction(moment.Fraction, digits, out);
}

void WriteDate(const TCellValue &cell, bool withTime, int digits, TCellValueText &out)
{
    TCellMoment moment;
    if (!CellMomentOf(cell, moment, digits))
        NoCalendarDay(cell, withTime ? "DATETIME" : "DATE");
    WritePlainDate(moment, withTime, digits, out);
}

}  // namespace

void TCellValueText::Append(const char *text)
{
    while (*text)
        Append(*text++);
}

void TCellValueText::AppendNumber(int64_t value, int width)
{
    // The parts of a date and time, up to four digits, are the common case: written in place.
    if (value >= 0 && value < 10000 && width <= 4) {
        const int count = std::max(width, value >= 1000 ? 4 : value >= 100 ? 3 : value >= 10 ? 2 : 1);
        if (FSize + count <= kCapacity) {
            int64_t rest = value;
            for (int i = count - 1; i >= 0; --i, rest /= 10)
                FChars[FSize + i] = char16_t(u'0' + rest % 10);
            FSize += count;
            return;
        }
    }
    char digits[24];
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
    for (int pad = width - int(result.ptr - digits); pad > 0; --pad)
        Append('0');
    for (const char *c = digits; c != result.ptr; ++c)
        Append(*c);
}

namespace {

// A value of one to six decimals, as amounts and prices are, written without the general
// algorithm. The n / 10^k of the fewest decimals k that gives back the same double is the shortest
// text there is for it: the division of two exact doubles rounds as reading the text does. From
// 0.001 to 1e9 the plain form is never longer than the exponent form, so the text is the general
// algorithm's own. False for any other value.
bool WriteFewDecimals(double value, TCellValueText &out)
{
    static constexpr double kScales[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 0.001 && magnitude < 1e9) || std::trunc(magnitude) == magnitude)
        return false;
    for (int decimals = 1; decimals <= 6; ++decimals) {
        const double whole = std::nearbyint(magnitude * kScales[decimals]);
        if (whole / kScales[decimals] != magnitude)
            continue;
        char digits[24];
        const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, int64_t(whole));
        const int count = int(result.ptr - digits);
        if (value < 0)
            out.Append('-');
        if (count <= decimals) {
            out.Append('0');
            out.Append('.');
            for (int pad = decimals - count; pad > 0; --pad)
                out.Append('0');
            for (int i = 0; i < count; ++i)
                out.Append(digits[i]);
            return true;
        }
        for (int i = 0; i < count; ++i) {
            if (i == count - decimals)
                out.Append('.');
            out.Append(digits[i]);
        }
        return true;
    }
    return false;
}

}  // namespace

void TCellValueText::RoundToDecimals(int decimals)
{
    int point = FSize - 1;
    while (point >= 0 && FChars[point] != u'.')
        --point;
    if (point < 0 || FSize - point - 1 <= decimals)
        return;
    if (std::find(FChars + point, FChars + FSize, u'e') != FChars + FSize)
        return;
    const bool up = FChars[point + decimals + 1] >= u'5';
    // Without decimals the point goes too.
    FSize = point + (decimals > 0 ? decimals + 1 : 0);
    if (up) {
        int at = FSize - 1;
        for (; at >= 0 && FChars[at] != u'-'; --at) {
            if (FChars[at] == u'.')
                continue;
            if (FChars[at] != u'9') {
                ++FChars[at];
                break;
            }
            FChars[at] = u'0';
        }
        // Every digit was a 9: a 1 goes in front of them ("9.995" gives "10.00").
        if ((at < 0 || FChars[at] == u'-') && FSize < kCapacity) {
            const int first = at + 1;
            std::memmove(FChars + first + 1, FChars + first, size_t(FSize - first) * sizeof(char16_t));
            FChars[first] = u'1';
            ++FSize;
        }
    }
    // A value rounded to nothing has no sign ("-0.001" gives "0.00").
    if (FChars[0] == u'-' && std::all_of(FChars + 1, FChars + FSize, [](char16_t c) { return c == u'0' || c == u'.'; })) {
        std::memmove(FChars, FChars + 1, size_t(FSize - 1) * sizeof(char16_t));
        --FSize;
    }
}

void WritePlainNumber(double value, int places, TCellValueText &out)
{
    if (WriteFewDecimals(value, out))
        return;
    // The shortest digits of the double and the power of ten of the first, laid out in plain form.
    char text[32];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    const char *end = result.ptr;
    const char *exponentMark = std::find(static_cast<const char *>(text), end, 'e');
    int exponent = 0;
    std::from_chars(exponentMark + 1 + (exponentMark[1] == '+'), end, exponent);
    char digits[24];
    int count = 0;
    for (const char *c = text; c != exponentMark; ++c) {
        if (*c >= '0' && *c <= '9')
            digits[count++] = *c;
    }
    // Beyond what the text can hold the value is far out of any such column's range: the server
    // refuses it in either form.
    if (exponent >= TCellValueText::kCapacity - 8) {
        WriteShortestNumber(value, out);
        return;
    }
    if (value < 0)
        out.Append('-');
    if (exponent < 0) {
        out.Append('0');
        out.Append('.');
        // Past `places` decimals no digit changes the rounding: the zeros and digits stop there.
        int written = 0;
        for (int zero = -exponent - 1; zero > 0 && written < places; --zero, ++written)
            out.Append('0');
        for (int i = 0; i < count && written < places; ++i, ++written)
            out.Append(digits[i]);
        return;
    }
    for (int i = 0; i <= exponent; ++i)
        out.Append(i < count ? digits[i] : '0');
    if (count > exponent + 1) {
        out.Append('.');
        for (int i = exponent + 1; i < count && i - exponent <= places; ++i)
            out.Append(digits[i]);
    }
}

void WriteShortestNumber(double value, TCellValueText &out)
{
    if (WriteFewDecimals(value, out))
        return;
    char digits[32];
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
    for (const char *c = digits; c != result.ptr; ++c)
        out.Append(*c);
}

bool WriteCellValueText(const TCellValue &cell, const TCellTarget &target, TCellValueText &out)
{
    out.Clear();
    if (cell.Kind == TCellValue::ckNone || !std::isfinite(cell.Value))
        return false;
    switch (target.Kind) {
    case TCellTarget::ctNone:
        return false;
    case TCellTarget::ctNumber:
        if (target.Decimals < 0) {
            WriteShortestNumber(cell.Value, out);
            return true;
        }
        // In exponent form the server would round the value itself, note that it did, and send
        // the loader back to statements: the column gets plain digits it keeps as they are.
        WritePlainNumber(cell.Value, target.Decimals + 1, out);
        out.RoundToDecimals(target.Decimals);
        return true;
    case TCellTarget::ctYear: {
        if (cell.Kind == TCellValue::ckNumber) {
            if (!(cell.Value >= kFirstYear && cell.Value <= kLastYear && std::trunc(cell.Value) == cell.Value))
                NoYear(cell);
            out.AppendNumber(int64_t(cell.Value), 4);
            return true;
        }
        TCellMoment moment;
        if (!CellMomentOf(cell, moment))
            NoCalendarDay(cell, "YEAR");
        out.AppendNumber(moment.Year, 4);
        return true;
    }
    case TCellTarget::ctDate:
    case TCellTarget::ctDateTime:
    case TCellTarget::ctTime:
        // A number without a date format keeps its text, which the "Excel" date formats read.
        if (cell.Kind != TCellValue::ckDateTime)
            return false;
        if (target.Marked)
            out.Append(kValueMark);
        if (target.Kind == TCellTarget::ctTime)
            WritePlainTime(CellTimeOf(cell, target.FractionDigits), target.FractionDigits, out);
        else
            WriteDate(cell, target.Kind == TCellTarget::ctDateTime, target.FractionDigits, out);
        return true;
    }
    return false;
}
