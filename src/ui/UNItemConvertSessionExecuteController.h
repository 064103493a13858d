#pragma once
// The run of a multi-item session: besides the run's own progress, the items' progress goes into
// the item grid of the Convert page when it has one, else into its second progress bar.
#include "ui/UConvertSessionExecuteController.h"

class TBatchOutputer;

class TNItemConvertSessionExecuteController : public TConvertSessionExecuteController {
public:
    TNItemConvertSessionExecuteController();
    ~TNItemConvertSessionExecuteController() override;

    void InitUI() override;
    TBatchOutputer *BatchOutputer() const { return FBatchOutputer.get(); }

private:
    void MakeBatchOutputer();

    std::unique_ptr<TBatchOutputer> FBatchOutputer;
};
