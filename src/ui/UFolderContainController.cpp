/*
 * Splits a folder destination's options and page between two sub-controllers, one for the folder
 * and one for the item format. Both are registered at construction, then receive their own part of
 * the model in SetModel and of the package in InitUIForSubControllers.
 */
#include "ui/UFolderContainController.h"

#include "frame/UDestFolderOptions.h"
#include "frame/UFileExportOptions.h"
#include "frame/UFolderContainOptions.h"
#include "frame/base/URttiUtil.h"
#include "ui/UConvertSessionUIFactory.h"
#include "ui/UDestFolderController.h"
#include "ui/UFileExportController.h"
#include "ui/UFolderContainUIPackage.h"

TFolderContainController::TFolderContainController(const QString &itemType)
    : TFolderContainController(itemType, TConvertSessionUIFactory::NewFileExportController(itemType))
{
}

// The other constructor ends up here too. The export controller must not be null, as later calls
// go through it unchecked.
TFolderContainController::TFolderContainController(const QString &itemType,
                                                   std::unique_ptr<TFileExportController> exportController)
    : FItemType(itemType), FFolder(std::make_unique<TDestFolderController>()), FExport(std::move(exportController))
{
    // Registered as plain pointers; ownership stays with the two unique_ptr members.
    AddSubController(FFolder.get());
    AddSubController(FExport.get());
}

// Defined here because the header only declares the two controller types that the unique_ptr
// members delete.
TFolderContainController::~TFolderContainController() = default;

void TFolderContainController::SetModel(TDataConvertModel *model)
{
    auto *options = TRttiUtil::Cast<TFolderContainOptions>(model);
    TDestSetContainController::SetModel(model);
    FFolder->SetModel(options->GetFolderOptions());
    FExport->SetModel(options->GetExportOptions());
}

void TFolderContainController::InitUIForSubControllers()
{
    auto *package = TRttiUtil::Cast<TFolderContainUIPackage>(GetPackage());
    // Folder is a member of the package and is passed by address, so it lives only as long as the
    // package does.
    FFolder->Init(&package->Folder);
    FExport->Init(package->Export());
}
