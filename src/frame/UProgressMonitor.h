#pragma once
// The display side of progress: a total, rows done, messages and a status line.
#include "frame/base/UObject.h"

#include <QString>

class TProgressMonitor : public TObject {
public:
    // -1: the total is unknown.
    virtual void SetTotal(int total) = 0;
    virtual void Progress(int done) = 0;
    virtual void Finish(int done) = 0;
    virtual void Reset() = 0;
    virtual void ShowMessage(const QString &text) = 0;
    virtual void ShowStatus(const QString &text) = 0;

    // Rows between two updates; 0 means every row.
    void SetProgressStep(int step) { ProgressStep = step == 0 ? 1 : step; }

    double StartTick = 0;
    int ProgressStep = 1;
    QString UnitWord = QStringLiteral("records");
};
