/*
 * Joins the two halves of a file destination, the file's name and the format's export settings,
 * and keeps them in step. A change of the file is passed to the export part, and a file type
 * chosen there goes back to the file part. When the source changes, a file name is derived from it
 * and stored in the options, from which DestFile reads. Model and user interface must be set
 * before the other calls.
 */
#include "ui/UFileDestController.h"

#include "frame/UDestFileOptions.h"
#include "frame/UFileExportOptions.h"
#include "frame/UFileDestOptions.h"
#include "frame/UFileSourceOptions.h"
#include "frame/base/URttiUtil.h"
#include "ui/UConvertSessionUIFactory.h"
#include "ui/UDestFileController.h"
#include "ui/UFileDestUIPackage.h"
#include "ui/UFileExportController.h"
#include "ui/UFileViewerForm.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

// When set, these two replace the built-in viewer and the desktop's opener in ViewDestData.
std::function<void(const QString &)> TFileDestController::FileViewer;
std::function<void(const QString &)> TFileDestController::ShellOpener;

TFileDestController::TFileDestController(const QString &destType)
    : TFileDestController(destType, TConvertSessionUIFactory::NewFileExportController(destType))
{
}

TFileDestController::TFileDestController(const QString &destType,
                                         std::unique_ptr<TFileExportController> exportController)
    : FDestType(destType), FFile(std::make_unique<TDestFileController>()), FExport(std::move(exportController))
{
    AddSubController(FFile.get());
    FFile->OnChange = [this](QObject *sender) { FileChanged(sender); };
    AddSubController(FExport.get());
    FExport->OnChange = [this](QObject *sender) { ExportChanged(sender); };
}

TFileDestController::~TFileDestController() = default;

// The model must be a TFileDestOptions; each half then gets its own part of it.
void TFileDestController::SetModel(TDataConvertModel *model)
{
    FOptions = TRttiUtil::Cast<TFileDestOptions>(model);
    TDestController::SetModel(model);
    FFile->SetModel(FOptions->GetFileOptions());
    FExport->SetModel(FOptions->GetExportOptions());
}

void TFileDestController::InitUIForSubControllers()
{
    auto *package = TRttiUtil::Cast<TFileDestUIPackage>(GetPackage());
    FFile->Init(&package->File);
    FExport->Init(package->Export());
    // A starting name, used until OnSourceChanged supplies one from the source.
    FFile->SetFileNameFromSource(QStringLiteral("query"));
}

QString TFileDestController::DestFile() const
{
    return FOptions->GetDestFile();
}

void TFileDestController::FileChanged(QObject *sender)
{
    FExport->OnDestFileChanged(DestFile());
    ViewChanged(sender);
}

void TFileDestController::ExportChanged(QObject *sender)
{
    const QString fileType = FExport->GetFileType();
    if (!fileType.isEmpty()) {
        // The new name reaches the model and the export controller through the file's change.
        FFile->SetFileType(fileType);
        return;
    }
    ViewChanged(sender);
}

void TFileDestController::OnSourceChanged()
{
    if (!FSourceOptions)
        return;
    const QString sourceName = FOptions->InSet ? FSourceOptions->ItemName : FSourceOptions->SourceName;
    FFile->SetFileNameFromSource(sourceName);
    // DestFile reads the options and not the controls, so the new name has to be saved before it
    // is compared below.
    FFile->DoSaveSessionOptions();
    if (auto *fileSource = dynamic_cast<TFileSourceOptions *>(FSourceOptions)) {
        // Never offer to overwrite the file being read.
        const QString source = fileSource->SourceFile;
        // Cleaned paths are compared, so data/./a.csv equals data/a.csv. If source and destination
        // are both orders.csv, the name is derived again from orders_1.
        if (!source.isEmpty() && QDir::cleanPath(DestFile()) == QDir::cleanPath(source)) {
            QString renamed = sourceName;
            renamed.replace(QLatin1Char('*'), QLatin1Char('_'));
            FFile->SetFileNameFromSource(renamed + QStringLiteral("_1"));
            FFile->DoSaveSessionOptions();
        }
    }
    // Comes last so that the export part sees the final name, after any renaming.
    FExport->OnSourceChanged(DestFile(), FSourceOptions);
}

void TFileDestController::ViewDestData()
{
    const QString file = DestFile();
    // These two types open in the program the desktop has for them; the others are shown in the
    // viewer form.
    if (FDestType == QLatin1String("Excel") || FDestType == QLatin1String("Html")) {
        if (ShellOpener)
            ShellOpener(file);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(file));
        return;
    }
    if (FileViewer)
        FileViewer(file);
    else
        TFileViewerForm::ShowFile(file);
}
