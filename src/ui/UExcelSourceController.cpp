/*
 * Carries workbook settings between the session options and the page, and wraps one item
 * controller as a whole source set. SetModel must have stored the options before a load or save
 * runs, since both use FOptions directly, and InitUI must have built the view.
 */
#include "ui/UExcelSourceController.h"

#include "frame/USourceSetOptions.h"
#include "frame/base/URttiUtil.h"
#include "spreadsheet/UExcelSourceOptions.h"
#include "ui/UConvertSessionUIFactory.h"
#include "ui/UExcelSourceUIPackage.h"
#include "ui/UExcelSourceView.h"

void TExcelSourceController::InitUI()
{
    auto *package = TRttiUtil::Cast<TExcelSourceUIPackage>(GetPackage());
    FView = std::make_unique<TExcelSourceView>(*package);
}

TExcelSourceView *TExcelSourceController::View() const
{
    return static_cast<TExcelSourceView *>(FView.get());
}

void TExcelSourceController::SetModel(TDataConvertModel *model)
{
    FOptions = TRttiUtil::Cast<TExcelSourceOptions>(model);
    TSourceController::SetModel(model);
}

void TExcelSourceController::DoSaveSessionOptions()
{
    TExcelSourceView *view = View();
    FOptions->SetSourceFile(view->GetDataFile());
    const QString sheet = view->GetSheet();
    // Example: the session holds "" and the page shows "Jan". If "Jan" is still shown at saving,
    // "" is written back; if the user picked "Feb", "Feb" is written.
    FOptions->SetSheet(sheet == FShownSheet ? FLoadedSheet : sheet);
    FOptions->HasHeader = view->GetHeader();
}

void TExcelSourceController::DoLoadSessionOptions()
{
    TExcelSourceView *view = View();
    view->DisableEvents();
    try {
        view->SetDataFile(FOptions->GetSourceFile());
        FLoadedSheet = FOptions->Sheet;
        view->SelectSheetByName(FLoadedSheet);
        FShownSheet = view->GetSheet();
        // The header comes last because opening the file sets the box to the reader's guess, which
        // the stored value must override.
        view->SetHeader(FOptions->HasHeader);
    } catch (...) {
        view->EnableEvents();
        throw;
    }
    view->EnableEvents();
}

void TExcelSourceController::SetDataFile(const QString &fileName)
{
    View()->SetDataFile(fileName);
}

T1ItemSourceSetController::T1ItemSourceSetController(const QString &itemType)
    : TSourceSetController(itemType), FItem(TConvertSessionUIFactory::NewSourceController(itemType))
{
    AddSubController(FItem.get());
}

T1ItemSourceSetController::~T1ItemSourceSetController() = default;

void T1ItemSourceSetController::SetModel(TDataConvertModel *model)
{
    TSourceSetController::SetModel(model);
    // The item gets the item options held by the set, not the set's own model.
    FItem->SetModel(GetSourceSetOptions()->GetItemOptions());
}

void T1ItemSourceSetController::InitUIForSubControllers()
{
    FItem->Init(GetPackage());
}
