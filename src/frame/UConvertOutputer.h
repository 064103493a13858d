#pragma once
// An outputer of the record loop's counters: their five events reach the five Output operations.
#include "frame/UOutputer.h"

class TConvertStatus;

class TConvertOutputer : public TOutputer {
public:
    void SetStatus(TConvertStatus *status) { FStatus = status; }
    TConvertStatus *GetStatus() const { return FStatus; }
    void Bind() override;

    virtual void OutputError() = 0;
    virtual void OutputMessage() = 0;
    virtual void OutputStart() = 0;
    virtual void OutputEnd() = 0;
    virtual void OutputProgress() = 0;

private:
    TConvertStatus *FStatus = nullptr;
};
