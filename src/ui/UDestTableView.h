#pragma once
// The destination table, load type and update key. The update key is offered only for "Update"
// and "Upsert"; its list is the table's single-column unique keys first, then every other field.
#include "ui/URoleControllers.h"
#include "ui/UDataConvertView.h"

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QToolButton;
class TDBDictionary;
class TDestTableOptions;
class TDestSchemaOptions;
class TDestTableUIPackage;
class TDestTableCreator;

class TDestTableView : public TDataConvertView {
public:
    explicit TDestTableView(const TDestTableUIPackage &package);
    ~TDestTableView() override;

    void SetSchema(const QString &name);
    QString GetTable() const;
    void SelectTable(const QString &name);
    void SelectTableAndNotify(const QString &name);
    QString GetLoadType() const;
    void SetLoadType(const QString &loadType);
    QString GetUpdateKey() const;
    void SetUpdateKey(const QString &key);
    void SetSourceOptions(TSourceOptions *options) { FSourceOptions = options; }
    bool Validate() override;
    void FillTables();
    const QString &CurrentSchema() const { return FSchema; }

    // Opens an SQL window of the main window with the text; installed by the window library.
    static std::function<void(const QString &sql)> SqlWindowOpener;

private:
    void FillUpdateKeys();
    void UpdateKeyVisibility();
    void RefreshTables();
    void NewTable(QObject *sender);
    void ShowTableSql(bool count);

    QComboBox *FTable;
    QToolButton *FNewTable;
    QToolButton *FRefreshTables;
    QComboBox *FLoadType;
    QLabel *FUpdateKeyLabel;
    QComboBox *FUpdateKey;
    QString FSchema;
    TDBDictionary *FDictionary;
    TSourceOptions *FSourceOptions = nullptr;
    // The "Create New Table" action, made on its first use.
    std::unique_ptr<TDestTableCreator> FTableCreator;
};

class TDestTableController : public TDestController {
public:
    void InitUI() override;
    void SetModel(TDataConvertModel *model) override;
    void DoSaveSessionOptions() override;
    void DoLoadSessionOptions() override;
    void ViewDestData() override {}
    void SetSourceOptions(TSourceOptions *options);
    void SetSchema(TDestSchemaOptions *schema);
    // Chooses the table named like the source, when the schema has one.
    void SelectSourceTable();
    TDestTableView *View() const { return static_cast<TDestTableView *>(FView.get()); }

private:
    TDestTableOptions *FOptions = nullptr;
};
