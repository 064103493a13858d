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

protected:
    // After an item's summary: what the database writer says became of its rows, when it says.
    void OutputWriteCounts();

private:
    TConvertStatus *FStatus = nullptr;
};
