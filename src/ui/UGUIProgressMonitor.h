#pragma once
// Progress on a page: a bar, a status line (counts and times), a percentage and a message line.
// Every label repaints at once, because the record loop lets the window system work only once per row.
#include "frame/UProgressMonitor.h"

class QProgressBar;
class QLabel;

class TGUIProgressMonitor : public TProgressMonitor {
public:
    void Setup(QProgressBar *bar, QLabel *statusLabel, QLabel *percentLabel, QLabel *messageLabel);

    void SetTotal(int total) override;
    void Progress(int done) override;
    void Finish(int done) override;
    void Reset() override;
    void ShowMessage(const QString &text) override;
    void ShowStatus(const QString &text) override;
    void AppendStatus(const QString &text);
    // A new bar starts (a run, or the next item of a set): it may start again from nothing.
    void StartBar();
    // The run has ended, however: a remaining time still shown would promise more to come.
    void EndProgress();

    int GetTotal() const { return FTotal; }
    // "37 %" for 37 of 100; the percentage in floating point for every size of count.
    static QString PercentText(qint64 done, qint64 total);

private:
    void SetBarPosition(int done);
    void ShowPercent(int done);

    QProgressBar *FBar = nullptr;
    QLabel *FStatusLabel = nullptr;
    QLabel *FMessageLabel = nullptr;
    QLabel *FPercentLabel = nullptr;
    int FTotal = -1;
    bool FTotalUnknown = true;
    // The most the bar has shown since it started: rows a lost server gives back leave the
    // converted count, but the run does not go back over them, and neither does the bar.
    int FShownDone = 0;
    QString FProgressText;  // the status line's counts and elapsed time while a progress line shows
};
