/*
 * Shows a run's progress on a bar and three labels, leaving out whichever of them is null. Setup
 * comes first, since it hands over the widgets and clears them; SetTotal then fixes the scale,
 * Progress moves the bar and rewrites the status line, and Finish puts the bar at its end
 * position. FShownDone keeps the bar from moving back until StartBar zeroes it. FProgressText
 * holds the last progress line without its remaining time, so that EndProgress can show it again.
 */
#include "ui/UGUIProgressMonitor.h"

#include "frame/UConvertStatus.h"
#include "frame/base/UStringUtil.h"

#include <QLabel>
#include <QProgressBar>

void TGUIProgressMonitor::Setup(QProgressBar *bar, QLabel *statusLabel, QLabel *percentLabel, QLabel *messageLabel)
{
    FBar = bar;
    FStatusLabel = statusLabel;
    FPercentLabel = percentLabel;
    FMessageLabel = messageLabel;
    if (FMessageLabel)
        FMessageLabel->setStyleSheet(QStringLiteral("color: #0000ff;"));
    UnitWord = QStringLiteral("records");
    Reset();
}

void TGUIProgressMonitor::SetTotal(int total)
{
    FTotal = total;
    // A total of -1 means the count is not known; a maximum of 0 then makes the bar a busy
    // indicator until SetBarPosition gives it a range.
    FTotalUnknown = total == -1;
    if (FBar)
        FBar->setMaximum(FTotalUnknown ? 0 : total);
}

QString TGUIProgressMonitor::PercentText(qint64 done, qint64 total)
{
    const double percent = static_cast<double>(done) * 100.0 / static_cast<double>(total);
    return QString::asprintf("%.0f %%", percent);
}

void TGUIProgressMonitor::SetBarPosition(int done)
{
    if (!FBar)
        return;
    // Without a total the maximum stays one ahead: after 500 rows the bar stands at 500 of 501 and
    // does not look complete. Finish closes the gap.
    if (FTotalUnknown)
        FBar->setMaximum(done + 1);
    // QProgressBar ignores a value outside its range, so a count of 105 against a maximum of 100
    // is cut to 100 instead of leaving the bar where it was.
    FBar->setValue(qBound(0, done, FBar->maximum()));
    FBar->repaint();
}

void TGUIProgressMonitor::ShowPercent(int done)
{
    const QString text = PercentText(done, FTotal);
    if (FBar) {
        // The bar would round its own percentage down; it shows the label's text instead.
        FBar->setFormat(text);
        FBar->setTextVisible(true);
    }
    if (!FPercentLabel)
        return;
    FPercentLabel->setText(text);
    FPercentLabel->repaint();
}

void TGUIProgressMonitor::Progress(int done)
{
    // A step of 0 would make the modulo below divide by zero.
    if (ProgressStep == 0)
        ProgressStep = 1;
    if (done % ProgressStep != 0)
        return;
    // If done falls from 300 to 200, the bar and the percentage stay at 300 while the status line
    // tells 200.
    FShownDone = qMax(FShownDone, done);
    SetBarPosition(FShownDone);
    QString totalText;
    if (FTotal <= 0) {
        totalText = QStringLiteral("> ") + QString::number(done);
    } else {
        ShowPercent(FShownDone);
        totalText = QString::number(FTotal);
    }
    const qint64 elapsed = static_cast<qint64>(TConvertStatus::NowTicks() - StartTick);
    const qint64 remaining = EstimateRemainingMs(done, FTotal, elapsed);
    const QString progress = QStringLiteral("%1 %2 / %3 %2    Elapsed: %4")
                                 .arg(QString::number(done), UnitWord, totalText, FormatElapsedMs(elapsed));
    // ShowStatus clears FProgressText, so the line is stored only after this call; the other way
    // round EndProgress would find nothing to show.
    ShowStatus(progress + QStringLiteral("    Remaining: ") + FormatElapsedMs(remaining));
    FProgressText = progress;
}

void TGUIProgressMonitor::Finish(int done)
{
    FShownDone = qMax(FShownDone, done);
    if (FBar) {
        if (FTotalUnknown)
            FBar->setMaximum(FShownDone);
        FBar->setValue(qBound(0, FShownDone, FBar->maximum()));
        FBar->repaint();
    }
    if (FTotal > 0)
        ShowPercent(FShownDone);
}

void TGUIProgressMonitor::StartBar()
{
    FShownDone = 0;
    FProgressText.clear();
}

void TGUIProgressMonitor::EndProgress()
{
    const QString progress = FProgressText;  // ShowStatus forgets the progress line it replaces
    if (!progress.isEmpty())
        ShowStatus(progress);
}

void TGUIProgressMonitor::Reset()
{
    StartBar();
    if (FBar) {
        FBar->setValue(0);
        FBar->setTextVisible(false);
        FBar->repaint();
    }
    for (QLabel *label : {FStatusLabel, FPercentLabel, FMessageLabel}) {
        if (!label)
            continue;
        label->clear();
        label->repaint();
    }
}

void TGUIProgressMonitor::ShowMessage(const QString &text)
{
    if (!FMessageLabel)
        return;
    FMessageLabel->setText(text);
    FMessageLabel->setToolTip(text);
    FMessageLabel->repaint();
}

void TGUIProgressMonitor::ShowStatus(const QString &text)
{
    FProgressText.clear();
    if (!FStatusLabel)
        return;
    FStatusLabel->setText(text);
    FStatusLabel->setToolTip(text);
    FStatusLabel->repaint();
}

void TGUIProgressMonitor::AppendStatus(const QString &text)
{
    ShowStatus((FStatusLabel ? FStatusLabel->text() : QString()) + QStringLiteral("    ") + text);
}
