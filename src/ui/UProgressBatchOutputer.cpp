#include "ui/UProgressBatchOutputer.h"

#include "frame/UConvertStatus.h"

void TProgressBatchOutputer::Setup(QProgressBar *bar, QLabel *statusLabel, const QString &unitWord,
                                   QLabel *percentLabel, QLabel *messageLabel)
{
    FMonitor.Setup(bar, statusLabel, percentLabel, messageLabel);
    FMonitor.UnitWord = unitWord;
    FMonitor.SetProgressStep(1);
}

void TProgressBatchOutputer::Start()
{
    FMonitor.Reset();
    FMonitor.StartTick = TConvertStatus::NowTicks();
    FItemName.clear();
    FDestName.clear();
    FFinishedItems = 0;
    FConvertedRows = 0;
}

void TProgressBatchOutputer::SetItemCount(int count)
{
    FMonitor.SetTotal(count);
    FItemCount = count;
}

void TProgressBatchOutputer::BeginItem(const QString &itemName)
{
    FItemName = itemName;
    FDestName.clear();
    FConvertedRows = 0;
}

void TProgressBatchOutputer::SetResult(const QString &result)
{
    if (result != QLatin1String("Failed"))
        ++FFinishedItems;
    Refresh();
}

void TProgressBatchOutputer::SetConvertedCount(int rows)
{
    FConvertedRows = rows;
    Refresh();
}

void TProgressBatchOutputer::SetDestName(const QString &destName)
{
    FDestName = destName;
    Refresh();
}

void TProgressBatchOutputer::Refresh()
{
    if (!FItemName.isEmpty() && !FDestName.isEmpty())
        FMonitor.Progress(FFinishedItems);
}

void TProgressBatchOutputer::Finish(int totalRows)
{
    // The run is over, whatever became of its items: the bar and its percentage say so, the status
    // keeps the count of the items that did not fail and no longer promises a remaining time.
    FMonitor.Finish(FItemCount);
    FMonitor.EndProgress();
    FMonitor.AppendStatus(QStringLiteral("Total Records: ") + QString::number(totalRows));
}
