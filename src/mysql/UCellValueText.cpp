#include "mysql/UCellValueText.h"

#include "frame/base/UException.h"

#include <charconv>
#include <cmath>

namespace {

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

// The time a TIME field takes: the time of day, or the whole time an elapsed format counts.
void WritePlainTime(int64_t seconds, TCellValueText &out)
{
    if (seconds < 0)
        out.Append('-');
    const int64_t magnitude = seconds < 0 ? -seconds : seconds;
    out.AppendNumber(magnitude / 3600, 2);
    out.Append(':');
    out.AppendNumber(magnitude / 60 % 60, 2);
    out.Append(':');
    out.AppendNumber(magnitude % 60, 2);
}

void WritePlainDate(const TCellMoment &moment, bool withTime, TCellValueText &out)
{
    out.AppendNumber(moment.Year, 4);
    out.Append('-');
    out.AppendNumber(moment.Month, 2);
    out.Append('-');
    out.AppendNumber(moment.Day, 2);
    if (!withTime)
        return;
    out.Append(' ');
    WritePlainTime(moment.Hour * 3600 + moment.Minute * 60 + moment.Second, out);
}

void WriteDate(const TCellValue &cell, bool withTime, TCellValueText &out)
{
    TCellMoment moment;
    if (!CellMomentOf(cell, moment))
        NoCalendarDay(cell, withTime ? "DATETIME" : "DATE");
    WritePlainDate(moment, withTime, out);
}

}  // namespace

void TCellValueText::Append(const char *text)
{
    while (*text)
        Append(*text++);
}

void TCellValueText::AppendNumber(int64_t value, int width)
{
    char digits[24];
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
    for (int pad = width - int(result.ptr - digits); pad > 0; --pad)
        Append('0');
    for (const char *c = digits; c != result.ptr; ++c)
        Append(*c);
}

void WriteShortestNumber(double value, TCellValueText &out)
{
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
        WriteShortestNumber(cell.Value, out);
        return true;
    case TCellTarget::ctYear: {
        if (cell.Kind == TCellValue::ckNumber) {
            WriteShortestNumber(cell.Value, out);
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
            WritePlainTime(CellSecondsOf(cell), out);
        else
            WriteDate(cell, target.Kind == TCellTarget::ctDateTime, out);
        return true;
    }
    return false;
}
