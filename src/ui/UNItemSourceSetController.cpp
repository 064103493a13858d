/*
 * Runs the folder page and, for file item types, a page showing one file of the folder. SetModel
 * and InitUIForSubControllers share out the options and packages, and a change of folder sends its
 * first file to the item controller.
 */
#include "ui/UNItemSourceSetController.h"

#include "frame/UConvertSessionObjectFactory.h"
#include "frame/UNItemSourceSetOptions.h"
#include "frame/USourceOptions.h"
#include "frame/USourceSetChoiceOptions.h"
#include "frame/base/URttiUtil.h"
#include "ui/UConvertSessionUIFactory.h"
#include "ui/UNItemSourceSetUIPackage.h"

TNItemSourceSetController::TNItemSourceSetController(const QString &itemType, const QString &setType)
    : TSourceSetController(itemType), FSetType(setType),
      FFolderChoice(TConvertSessionUIFactory::NewSourceSetChoiceController(itemType))
{
    AddSubController(FFolderChoice.get());
    // Other item types have no file page: FItem stays null, hence the checks below, and no change
    // handler is set.
    if (!TConvertSessionObjectFactory::IsFileType(itemType))
        return;
    FItem = TConvertSessionUIFactory::NewSourceController(itemType);
    FItem->SetSetType(setType);
    AddSubController(FItem.get());
    // The first-file page follows the folder: a new folder choice opens its first file there.
    FFolderChoice->OnChange = [this](QObject *sender) { FolderChoiceChanged(sender); };
}

TNItemSourceSetController::~TNItemSourceSetController() = default;

void TNItemSourceSetController::SetModel(TDataConvertModel *model)
{
    TSourceSetController::SetModel(model);
    // Kept because FolderChoiceChanged reads the folder choice from it; the model must be set
    // before a change is reported.
    FOptions = TRttiUtil::Cast<TNItemSourceSetOptions>(model);
    FFolderChoice->SetModel(FOptions->GetFolderChoice());
    if (FItem)
        FItem->SetModel(FOptions->GetItemOptions());
}

void TNItemSourceSetController::InitUIForSubControllers()
{
    auto *package = TRttiUtil::Cast<TNItemSourceSetUIPackage>(GetPackage());
    FFolderChoice->Init(package->FolderChoice());
    if (FItem)
        FItem->Init(package->ItemSource());
}

void TNItemSourceSetController::CommitFolderChoice()
{
    FFolderChoice->Commit();
}

void TNItemSourceSetController::FolderChoiceChanged(QObject *)
{
    // FItem needs no check, as this handler is installed only once FItem exists.
    FItem->SetDataFile(FOptions->GetFolderChoice()->GetFirstFile());
}
