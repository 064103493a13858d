/*
 * Copies the folder choice field by field between the page's view and the options object. InitUI
 * must have created the view and SetModel must have supplied the options before a load or save,
 * since neither pointer is checked there.
 */
#include "ui/UFolderChoiceController.h"

#include "frame/UFolderChoiceOptions.h"
#include "frame/base/URttiUtil.h"
#include "ui/UFolderChoiceUIPackage.h"
#include "ui/UFolderChoiceView.h"

#include <QLabel>

void TFolderChoiceController::InitUI()
{
    auto *package = TRttiUtil::Cast<TFolderChoiceUIPackage>(GetPackage());
    // The view keeps a reference to the package, so the package has to outlive it.
    FView = std::make_unique<TFolderChoiceView>(*package);
}

TFolderChoiceView *TFolderChoiceController::View() const
{
    // InitUI stores a TFolderChoiceView here, which is what the cast relies on; before that the
    // result is null.
    return static_cast<TFolderChoiceView *>(FView.get());
}

void TFolderChoiceController::SetModel(TDataConvertModel *model)
{
    FOptions = TRttiUtil::Cast<TFolderChoiceOptions>(model);
    TDataConvertController::SetModel(model);
}

void TFolderChoiceController::DoSaveSessionOptions()
{
    TFolderChoiceView *view = View();
    FOptions->DataFolder = view->GetFolder();
    FOptions->Filter = view->GetFilter();
    FOptions->Recursive = view->GetRecursive();
    FOptions->AddFileNameColumn = view->GetFileNameAsColumn();
    FOptions->FileNameWithoutExt = view->GetWithoutExt();
    FOptions->MoveFiles = view->GetMoveFiles();
    FOptions->MoveToFolder = view->GetMoveToFolder();
}

void TFolderChoiceController::DoLoadSessionOptions()
{
    TFolderChoiceView *view = View();
    // Filling the controls must not count as a user's change, which would clear the view's scan
    // and bring up the Preview hint.
    view->DisableEvents();
    try {
        view->SetFolder(FOptions->DataFolder);
        view->SetFilter(FOptions->Filter);
        view->SetRecursive(FOptions->Recursive);
        view->SetFileNameAsColumn(FOptions->AddFileNameColumn);
        view->SetWithoutExt(FOptions->FileNameWithoutExt);
        view->SetMoveFiles(FOptions->MoveFiles);
        view->SetMoveToFolder(FOptions->MoveToFolder);
        // Count and first file come from the options, not from a scan by the view, so its
        // ScannedCount does not change here.
        view->SetFileCount(FOptions->GetItemCount());
        view->SetFirstFileText(FOptions->GetFirstFile());
    } catch (...) {
        view->EnableEvents();
        throw;
    }
    view->EnableEvents();
}
