#include "frame/base/ULogEchoAppender.h"

#include "frame/base/ULog.h"

namespace {
// Per thread: a line logged by LogShownToUser is being passed to the sinks. Also set while an echo
// runs, so that a target which logs (a run log that cannot be written) does not echo itself.
thread_local bool tlSkipEcho = false;

class TSkipEcho {
public:
    TSkipEcho() : FWasSet(tlSkipEcho) { tlSkipEcho = true; }
    ~TSkipEcho() { tlSkipEcho = FWasSet; }
    TSkipEcho(const TSkipEcho &) = delete;
    TSkipEcho &operator=(const TSkipEcho &) = delete;

private:
    bool FWasSet;
};
}  // namespace

TLogEchoAppender::TLogEchoAppender(TTarget target) : FTarget(std::move(target))
{
    Level = llWarn;
}

void TLogEchoAppender::Append(const QString &text)
{
    if (tlSkipEcho || !FTarget)
        return;
    TSkipEcho echoing;
    FTarget(text);
}

TGlobalLogEcho::TGlobalLogEcho(TLogEchoAppender::TTarget target) : FAppender(std::move(target))
{
    TLog::GetGlobalLogger()->AddAppender(&FAppender);
}

TGlobalLogEcho::~TGlobalLogEcho()
{
    TLog::GetGlobalLogger()->RemoveAppender(&FAppender);
}

void LogShownToUser(TLogLevel level, const QString &text)
{
    TSkipEcho shown;
    TLog::GetGlobalLogger()->Log(level, text);
}
