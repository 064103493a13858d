#pragma once
// The Convert page's run outputer: the counters' events drive the progress bar and labels, and
// every output line goes into the page's memo as well as the run log.
#include "frame/UConvertOutputer.h"
#include "ui/UGUIProgressMonitor.h"

class QPlainTextEdit;

class TProgressConvertOutputer : public TConvertOutputer {
public:
    void Setup(QProgressBar *bar, QLabel *statusLabel, QPlainTextEdit *memo, QLabel *percentLabel,
               QLabel *messageLabel);

    void Start() override;
    void Output(const QString &text) override;
    // Output on the page's thread; a line from another thread (the SSH tunnel's) goes to the run
    // log at once and to the memo once the page's thread is back in its event loop. Never raises:
    // a run log that fails here is said on the page.
    void OutputFromAnyThread(const QString &text);
    void OutputError() override;
    void OutputMessage() override {}
    void OutputStart() override;
    void OutputEnd() override;
    void OutputProgress() override;
    // After the run, whether it ended or broke off: nothing more is to come.
    void EndRun();

    // Rows between two updates of the bar for a run of that many rows.
    static int ProgressStepFor(int totalRows);
    TGUIProgressMonitor &Monitor() { return FMonitor; }

private:
    TGUIProgressMonitor FMonitor;
    QPlainTextEdit *FMemo = nullptr;
};
