/*
 * Moves an export folder and its encoding between the page's controls and a TDestFolderOptions.
 * The view starts on the default folder, and DoLoadSessionOptions replaces that with the model's.
 * SetModel and InitUI must both have run before options are saved or loaded, since those steps use
 * FOptions and the view directly.
 */
#include "ui/UDestFolderController.h"

#include "frame/UDestFolderOptions.h"
#include "frame/base/URttiUtil.h"
#include "ui/UDestFolderUIPackage.h"
#include "ui/UFileNameEdit.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

TDestFolderView::TDestFolderView(const TDestFolderUIPackage &package)
    : FFolder(package.edtDataFolder), FEncoding(package.cbbEncoding)
{
    FFolder->SetPickFolder(true);
    const QString folder = TDestFolderOptions::DefaultFolder();
    // mkpath also creates missing parent folders and accepts a folder that already exists.
    QDir().mkpath(folder);
    // Set before the handlers are attached, so showing the default does not call DoChange.
    FFolder->SetFileName(folder);
    RegisterEvent(FFolder, QStringLiteral("OnChange"));
    SetEventHandler(FFolder, QStringLiteral("OnChange"), [this](QObject *sender) { DoChange(sender); });
    RegisterEvent(FEncoding, QStringLiteral("OnChange"));
    SetEventHandler(FEncoding, QStringLiteral("OnChange"), [this](QObject *sender) { DoChange(sender); });
}

QString TDestFolderView::GetFolder() const
{
    return FFolder->FileName();
}

void TDestFolderView::SetFolder(const QString &folder)
{
    FFolder->SetFileName(folder);
}

QString TDestFolderView::GetEncoding() const
{
    return FEncoding->currentText();
}

void TDestFolderView::SelectEncoding(const QString &encoding)
{
    const int index = FEncoding->findText(encoding, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        FEncoding->setCurrentIndex(index);
}

void TDestFolderController::InitUI()
{
    FView = std::make_unique<TDestFolderView>(*TRttiUtil::Cast<TDestFolderUIPackage>(GetPackage()));
}

void TDestFolderController::SetModel(TDataConvertModel *model)
{
    FOptions = TRttiUtil::Cast<TDestFolderOptions>(model);
    TDestController::SetModel(model);
}

void TDestFolderController::DoSaveSessionOptions()
{
    FOptions->DestFolder = View()->GetFolder();
    FOptions->Encoding = View()->GetEncoding();
}

// Events are off so that filling the controls does not count as a user's change.
void TDestFolderController::DoLoadSessionOptions()
{
    View()->DisableEvents();
    View()->SetFolder(FOptions->DestFolder);
    View()->SelectEncoding(FOptions->Encoding);
    View()->EnableEvents();
}

void TDestFolderController::ViewDestData()
{
    // Opens the folder held by the model, so an edit made on the page shows here only after
    // DoSaveSessionOptions.
    QDesktopServices::openUrl(QUrl::fromLocalFile(FOptions->DestFolder));
}
