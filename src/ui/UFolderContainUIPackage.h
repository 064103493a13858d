#pragma once
// The page part of a folder container: the folder's controls and the export settings of the
// items' format (the session object factory's package for the item type).
#include "ui/UDestFolderUIPackage.h"

#include <memory>

class TFolderContainUIPackage : public TPartUIPackage {
public:
    explicit TFolderContainUIPackage(const QString &itemType);
    ~TFolderContainUIPackage() override;

    void Install(QWidget *form) override;

    TDestFolderUIPackage Folder;
    TPartUIPackage *Export() const { return FExport.get(); }

private:
    std::unique_ptr<TPartUIPackage> FExport;
};
