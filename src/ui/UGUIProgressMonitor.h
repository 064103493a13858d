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
};
