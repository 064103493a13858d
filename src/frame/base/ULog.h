#pragma once
// The process-wide registry of named loggers ("Global", "cmdline", ...); names compared without case.
#include "frame/base/ULogger.h"

#include <QDateTime>

class TLog {
public:
    static TLogger *GetLogger(const QString &name);
    static TLogger *GetGlobalLogger() { return GetLogger(QStringLiteral("Global")); }
    static TLogger *GetCmdLineLogger() { return GetLogger(QStringLiteral("cmdline")); }
};

// Appends "[yyyy-mm-dd hh:mm:ss:zzz] " + text + CR LF to the file, under the one lock every log file
// append shares. An empty file name does nothing; a file that cannot be written raises EInOutError.
void AppendLogLine(const QString &fileName, const QString &text);

// "yyyy-mm-dd hh:mm:ss:zzz" of the time, each ":" being the time separator of the format settings.
QString FormatLogTimeStamp(const QDateTime &time);
