#pragma once
// The destination "Table": a schema controller and a table controller under one destination
// controller, and the destination set of one-table sessions above it.
#include "ui/URoleControllers.h"

#include <functional>
#include <memory>

class TTableDestOptions;
class TDestSchemaController;
class TDestTableController;

class TTableDestController : public TDestController {
public:
    TTableDestController();
    ~TTableDestController() override;

    void SetModel(TDataConvertModel *model) override;
    void InitUIForSubControllers() override;
    void OnSourceChanged() override;
    // Shows the destination table's rows in an SQL window.
    void ViewDestData() override;

    TDestSchemaController *SchemaController() const { return FSchema.get(); }
    TDestTableController *TableController() const { return FTable.get(); }

private:
    void SchemaChanged(QObject *sender);

    std::unique_ptr<TDestSchemaController> FSchema;
    std::unique_ptr<TDestTableController> FTable;
    TTableDestOptions *FOptions = nullptr;
};

class T1ItemDestSetController : public TDestSetController {
public:
    explicit T1ItemDestSetController(const QString &itemType);
    ~T1ItemDestSetController() override;

    void SetModel(TDataConvertModel *model) override;
    void SetSourceSetOptions(TSourceSetOptions *options) override;
    void InitUIForSubControllers() override;
    void OnSourceSetChanged() override;
    void ViewDestData() override;
    TDestController *ItemController() const { return FItem.get(); }

private:
    std::unique_ptr<TDestController> FItem;
};
