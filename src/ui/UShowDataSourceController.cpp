/*
 * Puts a grid beside another source controller: calls go on to the wrapped one, and its changes
 * come back through InnerChanged, which refills the grid before reporting them upward. The
 * wrapper, the wrapped controller and the mapper all work on the one model given to SetModel.
 */
#include "ui/UShowDataSourceController.h"

#include "frame/USourceOptions.h"
#include "frame/base/URttiUtil.h"
#include "ui/UConvertSessionUIFactory.h"
#include "ui/UShowDataSourceUIPackage.h"

TShowDataSourceController::TShowDataSourceController(const QString &sourceType)
    : TShowDataSourceController(TConvertSessionUIFactory::NewSourceController(sourceType))
{
}

TShowDataSourceController::TShowDataSourceController(std::unique_ptr<TSourceController> inner)
    : FInner(std::move(inner))
{
    // Registered by raw pointer; FInner remains the owner.
    AddSubController(FInner.get());
    FInner->OnChange = [this](QObject *sender) { InnerChanged(sender); };
}

TShowDataSourceController::~TShowDataSourceController() = default;

void TShowDataSourceController::SetModel(TDataConvertModel *model)
{
    TSourceController::SetModel(model);
    FInner->SetModel(model);
    FMapper.SetSourceOptions(TRttiUtil::Cast<TSourceOptions>(model));
}

void TShowDataSourceController::InitUIForSubControllers()
{
    auto *package = TRttiUtil::Cast<TShowDataSourceUIPackage>(GetPackage());
    FInner->Init(package->Inner());
    FMapper.SetGrid(package->grdData);
}

void TShowDataSourceController::SetDataFile(const QString &fileName)
{
    FInner->SetDataFile(fileName);
}

void TShowDataSourceController::InnerChanged(QObject *sender)
{
    // A change can arrive before InitUIForSubControllers has set the grid; it is then reported
    // without a fill.
    if (FMapper.GetGrid())
        FMapper.Fill();
    ViewChanged(sender);
}
