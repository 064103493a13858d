#pragma once
// Errors and small conversions shared by the task scheduler, its tasks and their triggers.
#include "frame/base/UException.h"
#include <QDateTime>
#include <QLocale>
#include <QString>

class ESchedulerError : public Exception {
public:
    using Exception::Exception;
};
class ETaskError : public Exception {
public:
    using Exception::Exception;
};
// A start the task's own settings forbid: the user is told so plainly, as a refusal, not a fault.
class ETaskRefused : public ETaskError {
public:
    using ETaskError::ETaskError;
};
class ETriggerError : public Exception {
public:
    using Exception::Exception;
};
class ETaskDialogError : public Exception {
public:
    using Exception::Exception;
};

// This platform has no administrator gate on the per-user task store: always true.
bool IsUserAdmin();
// The store plays the newer scheduler generation everywhere.
bool IsWindowsVistaOrLater();

// Bits 0..6 (Sunday..Saturday) as the locale's long day names joined by ", ".
QString DaysOfWeekToStr(int mask, const QLocale &locale = QLocale());
// Bits 0..11 (January..December) as month numbers joined by ", ".
QString MonthsToStr(int mask);

// "yyyy-mm-ddThh:nn:ss" with anything after the seconds ignored; empty gives an invalid value.
// A text of another shape raises EConvertError.
QDateTime ISODateTimeToDateTime(const QString &text);
QString MinutesToISODuration(qint64 minutes);
qint64 ISODurationToMinutes(const QString &text);
// Days, hours, minutes and seconds of a duration in seconds; 0 for an empty or unreadable text.
qint64 ISODurationToSeconds(const QString &text);

// The ".job" naming of first-generation work items.
QString AddJobExtension(const QString &name);
QString RemoveJobExtension(const QString &name);
