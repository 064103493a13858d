#pragma once
// Moves the folder page to and from the folder choice of a folder import.
#include "ui/UDataConvertController.h"

class TFolderChoiceOptions;
class TFolderChoiceView;

class TFolderChoiceController : public TDataConvertController {
public:
    void InitUI() override;
    void SetModel(TDataConvertModel *model) override;
    void DoSaveSessionOptions() override;
    void DoLoadSessionOptions() override;
    TFolderChoiceView *View() const;
    TFolderChoiceOptions *Options() const { return FOptions; }

private:
    TFolderChoiceOptions *FOptions = nullptr;
};
