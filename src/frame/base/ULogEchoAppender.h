#pragma once
// Repeats a logger's warnings and errors to where the user of a run is looking: the run log and
// standard error of a command-line run, the Convert page of a window run. What a reader skipped or
// mended, or a writer's reconnect, is otherwise kept only by the debug memory log, which such a
// user never opens.
//
// A line the run has already put before the user (a failure its outputer printed, then logged for
// the error report) is logged through LogShownToUser instead, and this sink skips it: each line
// reaches the user once.
#include "frame/base/ULogAppender.h"

#include <functional>

class TLogEchoAppender : public TLogAppender {
public:
    using TTarget = std::function<void(const QString &line)>;

    // Takes warnings and above.
    explicit TLogEchoAppender(TTarget target);
    void Append(const QString &text) override;

private:
    TTarget FTarget;
};

// An echo sink on the "Global" logger for as long as this object lives.
class TGlobalLogEcho {
public:
    explicit TGlobalLogEcho(TLogEchoAppender::TTarget target);
    ~TGlobalLogEcho();
    TGlobalLogEcho(const TGlobalLogEcho &) = delete;
    TGlobalLogEcho &operator=(const TGlobalLogEcho &) = delete;

private:
    TLogEchoAppender FAppender;
};

// Logs on "Global" a line that the run's outputer has already shown the user: every sink but the
// echo sinks receives it.
void LogShownToUser(TLogLevel level, const QString &text);
