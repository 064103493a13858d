#pragma once
// The destination area of a session that writes each item into a destination item of its own:
// the container's package of the item type.
#include "ui/UUIPackage.h"

#include <memory>

class TNItemDestSetUIPackage : public TPartUIPackage {
public:
    explicit TNItemDestSetUIPackage(const QString &itemType);
    ~TNItemDestSetUIPackage() override;

    void Install(QWidget *form) override;

    TPartUIPackage *Container() const { return FContainer.get(); }

private:
    std::unique_ptr<TPartUIPackage> FContainer;
};
