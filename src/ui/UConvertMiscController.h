#pragma once
// The run options of the Summary page: the errors a run allows and the run log file. A log file
// that cannot be written is refused at once, so a run never starts without its log.
#include "ui/UDataConvertController.h"

class QSpinBox;
class TFileNameEdit;
class TConvertMiscOptions;

class TConvertMiscController : public TDataConvertController {
public:
    void InitUI() override;
    void SetModel(TDataConvertModel *model) override;
    void DoSaveSessionOptions() override;
    void DoLoadSessionOptions() override;

    // "<app data>/Rondelo/yyyymmdd.log" for today.
    static QString DefaultLogFileName();

private:
    void CheckLogFile();

    QSpinBox *FErrorsToAllow = nullptr;
    TFileNameEdit *FLogFile = nullptr;
    TConvertMiscOptions *FOptions = nullptr;
    bool FChecking = false;
};
