#pragma once
// The destination-set controller of a session that writes each item into a destination item of
// its own: the container's controller edits the page; the item's destination controller only
// shows a written item's data.
#include "ui/URoleControllers.h"

#include <memory>

class TDestSetContainController;

class TNItemDestSetController : public TDestSetController {
public:
    explicit TNItemDestSetController(const QString &itemType);
    TNItemDestSetController(const QString &itemType, std::unique_ptr<TDestSetContainController> container,
                            std::unique_ptr<TDestController> itemController);
    ~TNItemDestSetController() override;

    void SetModel(TDataConvertModel *model) override;
    void InitUIForSubControllers() override;
    void OnSourceSetChanged() override;
    void ViewDestData() override;

    TDestSetContainController *ContainerController() const { return FContainer.get(); }
    TDestController *ItemController() const { return FItem.get(); }

private:
    std::unique_ptr<TDestSetContainController> FContainer;
    std::unique_ptr<TDestController> FItem;
};
