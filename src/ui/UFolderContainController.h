#pragma once
// The container controller of a folder destination: the folder's controller and the export
// controller of the items' format.
#include "ui/UDestSetContainController.h"

#include <memory>

class TDestFolderController;
class TFileExportController;
class TFolderContainOptions;

class TFolderContainController : public TDestSetContainController {
public:
    explicit TFolderContainController(const QString &itemType);
    TFolderContainController(const QString &itemType, std::unique_ptr<TFileExportController> exportController);
    ~TFolderContainController() override;

    void SetModel(TDataConvertModel *model) override;
    void InitUIForSubControllers() override;

    TDestFolderController *FolderController() const { return FFolder.get(); }
    TFileExportController *ExportController() const { return FExport.get(); }

private:
    QString FItemType;
    std::unique_ptr<TDestFolderController> FFolder;
    std::unique_ptr<TFileExportController> FExport;
};
