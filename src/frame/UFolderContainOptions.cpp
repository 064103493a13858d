/*
 * Gives each item of a set its own destination file by pairing two models, one for the folder and
 * its encoding and one for the file format. Both are saved and loaded under the same section, and
 * two containers are equal only when both models are. For each item the two are combined into that
 * item's own file options.
 */
#include "frame/UFolderContainOptions.h"

#include "frame/UConvertSessionObjectFactory.h"
#include "frame/UDestFolderOptions.h"
#include "frame/UFileDestOptions.h"
#include "frame/UFileExportOptions.h"
#include "frame/base/UException.h"
#include "frame/base/URttiUtil.h"

// Passes the factory's export model to the constructor below, so both ways in share its null
// check.
TFolderContainOptions::TFolderContainOptions(const QString &itemType, TConvertSessionObjectFactory &factory)
    : TFolderContainOptions(itemType, factory.NewFileExportOptions(itemType))
{
}

TFolderContainOptions::TFolderContainOptions(const QString &itemType,
                                             std::unique_ptr<TFileExportOptions> exportOptions)
    : FItemType(itemType), FFolderOptions(std::make_unique<TDestFolderOptions>()),
      FExportOptions(std::move(exportOptions))
{
    // The other methods use the export model without testing it, so a null one has to fail here.
    if (!FExportOptions)
        throw Exception(QStringLiteral("TFolderContainOptions: no export model for ") + itemType);
}

// Defined where the headers of both held types are included, since unique_ptr needs complete types
// to delete them.
TFolderContainOptions::~TFolderContainOptions() = default;

void TFolderContainOptions::SaveToFile(const QString &fileName, const QString &section)
{
    FFolderOptions->SaveToFile(fileName, section);
    FExportOptions->SaveToFile(fileName, section);
}

void TFolderContainOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    FFolderOptions->LoadFromFile(fileName, section);
    FExportOptions->LoadFromFile(fileName, section);
}

bool TFolderContainOptions::IsEqual(const TDataConvertModel &other) const
{
    const auto *folder = dynamic_cast<const TFolderContainOptions *>(&other);
    return folder && FFolderOptions->IsEqual(*folder->FFolderOptions) &&
           FExportOptions->IsEqual(*folder->FExportOptions);
}

QString TFolderContainOptions::GetFolder() const
{
    return FFolderOptions->DestFolder;
}

void TFolderContainOptions::ConfigItemDestOptions(TDestOptions &itemOptions, const QString &itemName)
{
    auto *file = TRttiUtil::Cast<TFileDestOptions>(&itemOptions);
    // Folder "/out", item file name "a" and extension "csv" give "/out/a.csv".
    file->SetDestFile(GetFolder() + QLatin1Char('/') + GetItemFileName(itemName) + QLatin1Char('.') +
                      FExportOptions->GetFileExt());
    file->SetEncoding(FFolderOptions->Encoding);
    file->GetExportOptions()->TakeOverItemSettings(*FExportOptions, itemOptions.ItemReference);
}
