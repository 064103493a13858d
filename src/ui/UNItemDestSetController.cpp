/*
 * Splits a destination set between two controllers it owns: the container's, which gets both a
 * model and a page, and the item's, which gets a model only. Model, source changes and view
 * requests are passed to whichever part handles them.
 */
#include "ui/UNItemDestSetController.h"

#include "frame/UDestOptions.h"
#include "frame/UDestSetContainOptions.h"
#include "frame/UNItemDestSetOptions.h"
#include "frame/USourceSetOptions.h"
#include "frame/base/URttiUtil.h"
#include "ui/UConvertSessionUIFactory.h"
#include "ui/UDestSetContainController.h"
#include "ui/UNItemDestSetUIPackage.h"

// Makes both parts through the factory and delegates to the constructor below, which also takes
// ready-made ones.
TNItemDestSetController::TNItemDestSetController(const QString &itemType)
    : TNItemDestSetController(itemType, TConvertSessionUIFactory::NewDestSetContainController(itemType),
                              TConvertSessionUIFactory::NewDestController(itemType))
{
}

TNItemDestSetController::TNItemDestSetController(const QString &itemType,
                                                 std::unique_ptr<TDestSetContainController> container,
                                                 std::unique_ptr<TDestController> itemController)
    : TDestSetController(itemType), FContainer(std::move(container)), FItem(std::move(itemController))
{
    // Only the container is registered; the item controller has no page here and is called
    // directly.
    AddSubController(FContainer.get());
}

TNItemDestSetController::~TNItemDestSetController() = default;

void TNItemDestSetController::SetModel(TDataConvertModel *model)
{
    auto *options = TRttiUtil::Cast<TNItemDestSetOptions>(model);
    TDestSetController::SetModel(model);
    // Each part gets its own piece of the options, so the model must be a TNItemDestSetOptions.
    FContainer->SetModel(options->GetContainer());
    FItem->SetModel(options->GetItemOptions());
}

void TNItemDestSetController::InitUIForSubControllers()
{
    auto *package = TRttiUtil::Cast<TNItemDestSetUIPackage>(GetPackage());
    FContainer->Init(package->Container());
}

void TNItemDestSetController::OnSourceSetChanged()
{
    // With no source set, the container is told so by a null pointer.
    FContainer->OnSourceChanged(FSourceSetOptions ? FSourceSetOptions->GetItemOptions() : nullptr);
}

void TNItemDestSetController::ViewDestData()
{
    FItem->ViewDestData();
}
