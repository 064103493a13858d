/*
 * Converts between the scheduler's stored forms and values or display text: day and month bit
 * masks to lists, ISO date-times to QDateTime, ISO durations to and from minutes, and names with
 * or without the job suffix. Date-times are read strictly and raise an error on a bad shape, while
 * durations are read leniently: what is not recognised adds nothing to the sum.
 */
#include "tasks/USchedulerUtil.h"

#include <QStringList>

bool IsUserAdmin()
{
    return true;
}

bool IsWindowsVistaOrLater()
{
    return true;
}

QString DaysOfWeekToStr(int mask, const QLocale &locale)
{
    QStringList names;
    for (int bit = 0; bit < 7; ++bit) {
        // A mask of 65 has bits 0 and 6 set and gives Sunday and Saturday, in that order; bits
        // above 6 are ignored.
        if (mask & (1 << bit)) {
            // QLocale counts Monday as 1 and Sunday as 7.
            names << locale.dayName(bit == 0 ? 7 : bit, QLocale::LongFormat);
        }
    }
    return names.join(QStringLiteral(", "));
}

QString MonthsToStr(int mask)
{
    QStringList months;
    for (int bit = 0; bit < 12; ++bit) {
        if (mask & (1 << bit))
            months << QString::number(bit + 1);
    }
    return months.join(QStringLiteral(", "));
}

namespace {
// Clears ok on a missing character or a non-digit but does not set it to true, so one flag can
// collect the outcome of several calls.
int DigitsAt(const QString &text, int from, int count, bool &ok)
{
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        if (i >= text.size() || !text[i].isDigit()) {
            ok = false;
            return 0;
        }
        value = value * 10 + text[i].digitValue();
    }
    return value;
}
}

QDateTime ISODateTimeToDateTime(const QString &text)
{
    if (text.isEmpty())
        return {};
    // The length test comes first, so the indexed characters after it are known to exist.
    bool ok = text.size() >= 19 && text[4] == u'-' && text[7] == u'-' && text[10] == u'T' &&
              text[13] == u':' && text[16] == u':';
    const int year = DigitsAt(text, 0, 4, ok), month = DigitsAt(text, 5, 2, ok), day = DigitsAt(text, 8, 2, ok);
    const int hour = DigitsAt(text, 11, 2, ok), minute = DigitsAt(text, 14, 2, ok), second = DigitsAt(text, 17, 2, ok);
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!ok || !date.isValid() || !time.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    // The result is in local time; a zone mark after the seconds is not applied.
    return QDateTime(date, time);
}

QString MinutesToISODuration(qint64 minutes)
{
    // 1500 minutes split into 1 day, 1 hour and 0 minutes, written P1DT1H0M; 0 minutes gives PT0M.
    const qint64 days = minutes / 1440, hours = (minutes % 1440) / 60, mins = minutes % 60;
    if (days > 0)
        return QStringLiteral("P%1DT%2H%3M").arg(days).arg(hours).arg(mins);
    if (hours > 0)
        return QStringLiteral("PT%1H%2M").arg(hours).arg(mins);
    return QStringLiteral("PT%1M").arg(mins);
}

namespace {
// Adds factor times the digits right before each designator that is not the part's first character.
qint64 SumDesignated(const QString &part, QChar designator, qint64 factor)
{
    qint64 total = 0;
    for (int i = 1; i < part.size(); ++i) {
        if (part[i] != designator)
            continue;
        int start = i;
        while (start > 0 && part[start - 1].isDigit())
            --start;
        // A designator with no digits before it adds 0, because an empty text converts to 0.
        total += factor * part.mid(start, i - start).toLongLong();
    }
    return total;
}
}

qint64 ISODurationToMinutes(const QString &text)
{
    // The text is split at the T because M means months before it and minutes after it; only the
    // latter are counted. P1DT2H3M gives 1440 + 120 + 3 = 1563.
    const int t = text.indexOf(u'T');
    const QString datePart = t < 0 ? text.mid(1) : text.mid(1, t - 1);
    const QString timePart = t < 0 ? QString() : text.mid(t + 1);
    return SumDesignated(datePart, u'D', 1440) + SumDesignated(timePart, u'H', 60) +
           SumDesignated(timePart, u'M', 1);
}

qint64 ISODurationToSeconds(const QString &text)
{
    const int t = text.indexOf(u'T');
    return ISODurationToMinutes(text) * 60 + (t < 0 ? 0 : SumDesignated(text.mid(t + 1), u'S', 1));
}

QString AddJobExtension(const QString &name)
{
    return name.endsWith(QStringLiteral(".job"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".job");
}

QString RemoveJobExtension(const QString &name)
{
    return name.endsWith(QStringLiteral(".job"), Qt::CaseInsensitive) ? name.left(name.size() - 4) : name;
}
