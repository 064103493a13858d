/*
 * Lets the user choose the destination table, load type and update key, and carries them to and
 * from TDestTableOptions. The choices depend on each other: the schema decides the tables, the
 * table decides the update key candidates, and the load type decides whether the key is shown and
 * required. FSchema is the schema for which dictionary queries are made, and changing it through
 * SetSchema refills the tables. The setters refresh dependent controls themselves, so they also
 * work with events switched off.
 */
#include "ui/UDestTableView.h"

#include "frame/USourceOptions.h"
#include "frame/base/URttiUtil.h"
#include "mysql/UDBDictionary.h"
#include "mysql/UDestSchemaOptions.h"
#include "mysql/UDestTableOptions.h"
#include "frame/UDBConvertApp.h"
#include "ui/UDestSchemaView.h"
#include "ui/UDestTableCreator.h"
#include "ui/UTableDestUIPackage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// Shared by all views; while it is unset, ShowTableSql does nothing.
std::function<void(const QString &sql)> TDestTableView::SqlWindowOpener;

TDestTableView::TDestTableView(const TDestTableUIPackage &package)
    : FTable(package.cbbDestTable), FNewTable(package.btnNewTable), FRefreshTables(package.btnRefreshTables),
      FLoadType(package.cbbLoadType), FUpdateKeyLabel(package.lblUpdateKey), FUpdateKey(package.cbbUpdateKey),
      FDictionary(&DestDictionary())
{
    const QString click = QStringLiteral("OnClick");
    const QString change = QStringLiteral("OnChange");
    for (QObject *control : {static_cast<QObject *>(FNewTable), static_cast<QObject *>(FRefreshTables)})
        RegisterEvent(control, click);
    for (QObject *control : {FTable, FLoadType, FUpdateKey})
        RegisterEvent(control, change);
    SetEventHandler(FNewTable, click, [this](QObject *sender) { NewTable(sender); });
    SetEventHandler(FRefreshTables, click, [this](QObject *) { RefreshTables(); });
    SetEventHandler(FTable, change, [this](QObject *sender) {
        // Runs before DoChange so that listeners already see the keys of the new table.
        FillUpdateKeys();
        DoChange(sender);
    });
    SetEventHandler(FLoadType, change, [this](QObject *sender) {
        UpdateKeyVisibility();
        DoChange(sender);
    });
    SetEventHandler(FUpdateKey, change, [this](QObject *sender) { DoChange(sender); });
    if (package.btnShowTableData)
        SetEventHandler(package.btnShowTableData, click, [this](QObject *) { ShowTableSql(false); });
    if (package.btnShowTableCount)
        SetEventHandler(package.btnShowTableCount, click, [this](QObject *) { ShowTableSql(true); });
    FSchema = FDictionary->GetCurrentSchema();
    FillTables();
}

void TDestTableView::FillTables()
{
    FTable->clear();
    FTable->addItems(FDictionary->GetTableNames(FSchema));
    // A filled combo may select its first item by itself; clearing that makes the user choose a
    // table on purpose.
    FTable->setCurrentIndex(-1);
}

QString TDestTableView::GetTable() const
{
    return FTable->currentText();
}

