#pragma once
// A named logger: passes each message, prefixed by its level tag, to the attached sinks whose level
// allows it. The logger never owns its sinks.
#include "frame/base/ULogAppender.h"

#include <QString>
#include <mutex>
#include <vector>

class TLogger {
public:
    void AddAppender(TLogAppender *appender);
    // Takes a sink out of the list (every occurrence); the caller frees it afterwards.
    void RemoveAppender(TLogAppender *appender);
    bool HasAppender(const TLogAppender *appender) const;

    void Log(TLogLevel level, const QString &text);
    void Debug(const QString &text) { Log(llDebug, text); }
    void Info(const QString &text) { Log(llInfo, text); }
    void Warn(const QString &text) { Log(llWarn, text); }
    void Error(const QString &text) { Log(llError, text); }

    static QString FormatMessage(TLogLevel level, const QString &text);

private:
    // Loggers are shared by the main thread, the update check and the SSH tunnel.
    mutable std::recursive_mutex FLock;
    std::vector<TLogAppender *> FAppenders;
};
