#include "ui/UProgressConvertOutputer.h"

#include "frame/UConvertStatus.h"
#include "frame/UIterativeConverter.h"
#include "frame/base/UStringUtil.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QThread>

void TProgressConvertOutputer::Setup(QProgressBar *bar, QLabel *statusLabel, QPlainTextEdit *memo,
                                     QLabel *percentLabel, QLabel *messageLabel)
{
    FMonitor.Setup(bar, statusLabel, percentLabel, messageLabel);
    FMemo = memo;
}

void TProgressConvertOutputer::Start()
{
    if (FMemo)
        FMemo->clear();
    FMonitor.Reset();
}

void TProgressConvertOutputer::Output(const QString &text)
{
    if (FMemo)
        FMemo->appendPlainText(text);
    TConvertOutputer::Output(text);
}

void TProgressConvertOutputer::OutputFromAnyThread(const QString &text)
{
    if (!FMemo || QThread::currentThread() == FMemo->thread()) {
        try {
            Output(text);
        } catch (const std::exception &error) {
            // A line echoed from whatever code logged it, a writer's included: the log's failure
            // is shown here rather than raised into that code.
            if (FMemo)
                FMemo->appendPlainText(ErrorMessageOf(error));
        }
        // Such a line may come just before the page's thread waits (a writer waiting for its lost
        // server to come back): it shows now, not when the wait is over.
        if (FMemo)
            FMemo->viewport()->repaint();
        return;
    }
    QString lines = text;
    try {
        TConvertOutputer::Output(text);  // the run log's appends share one lock
    } catch (const std::exception &error) {
        // Not this thread's to end the item with: the page shows why the log stops here.
        lines += QLatin1Char('\n') + ErrorMessageOf(error);
    }
    QMetaObject::invokeMethod(FMemo, [memo = QPointer<QPlainTextEdit>(FMemo), lines] {
        if (memo)
            memo->appendPlainText(lines);
    }, Qt::QueuedConnection);
}

void TProgressConvertOutputer::OutputError()
{
    Output(GetStatus()->LastError);
}

int TProgressConvertOutputer::ProgressStepFor(int totalRows)
{
    if (totalRows < 100)
        return 1;
    if (totalRows <= 10000)
        return (totalRows + 99) / 100;
    return 100;
}

void TProgressConvertOutputer::OutputStart()
{
    TConvertStatus &status = *GetStatus();
    FMonitor.StartBar();
    FMonitor.StartTick = TConvertStatus::NowTicks();
    FMonitor.SetTotal(status.TotalRows);
    FMonitor.SetProgressStep(ProgressStepFor(status.TotalRows));
    FMonitor.Progress(0);
}

void TProgressConvertOutputer::OutputProgress()
{
    FMonitor.Progress(GetStatus()->ConvertedRows);
}

void TProgressConvertOutputer::EndRun()
{
    FMonitor.EndProgress();
}

void TProgressConvertOutputer::OutputEnd()
{
    TConvertStatus &status = *GetStatus();
    FMonitor.SetTotal(status.TotalRows);
    FMonitor.Finish(status.ConvertedRows);
    QString summary = QString::number(status.ConvertedRows) + QStringLiteral(" records") +
                      QStringLiteral(",    Elapsed: ") +
                      FormatElapsedMs(static_cast<qint64>(status.GetElapsedTicks()));
    if (!status.SourceDescription.isEmpty() && !status.DestDescription.isEmpty())
        summary += QStringLiteral(".    ") + status.SourceDescription + QStringLiteral(",    ") + status.DestDescription;
    summary += QStringLiteral(".    ");
    if (status.FailedRows > 0)
        summary += QString::number(status.FailedRows) + QStringLiteral(" rows can not convert.");
    FMonitor.ShowStatus(summary);
    Output(summary);
    OutputWriteCounts();
    QString message;
    if (!status.LastError.isEmpty())
        message = QStringLiteral("Error, please see log.    ");
    message += status.MessageText;
    if (!message.isEmpty())
        FMonitor.ShowMessage(message);
}