// A name not in the list leaves no table selected, and FillUpdateKeys then leaves the key list
// empty.
void TDestTableView::SelectTable(const QString &name)
{
    FTable->setCurrentIndex(FTable->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    FillUpdateKeys();
}

void TDestTableView::FillUpdateKeys()
{
    FUpdateKey->clear();
    FUpdateKey->setEditText(QString());
    const QString table = GetTable();
    if (table.isEmpty())
        return;
    // Unique columns lead the list as the likeliest keys, and the others follow without repeats:
    // unique id with fields name, id, city gives id, name, city.
    QStringList keys = FDictionary->GetUniqueColumns(FSchema, table);
    for (const QString &field : FDictionary->GetFieldNames(FSchema, table))
        if (!keys.contains(field))
            keys << field;
    FUpdateKey->addItems(keys);
    // No key is preselected, so Validate can insist on a deliberate choice for Update and Upsert.
    FUpdateKey->setCurrentIndex(-1);
    FUpdateKey->setEditText(QString());
}

void TDestTableView::UpdateKeyVisibility()
{
    const QString loadType = GetLoadType();
    // Validate tests for the same two load types; keep both places in step, or a hidden key could
    // be demanded.
    const bool keyed = loadType == QLatin1String("Update") || loadType == QLatin1String("Upsert");
    FUpdateKeyLabel->setVisible(keyed);
    FUpdateKey->setVisible(keyed);
}

void TDestTableView::RefreshTables()
{
    // Read before FillTables clears the combo. If the table no longer exists, the selection ends
    // up empty; a chosen update key is lost either way, because the keys are rebuilt.
    const QString table = GetTable();
    FillTables();
    SelectTable(table);
}

TDestTableView::~TDestTableView() = default;

void TDestTableView::NewTable(QObject *sender)
{
    if (!GDestDBObjectFactory) return;
    // Made on first use and then kept, so it stays bound to the factory present at that moment.
    if (!FTableCreator) FTableCreator = std::make_unique<TDestTableCreator>(*GDestDBObjectFactory);
    // Set on each click, since the schema may have changed since the creator was made.
    FTableCreator->DestSchema = FSchema;
    if (!FTableCreator->SetSourceOptions(FSourceOptions).Execute()) return;
    FillTables();
    // The name is trimmed because SelectTable looks for an exact match.
    SelectTable(FTableCreator->GetCreatedTableName().trimmed());
    DoChange(sender);
}

// Only hands the statement to the opener; nothing is run here.
void TDestTableView::ShowTableSql(bool count)
{
    if (GetTable().isEmpty() || !SqlWindowOpener)
        return;
    SqlWindowOpener(count ? FDictionary->GetSelectCountSql(FSchema, GetTable())
                          : FDictionary->GetSelectAllSql(FSchema, GetTable()));
}

void TDestTableView::SetSchema(const QString &name)
{
    // An unchanged schema keeps the table list and the chosen update key, which a refresh would
    // reset.
    if (name == FSchema)
        return;
    FSchema = name;
    RefreshTables();
}

void TDestTableView::SelectTableAndNotify(const QString &name)
{
    // A name the schema has no table of keeps the table the user chose: another workbook is
    // often loaded into the same table.
    if (FTable->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        return;
    SelectTable(name);
    DoChange(FTable);
}

QString TDestTableView::GetLoadType() const
{
    return FLoadType->currentText();
}

void TDestTableView::SetLoadType(const QString &loadType)
{
    FLoadType->setCurrentIndex(FLoadType->findText(loadType, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // Called directly so that the key controls are right even when events are off.
    UpdateKeyVisibility();
}

QString TDestTableView::GetUpdateKey() const
{
    return FUpdateKey->currentText();
}

// The key is searched among the listed columns, so the table must be selected first.
void TDestTableView::SetUpdateKey(const QString &key)
{
    FUpdateKey->setCurrentIndex(FUpdateKey->findText(key, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// Stops at the first missing choice, names it in a message and puts the focus on its control.
bool TDestTableView::Validate()
{
    if (GetTable().trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("select table name"));
        FocusControl(FTable);
        return false;
    }
    if (GetLoadType().isEmpty()) {
        ShowMessage(QStringLiteral("select load type"));
        FocusControl(FLoadType);
        return false;
    }
    const QString loadType = GetLoadType();
    if ((loadType == QLatin1String("Update") || loadType == QLatin1String("Upsert")) && GetUpdateKey().isEmpty()) {
        ShowMessage(QStringLiteral("select update key"));
        FocusControl(FUpdateKey);
        return false;
    }
    return true;
}

void TDestTableController::InitUI()
{
    FView = std::make_unique<TDestTableView>(*TRttiUtil::Cast<TDestTableUIPackage>(GetPackage()));
    // Passes on a source that was set before the view existed; SetSourceOptions covers the
    // opposite order.
    View()->SetSourceOptions(FSourceOptions);
}

void TDestTableController::SetModel(TDataConvertModel *model)
{
    FOptions = TRttiUtil::Cast<TDestTableOptions>(model);
    TDestController::SetModel(model);
}

void TDestTableController::SetSourceOptions(TSourceOptions *options)
{
    TDestController::SetSourceOptions(options);
    if (View())
        View()->SetSourceOptions(options);
}

void TDestTableController::SetSchema(TDestSchemaOptions *schema)
{
    View()->SetSchema(schema->Schema);
}

// Picks the table named like the source item; without such a table the current choice stays.
void TDestTableController::SelectSourceTable()
{
    if (FSourceOptions)
        View()->SelectTableAndNotify(FSourceOptions->ItemName);
}

void TDestTableController::DoSaveSessionOptions()
{
    FOptions->TableName = View()->GetTable();
    FOptions->LoadType = View()->GetLoadType();
    FOptions->UpdateKey = View()->GetUpdateKey();
}

// The order matters: SetSchema may refill the tables, SelectTable rebuilds the keys, and only then
// can SetUpdateKey find its column. Events are off so that these steps are not taken for changes
// by the user.
void TDestTableController::DoLoadSessionOptions()
{
    TDestTableView *view = View();
    view->DisableEvents();
    view->SetSchema(FOptions->Schema);
    view->SelectTable(FOptions->TableName);
    view->SetLoadType(FOptions->LoadType);
    view->SetUpdateKey(FOptions->UpdateKey);
    view->EnableEvents();
}
