#pragma once
// The source set of a folder import: the folder page's controller and, for file items, the
// controller of the page that shows the folder's first file. A folder preview that finds files
// opens the first of them on that page.
#include "ui/URoleControllers.h"

#include <memory>

class TNItemSourceSetOptions;

class TNItemSourceSetController : public TSourceSetController {
public:
    TNItemSourceSetController(const QString &itemType, const QString &setType);
    ~TNItemSourceSetController() override;

    void SetModel(TDataConvertModel *model) override;
    void InitUIForSubControllers() override;
    // Saves the folder page into the folder choice (which rescans) and reports it.
    void CommitFolderChoice();

    TDataConvertController *FolderChoiceController() const { return FFolderChoice.get(); }
    TSourceController *ItemController() const { return FItem.get(); }
    TNItemSourceSetOptions *Options() const { return FOptions; }

protected:
    TSourceController *ItemSourceController() const override { return FItem.get(); }

private:
    void FolderChoiceChanged(QObject *sender);

    QString FSetType;
    std::unique_ptr<TDataConvertController> FFolderChoice;
    std::unique_ptr<TSourceController> FItem;
    TNItemSourceSetOptions *FOptions = nullptr;
};
