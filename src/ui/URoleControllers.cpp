/*
 * Keeps a typed pointer to the model of a set controller before the base class takes the model,
 * and passes a data file on to the item's source.
 */
#include "ui/URoleControllers.h"

#include "frame/UDestSetOptions.h"
#include "frame/USourceSetOptions.h"
#include "frame/base/URttiUtil.h"

void TSourceSetController::SetModel(TDataConvertModel *model)
{
    FSourceSetOptions = TRttiUtil::Cast<TSourceSetOptions>(model);
    TDataConvertController::SetModel(model);
}

void TSourceSetController::SetDataFile(const QString &fileName)
{
    // Without an item source the file name is dropped silently.
    if (TSourceController *item = ItemSourceController())
        item->SetDataFile(fileName);
}

void TDestSetController::SetModel(TDataConvertModel *model)
{
    FDestSetOptions = TRttiUtil::Cast<TDestSetOptions>(model);
    TDataConvertController::SetModel(model);
}
