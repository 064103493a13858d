#pragma once
// The source area of a folder import: the folder page's package and, for file items, the package of
// the page that shows the folder's first file. Install puts both on one form; the folder wizard
// installs each on a page of its own.
#include "ui/UUIPackage.h"

#include <memory>

class TNItemSourceSetUIPackage : public TPartUIPackage {
public:
    // setType: "SetTypeNTo1" or "SetTypeNToN".
    TNItemSourceSetUIPackage(const QString &itemType, const QString &setType);
    ~TNItemSourceSetUIPackage() override;

    void Install(QWidget *form) override;

    TPartUIPackage *FolderChoice() const { return FFolderChoice.get(); }
    // Null when the items are not files.
    TPartUIPackage *ItemSource() const { return FItemSource.get(); }

private:
    std::unique_ptr<TPartUIPackage> FFolderChoice;
    std::unique_ptr<TPartUIPackage> FItemSource;
};
