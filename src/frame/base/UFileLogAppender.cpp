/*
 * Passes each message to AppendLogLine and turns a write failure into a single report, so the
 * EInOutError does not reach the code that logs. The atomic flag remembers the failure between
 * calls and is cleared by the next line that is written.
 */
#include "frame/base/UFileLogAppender.h"

#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogFileGiveUp.h"
#include "frame/base/ULogEchoAppender.h"

#include <cstdio>

std::unique_ptr<TFileLogAppender> TFileLogAppender::NewFileAppender(const QString &fileName)
{
    auto appender = std::make_unique<TFileLogAppender>();
    appender->FileName = fileName;
    return appender;
}

void TFileLogAppender::Append(const QString &text)
{
    if (FileName.isEmpty() || IsLogFileGivenUp(FileName)) return;
    try {
        AppendLogLine(FileName, text);
        FFailing = false;
    } catch (const EInOutError &e) {
        // exchange returns the old value, so of several threads failing at once only one goes on
        // to report.
        if (FFailing.exchange(true)) return;
        const QString report = QStringLiteral("Log file not written: ") + e.Message();
        std::fprintf(stderr, "%s\n", report.toLocal8Bit().constData());
        std::fflush(stderr);
        // This sink ignores its own failure report, since FFailing is set by now; standard error
        // has it already.
        LogShownToUser(llWarn, report);
    }
}
