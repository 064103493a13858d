#include "frame/base/ULogger.h"

#include <algorithm>

void TLogger::AddAppender(TLogAppender *appender)
{
    std::lock_guard lock(FLock);
    FAppenders.push_back(appender);
}

void TLogger::RemoveAppender(TLogAppender *appender)
{
    std::lock_guard lock(FLock);
    FAppenders.erase(std::remove(FAppenders.begin(), FAppenders.end(), appender), FAppenders.end());
}

bool TLogger::HasAppender(const TLogAppender *appender) const
{
    std::lock_guard lock(FLock);
    return std::find(FAppenders.begin(), FAppenders.end(), appender) != FAppenders.end();
}

void TLogger::Log(TLogLevel level, const QString &text)
{
    // The lock is held while the sinks run so that a sink can't be detached and freed by another
    // thread in the middle of its Append. It is recursive because a failing file sink reports the
    // failure through the loggers again.
    std::lock_guard lock(FLock);
    QString message;
    for (TLogAppender *appender : FAppenders) {
        if (appender->Level > level) continue;
        if (message.isNull()) message = FormatMessage(level, text);
        appender->Append(message);
    }
}

QString TLogger::FormatMessage(TLogLevel level, const QString &text)
{
    switch (level) {
    case llInfo: return QStringLiteral("[info]\t") + text;
    case llWarn: return QStringLiteral("[warn]\t") + text;
    case llError: return QStringLiteral("[error]\t") + text;
    case llFatal: return QStringLiteral("[fatal]\t") + text;
    default: return QStringLiteral("[debug]\t") + text;
    }
}
