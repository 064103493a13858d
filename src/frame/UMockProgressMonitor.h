#pragma once
// A progress monitor that shows nothing, for runs without a display.
#include "frame/UProgressMonitor.h"

class TMockProgressMonitor : public TProgressMonitor {
public:
    void SetTotal(int) override {}
    void Progress(int) override {}
    void Finish(int) override {}
    void Reset() override {}
    void ShowMessage(const QString &) override {}
    void ShowStatus(const QString &) override {}
};
