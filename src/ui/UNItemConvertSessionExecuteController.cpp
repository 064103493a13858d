/*
 * Makes and owns the object that shows item progress, and lends it to the executor as a plain
 * pointer. InitUI builds it from the page's package, so the package must be installed by then, and
 * the destructor takes the pointer back.
 */
#include "ui/UNItemConvertSessionExecuteController.h"

#include "frame/UConvertSession.h"
#include "frame/UConvertSessionExecutor.h"
#include "frame/UConvertSessionObjectFactory.h"
#include "frame/UConvertTypeOptions.h"
#include "frame/base/URttiUtil.h"
#include "ui/UGridBatchOutputer.h"
#include "ui/UItemMapColumnConfig.h"
#include "ui/UNItemConvertExecuteUIPackage.h"
#include "ui/UProgressBatchOutputer.h"

TNItemConvertSessionExecuteController::TNItemConvertSessionExecuteController() = default;

TNItemConvertSessionExecuteController::~TNItemConvertSessionExecuteController()
{
    // The executor must not report to a freed outputer.
    FExecutor->SetBatchOutputer(nullptr);
}

void TNItemConvertSessionExecuteController::InitUI()
{
    // The outputer is in place before the base class sets up its own part.
    MakeBatchOutputer();
    FExecutor->SetBatchOutputer(FBatchOutputer.get());
    TConvertSessionExecuteController::InitUI();
}

void TNItemConvertSessionExecuteController::MakeBatchOutputer()
{
    auto *package = TRttiUtil::Cast<TNItemConvertExecuteUIPackage>(GetPackage());
    if (package->UsesGrid()) {
        auto outputer = std::make_unique<TGridBatchOutputer>();
        // Without a column configuration the grid outputer keeps its own column settings.
        if (const TItemMapColumnConfig *columns = package->GridBatch.ColumnConfig)
            outputer->SetColumns(columns->NameColumn, columns->ResultColumn, columns->RowsColumn, columns->DestColumn);
        outputer->SetGrid(package->GridBatch.grdTables);
        FBatchOutputer = std::move(outputer);
        return;
    }
    const TProgressBatchOutputUIPackage &batch = package->ProgressBatch;
    // The word for the items follows the source type, and is plain "items" when there is no
    // session.
    const QString itemsWord =
        FSession ? TConvertSessionObjectFactory::GetItemsWord(FSession->GetConvertTypeOptions()->SourceType)
                 : QStringLiteral("items");
    auto outputer = std::make_unique<TProgressBatchOutputer>();
    outputer->Setup(batch.pbBatch, batch.lblBatchMessage, itemsWord, batch.lblBatchPercent, batch.lblBatchNotify);
    FBatchOutputer = std::move(outputer);
}
