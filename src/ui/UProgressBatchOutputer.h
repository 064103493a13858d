#pragma once
// The items of a multi-item run on a second progress bar: it moves once per item that did not fail,
// and stands full once the run has ended.
#include "frame/UBatchOutputer.h"
#include "ui/UGUIProgressMonitor.h"

class TProgressBatchOutputer : public TBatchOutputer {
public:
    void Setup(QProgressBar *bar, QLabel *statusLabel, const QString &unitWord, QLabel *percentLabel,
               QLabel *messageLabel);

    void Start() override;
    void SetItemCount(int count) override;
    void BeginItem(const QString &itemName) override;
    void SetResult(const QString &result) override;
    void SetConvertedCount(int rows) override;
    void SetDestName(const QString &destName) override;
    void Finish(int totalRows) override;

    int FinishedItems() const { return FFinishedItems; }
    TGUIProgressMonitor &Monitor() { return FMonitor; }

private:
    void Refresh();

    QString FItemName;
    QString FDestName;
    int FFinishedItems = 0;
    int FConvertedRows = 0;
    int FItemCount = 0;
    TGUIProgressMonitor FMonitor;
};
