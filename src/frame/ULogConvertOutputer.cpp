/*
 * Writes a run's lines to the log and, with the echo on, repeats some of them on standard error.
 * Each line passes through Output, which calls Echo before the base class. Echo follows the run by
 * the texts "Start Convert" and "End Convert", so these must match what the caller sends exactly.
 */
#include "frame/ULogConvertOutputer.h"

#include "frame/UConvertStatus.h"
#include "frame/base/UStandardErrorLogAppender.h"
#include "frame/base/UStringUtil.h"

namespace {
const QString kStartConvert = QStringLiteral("Start Convert");
const QString kEndConvert = QStringLiteral("End Convert");
}  // namespace

void TLogConvertOutputer::OutputError()
{
    if (GetStatus()->LastErrorConcernsItem)
        Output(GetStatus()->LastError);
    else
        OutputLogOnlyLine(GetStatus()->LastError);
}

void TLogConvertOutputer::OutputMessage()
{
    if (GetStatus()->MessageForLogOnly)
        OutputLogOnlyLine(GetStatus()->MessageText);
    else
        Output(GetStatus()->MessageText);
}

void TLogConvertOutputer::OutputLogOnlyLine(const QString &text)
{
    FLogOnly = true;
    try {
        Output(text);
    } catch (...) {
        // Left set after a failed write, the flag would keep later item lines off standard error.
        FLogOnly = false;
        throw;
    }
    FLogOnly = false;
}

void TLogConvertOutputer::Output(const QString &text)
{
    // Standard error first: a line the log file does not take still reaches the user.
    Echo(text);
    TConvertOutputer::Output(text);
}

void TLogConvertOutputer::Echo(const QString &text)
{
    if (!FEcho) return;
    if (text == kStartConvert) {
        // The start line itself is not echoed.
        FInRun = true;
        return;
    }
    if (FInRun && !FLogOnly) WriteStandardErrorLine(text);
    // Cleared after the write, so the end line is still echoed.
    if (text == kEndConvert) FInRun = false;
}

void TLogConvertOutputer::OutputNotice(const QString &text)
{
    // Outside a run Echo stays silent, so the notice is written here; inside one, Output echoes
    // it. Either way it appears once.
    if (FEcho && !FInRun) WriteStandardErrorLine(text);
    Output(text);
}

void TLogConvertOutputer::OutputEnd()
{
    const TConvertStatus &status = *GetStatus();
    QString summary = QString::number(status.ConvertedRows) + QStringLiteral(" records") +
                      QStringLiteral("    Elapsed: ") +
                      FormatElapsedMs(static_cast<qint64>(status.EndTick - status.StartTick));
    if (status.FailedRows > 0)
        summary += QStringLiteral(".  ") + QString::number(status.FailedRows) +
                   QStringLiteral(" rows can not convert.");
    // Both lines are left out unless both descriptions are there.
    if (!status.SourceDescription.isEmpty() && !status.DestDescription.isEmpty()) {
        Output(status.SourceDescription);
        Output(status.DestDescription);
    }
    Output(summary);
    OutputWriteCounts();
}
