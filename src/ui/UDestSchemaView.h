#pragma once
// The destination schema: the combo lists the destination database's schemas; choosing one
// refills the tables (the table view follows through the destination controller).
#include "ui/UDataConvertController.h"
#include "ui/UDataConvertView.h"

class QComboBox;
class QLabel;
class QTableWidget;
class TDBDictionary;
class TDestSchemaOptions;
class TDestSchemaUIPackage;

class TDestSchemaView : public TDataConvertView {
public:
    explicit TDestSchemaView(const TDestSchemaUIPackage &package);
    QString GetSchema() const;
    void SelectSchema(const QString &name);

private:
    void FillTableList();

    QLabel *FLabel;
    QComboBox *FSchema;
    QTableWidget *FTableList;
    TDBDictionary *FDictionary;
};

class TDestSchemaController : public TDataConvertController {
public:
    void InitUI() override;
    void SetModel(TDataConvertModel *model) override;
    void DoSaveSessionOptions() override;
    void DoLoadSessionOptions() override;
    TDestSchemaView *View() const { return static_cast<TDestSchemaView *>(FView.get()); }
    TDestSchemaOptions *Options() const { return FOptions; }

private:
    TDestSchemaOptions *FOptions = nullptr;
};

// The destination database's data dictionary; raises when no destination database is set up.
TDBDictionary &DestDictionary();
