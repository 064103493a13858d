/*
 * Passes the calls on the item-map page to its three parts and fills the item grid. The page
 * controller owns the parts and gives all three the same model and the same package, so they work
 * on one shared grid widget. When the source set changes, the rows are rebuilt first and the grid
 * and destination parts are told afterwards, so both find the new rows in place. Destination
 * changes and the end of a run go to those two parts only.
 */
#include "ui/UNToNItemMapController.h"

#include "frame/UConvertTypeOptions.h"
#include "frame/UNItemSourceSetOptions.h"
#include "frame/UNToNItemMapOptions.h"
#include "frame/base/UException.h"
#include "frame/base/URttiUtil.h"
#include "ui/UConvertSessionUIFactory.h"
#include "ui/UItemMapUIPackage.h"

#include <QTableWidget>

void TItemMapPartController::SetModel(TDataConvertModel *model)
{
    // Stored before the base call, so GetMapOptions already answers for the new model in any code
    // that call runs.
    FMapOptions = TRttiUtil::Cast<TNToNItemMapOptions>(model);
    TDataConvertController::SetModel(model);
}

TItemMapUIPackage *TItemMapPartController::GetMapPackage() const
{
    return TRttiUtil::Cast<TItemMapUIPackage>(GetPackage());
}

QTableWidget *TItemMapPartController::GetGrid() const
{
    TItemMapUIPackage *package = GetMapPackage();
    return package ? package->grdTables : nullptr;
}

void TItemMapListController::FillGrid(const QStringList &itemNames)
{
    QTableWidget *grid = GetGrid();
    if (!grid)
        return;
    // Drops the old cells but keeps the headers; setRowCount below then adds or cuts rows, so 3
    // names after 5 leave 3 rows.
    grid->clearContents();
    if (grid->columnCount() < 2)
        grid->setColumnCount(2);
    grid->setRowCount(static_cast<int>(itemNames.size()));
    for (int row = 0; row < itemNames.size(); ++row) {
        auto *check = new QTableWidgetItem();
        check->setFlags(check->flags() | Qt::ItemIsUserCheckable);
        check->setCheckState(Qt::Checked);
        // The grid takes ownership of both items. It accepts them only for rows that exist, which
        // is why the row count is set before the loop.
        grid->setItem(row, 0, check);
        grid->setItem(row, 1, new QTableWidgetItem(itemNames[row]));
    }
}

void TItemMapGridController::GetColumnPositions(TItemMapColumnConfig &config) const
{
    // The first number has to match the column in which FillGrid puts the names.
    config.SetColumns(1, 4, 5, 2);
}

TNToNItemMapController::TNToNItemMapController(const TConvertTypeOptions &options)
{
    // Made in this order: list, grid, destination.
    FList = TConvertSessionUIFactory::NewItemMapListController(options.SourceType);
    FGrid = TConvertSessionUIFactory::NewItemMapGridController(options.DestType);
    FDest = TConvertSessionUIFactory::NewItemMapDestController(options.DestType);
    AdoptParts();
}

TNToNItemMapController::TNToNItemMapController(std::unique_ptr<TItemMapListController> list,
                                               std::unique_ptr<TItemMapGridController> grid,
                                               std::unique_ptr<TItemMapDestController> dest)
    : FList(std::move(list)), FGrid(std::move(grid)), FDest(std::move(dest))
{
    AdoptParts();
}

void TNToNItemMapController::AdoptParts()
{
    // Both constructors come through here. On a throw the members still free the parts that were
    // made.
    if (!FList || !FGrid || !FDest)
        throw Exception(QStringLiteral("TNToNItemMapController: an item map needs its list, grid and destination parts"));
    // Ownership stays with the unique_ptr members; the base class gets plain pointers.
    AddSubController(FList.get());
    AddSubController(FGrid.get());
    AddSubController(FDest.get());
}

TNToNItemMapController::~TNToNItemMapController() = default;

void TNToNItemMapController::SetModel(TDataConvertModel *model)
{
    TRttiUtil::Cast<TNToNItemMapOptions>(model);
    TItemMapController::SetModel(model);
    FList->SetModel(model);
    FGrid->SetModel(model);
    FDest->SetModel(model);
}

void TNToNItemMapController::InitUIForSubControllers()
{
    auto *package = TRttiUtil::Cast<TItemMapUIPackage>(GetPackage());
    FList->Init(package);
    FGrid->Init(package);
    FDest->Init(package);
    // The grid part decides the positions, so an override for a destination type changes the
    // columns recorded in the package.
    FGrid->GetColumnPositions(package->ColumnConfig);
}

void TNToNItemMapController::OnSourceSetChanged()
{
    auto *map = TRttiUtil::Cast<TNToNItemMapOptions>(GetModel());
    QStringList names;
    // With no map, no source set or one of another type the names stay empty, which clears the
    // rows instead of keeping those of an earlier source.
    if (auto *set = dynamic_cast<TNItemSourceSetOptions *>(map ? map->SourceSet : nullptr))
        names = set->GetItemNames();
    FList->FillGrid(names);
    FGrid->OnSourceSetChanged();
    FDest->OnSourceSetChanged();
}

void TNToNItemMapController::OnDestSetChanged()
{
    FGrid->OnDestSetChanged();
    FDest->OnDestSetChanged();
}

void TNToNItemMapController::AfterRun()
{
    FGrid->AfterRun();
    FDest->AfterRun();
}
