#pragma once
// A destination container that is a folder: each item is written into a file of its own in the
// folder, named after the item, in the format of the container's export model.
#include "frame/UDestSetContainOptions.h"

#include <memory>

class TConvertSessionObjectFactory;
class TDestFolderOptions;
class TFileExportOptions;

class TFolderContainOptions : public TDestSetContainOptions {
public:
    TFolderContainOptions(const QString &itemType, TConvertSessionObjectFactory &factory);
    TFolderContainOptions(const QString &itemType, std::unique_ptr<TFileExportOptions> exportOptions);
    ~TFolderContainOptions() override;

    void SaveToFile(const QString &fileName, const QString &section) override;
    void LoadFromFile(const QString &fileName, const QString &section) override;
    bool IsEqual(const TDataConvertModel &other) const override;

    // The item options are a file destination: its file becomes folder/<item file name>.<extension>,
    // its encoding the folder's, and its export model takes over this one's settings.
    void ConfigItemDestOptions(TDestOptions &itemOptions, const QString &itemName) override;

    QString GetFolder() const;
    TDestFolderOptions *GetFolderOptions() const { return FFolderOptions.get(); }
    TFileExportOptions *GetExportOptions() const { return FExportOptions.get(); }

private:
    QString FItemType;
    std::unique_ptr<TDestFolderOptions> FFolderOptions;
    std::unique_ptr<TFileExportOptions> FExportOptions;
};
