#pragma once
// A log sink for runs started from a shell or from cron: each message becomes one line on the
// process's standard error, which the user reads (or cron mails) even when the log file is never
// opened.
#include "frame/base/ULogAppender.h"

class TStandardErrorLogAppender : public TLogAppender {
public:
    void Append(const QString &text) override;
};

// One line on standard error in the local encoding, flushed at once so that it keeps its place
// among the lines other code writes there.
void WriteStandardErrorLine(const QString &text);
