#pragma once
// The item-map page of a session that writes each source item into a destination item of its own.
// Three parts do the work: the item list of the source type (which items exist), the grid (how the
// items are shown) and the destination part of the destination type (where each item goes). The
// session object factory makes them.
#include "ui/URoleControllers.h"

#include <QStringList>
#include <memory>

class QTableWidget;
class TConvertTypeOptions;
class TItemMapColumnConfig;
class TItemMapUIPackage;
class TNToNItemMapOptions;

// What the three parts share: the item-map package and the map's options.
class TItemMapPartController : public TDataConvertController {
public:
    void SetModel(TDataConvertModel *model) override;
    TNToNItemMapOptions *GetMapOptions() const { return FMapOptions; }
    TItemMapUIPackage *GetMapPackage() const;
    QTableWidget *GetGrid() const;

protected:
    TNToNItemMapOptions *FMapOptions = nullptr;
};

class TItemMapListController : public TItemMapPartController {
public:
    // One row per item: the name in column 1 and column 0 checked.
    void FillGrid(const QStringList &itemNames);
};

class TItemMapGridController : public TItemMapPartController {
public:
    // Name, result, row count and destination columns of the grid.
    virtual void GetColumnPositions(TItemMapColumnConfig &config) const;
    virtual void OnSourceSetChanged() {}
    virtual void OnDestSetChanged() {}
    virtual void AfterRun() {}
};

class TItemMapDestController : public TItemMapPartController {
public:
    virtual void OnSourceSetChanged() {}
    virtual void OnDestSetChanged() {}
    virtual void AfterRun() {}
};

class TNToNItemMapController : public TItemMapController {
public:
    explicit TNToNItemMapController(const TConvertTypeOptions &options);
    TNToNItemMapController(std::unique_ptr<TItemMapListController> list, std::unique_ptr<TItemMapGridController> grid,
                           std::unique_ptr<TItemMapDestController> dest);
    ~TNToNItemMapController() override;

    void SetModel(TDataConvertModel *model) override;
    void InitUIForSubControllers() override;
    void OnSourceSetChanged() override;
    void OnDestSetChanged() override;
    void AfterRun() override;

    TItemMapListController *ListController() const { return FList.get(); }
    TItemMapGridController *GridController() const { return FGrid.get(); }
    TItemMapDestController *DestController() const { return FDest.get(); }

private:
    void AdoptParts();

    std::unique_ptr<TItemMapListController> FList;
    std::unique_ptr<TItemMapGridController> FGrid;
    std::unique_ptr<TItemMapDestController> FDest;
};
