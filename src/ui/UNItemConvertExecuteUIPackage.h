#pragma once
// The Convert page of a multi-item session: the run's own progress, and the items' progress either
// in the item grid (when the page has one) or in a second progress bar.
#include "ui/UConvertPartUIPackages.h"

class QTableWidget;
class TItemMapColumnConfig;

class TGridBatchOutputUIPackage : public TPartUIPackage {
public:
    void Install(QWidget *form) override;
    QTableWidget *grdTables = nullptr;
    // The item-map package's, linked when the session's packages are made; not owned.
    TItemMapColumnConfig *ColumnConfig = nullptr;
};

class TProgressBatchOutputUIPackage : public TPartUIPackage {
public:
    void Install(QWidget *form) override;
    QProgressBar *pbBatch = nullptr;
    QLabel *lblBatchMessage = nullptr;
    QLabel *lblBatchNotify = nullptr;
    QLabel *lblBatchPercent = nullptr;
};

class TNItemConvertExecuteUIPackage : public TConvertExecuteUIPackage {
public:
    void Install(QWidget *form) override;
    bool UsesGrid() const { return FOutputKind == QLatin1String("grid"); }

    TGridBatchOutputUIPackage GridBatch;
    TProgressBatchOutputUIPackage ProgressBatch;

private:
    QString FOutputKind;
};
