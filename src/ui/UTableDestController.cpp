/*
 * Connects the destination options to their views. T1ItemDestSetController creates one item
 * controller by type and forwards model, package, source changes and the view command to it.
 * TTableDestController, a destination controller for tables, splits its model and package between
 * a schema and a table controller, and passes schema changes from the first to the second.
 */
#include "ui/UTableDestController.h"

#include "frame/UDestSetOptions.h"
#include "frame/USourceSetOptions.h"
#include "frame/base/URttiUtil.h"
#include "frame/UDBConvertApp.h"
#include "mysql/UDBDictionary.h"
#include "mysql/UTableDestOptions.h"
#include "mysql/UDestSchemaOptions.h"
#include "mysql/UDestTableOptions.h"
#include "ui/UConvertSessionUIFactory.h"
#include "ui/UDestSchemaView.h"
#include "ui/UDestTableView.h"
#include "ui/USqlForm.h"
#include "ui/UTableDestUIPackage.h"

TTableDestController::TTableDestController()
    : FSchema(std::make_unique<TDestSchemaController>()), FTable(std::make_unique<TDestTableController>())
{
    // Registered by raw pointer; the unique_ptr members keep the ownership.
    AddSubController(FSchema.get());
    FSchema->OnChange = [this](QObject *sender) { SchemaChanged(sender); };
    AddSubController(FTable.get());
}

// Defined here because the header only forward-declares the two controllers, and unique_ptr needs
// their complete types to delete them.
TTableDestController::~TTableDestController() = default;

void TTableDestController::SetModel(TDataConvertModel *model)
{
    TDestController::SetModel(model);
    // FOptions is null until this call, and SchemaChanged and ViewDestData dereference it, so a
    // model must be set before either runs.
    FOptions = TRttiUtil::Cast<TTableDestOptions>(model);
    FSchema->SetModel(FOptions->SchemaOptions.get());
    FTable->SetModel(FOptions->TableOptions.get());
}

void TTableDestController::InitUIForSubControllers()
{
    // The package must be a TTableDestUIPackage; its two parts are bound to the matching
    // sub-controllers.
    auto *package = TRttiUtil::Cast<TTableDestUIPackage>(GetPackage());
    FSchema->Init(&package->Schema);
    FTable->Init(&package->Table);
    FTable->SetSourceOptions(FSourceOptions);
}

void TTableDestController::SchemaChanged(QObject *sender)
{
    FSchema->DoSaveSessionOptions();
    FTable->SetSchema(FOptions->SchemaOptions.get());
}

void TTableDestController::OnSourceChanged()
{
    FTable->SelectSourceTable();
}

void TTableDestController::ViewDestData()
{
    // Without a destination factory there is nothing to query, so no window opens.
    if (!GDestDBObjectFactory)
        return;
    TSqlForm form;
    form.SetFactory(GDestDBObjectFactory);
    form.SetSqlText(DestDictionary().GetSelectAllSql(FOptions->GetDestSchema(), FOptions->GetDestTable()));
    form.ShowModalAndRun();
}

T1ItemDestSetController::T1ItemDestSetController(const QString &itemType)
    : TDestSetController(itemType), FItem(TConvertSessionUIFactory::NewDestController(itemType))
{
    AddSubController(FItem.get());
}

T1ItemDestSetController::~T1ItemDestSetController() = default;

void T1ItemDestSetController::SetSourceSetOptions(TSourceSetOptions *options)
{
    TDestSetController::SetSourceSetOptions(options);
    FItem->SetSourceOptions(options->GetItemOptions());
}

void T1ItemDestSetController::SetModel(TDataConvertModel *model)
{
    TDestSetController::SetModel(model);
    FItem->SetModel(GetDestSetOptions()->GetItemOptions());
}

void T1ItemDestSetController::InitUIForSubControllers()
{
    // The item gets the set's whole package, not a part of it, so that package must be of the
    // class the item controller expects.
    FItem->Init(GetPackage());
}

void T1ItemDestSetController::OnSourceSetChanged()
{
    FItem->OnSourceChanged();
}

void T1ItemDestSetController::ViewDestData()
{
    FItem->ViewDestData();
}
