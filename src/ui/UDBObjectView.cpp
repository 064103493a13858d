/*
 * Fills and drives the tree of one logged-on database. SetFactory takes the dictionary and
 * connection from the factory, fills the schema combo and builds three levels: the root, two
 * branches, and the object names below them. Refresh rereads those names for the schema shown in
 * the combo; it also runs after a schema switch, a create and a drop. The selected item decides
 * which table commands are enabled. Clear empties the controls and disables the commands until
 * SetFactory is called again.
 */
#include "ui/UDBObjectView.h"

#include "mysql/UDBDictionary.h"
#include "mysql/UDBLogon.h"
#include "mysql/UDBObjectFactory.h"
#include "mysql/UUniSqlExecutor.h"
#include "ui/UUserPrompts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTreeWidget>

namespace {

// NewItem also stores this number in the item's Qt::UserRole data, beside using it to pick the
// icon.
enum TObjectImage { oiDatabase = 0, oiTables = 1, oiViews = 2, oiTable = 3, oiView = 4 };

const QString TablesCaption = QStringLiteral("Tables");
const QString ViewsCaption = QStringLiteral("Views");

// The tree's pictures by image index.
QIcon ObjectIcon(int image)
{
    QStyle *style = QApplication::style();
    switch (image) {
    case oiDatabase: return style->standardIcon(QStyle::SP_DriveHDIcon);
    case oiTables:
    case oiViews: return style->standardIcon(QStyle::SP_DirIcon);
    case oiTable: return style->standardIcon(QStyle::SP_FileIcon);
    default: return style->standardIcon(QStyle::SP_FileLinkIcon);
    }
}

QTreeWidgetItem *NewItem(const QString &caption, int image)
{
    auto *item = new QTreeWidgetItem(QStringList{caption});
    item->setIcon(0, ObjectIcon(image));
    item->setData(0, Qt::UserRole, image);
    return item;
}

// Counts from 1 at the root: the database is 1, "Tables" and "Views" are 2, and a table or view is
// 3. SelectedObjectItem relies on the 3.
int Level(const QTreeWidgetItem *item)
{
    int level = 1;
    for (const QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent()) ++level;
    return level;
}

// Qt stacks override cursors, so each set needs its own restore. The destructor gives it on early
// returns and exceptions too.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Both hooks are empty until another unit installs them, so the commands test them before calling.
std::function<void(TDBObjectFactory &, QWidget *)> TDBObjectView::CreateTableRunner;
std::function<void(TDBObjectFactory &, const QString &, const QString &, QWidget *)> TDBObjectView::TableStructViewer;

TDBObjectView::TDBObjectView(QTreeWidget *tree, QLabel *schemaLabel, QComboBox *schemaCombo, QMenu *popup,
                             TViewDataCallback viewData)
    : FTree(tree), FSchemaLabel(schemaLabel), FSchemaCombo(schemaCombo), FPopup(popup),
      FViewData(std::move(viewData)), FExecutor(std::make_unique<TUniSqlExecutor>())
{
    FSchemaLabel->setText(QStringLiteral("Schema"));
    FSchemaCombo->setEditable(false);
    FSchemaCombo->setEnabled(false);
    FTree->setHeaderHidden(true);
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(FSchemaCombo, &QComboBox::currentTextChanged, FTree, [this] {
        // Clearing and filling the combo also emit currentTextChanged. The flag keeps those
        // signals from starting a reload for a half-filled list.
        if (!FFillingSchemas && FDictionary) SchemaChanged();
    });
    QObject::connect(FTree, &QTreeWidget::currentItemChanged, FTree, [this] { SelectionChanged(); });
    QObject::connect(FTree, &QTreeWidget::itemDoubleClicked, FTree, [this] {
        if (FViewData) FViewData();
    });
    QObject::connect(FTree, &QWidget::customContextMenuRequested, FTree,
                     [this](const QPoint &at) { FPopup->popup(FTree->viewport()->mapToGlobal(at)); });
}

TDBObjectView::~TDBObjectView() = default;

// The order matters: the dictionary must be set before the combo is filled, and the combo before
// Refresh, which reads the schema from it. The popup actions must exist before they are enabled.
// SelectionChanged comes last because EnablePopupItems turns every command on, including the two
// that need a selected table.
void TDBObjectView::SetFactory(TDBObjectFactory *factory)
{
    FFactory = factory;
    FDictionary = factory->GetDictionary();
    FExecutor->SetConnection(factory->GetConnection());
    FillSchemaCombo();
    CreatePopupItems();
    FTree->clear();
    QTreeWidgetItem *root = NewItem(FDictionary->GetDatabaseName(), oiDatabase);
    for (const auto &[caption, image] : {std::pair{TablesCaption, oiTables}, std::pair{ViewsCaption, oiViews}}) {
        QTreeWidgetItem *branch = NewItem(caption, image);
        // Keeps the expand arrow visible on a branch that has no children, such as "Views" in a
        // database without views.
        branch->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        root->addChild(branch);
    }
    FTree->addTopLevelItem(root);
    Refresh();
    EnablePopupItems(true);
    SelectionChanged();
}

// Databases without schemas hide the label and combo and leave the combo empty, so GetSchema then
// returns an empty string.
void TDBObjectView::FillSchemaCombo()
{
    FFillingSchemas = true;
    FSchemaCombo->clear();
    const bool usesSchema = FDictionary->UsesSchema();
    FSchemaLabel->setVisible(usesSchema);
    FSchemaCombo->setVisible(usesSchema);
    if (usesSchema) {
        FSchemaCombo->addItems(FDictionary->GetSchemaNames());
        // If the current schema is not in the list, findText gives -1, which leaves nothing
        // selected and makes SelectedSchema empty below.
        FSchemaCombo->setCurrentIndex(FSchemaCombo->findText(FDictionary->GetCurrentSchema()));
        FSchemaCombo->setEnabled(true);
        // Set by hand because the flag holds back SchemaChanged during the fill.
        FDictionary->SelectedSchema = FSchemaCombo->currentText();
    }
    FFillingSchemas = false;
}

void TDBObjectView::CreatePopupItems()
{
    if (FRefresh) return;  // once per run; later logons only enable them
    auto make = [this](const QString &caption, const QString &hint, void (TDBObjectView::*handler)()) {
        auto *action = new QAction(caption, FPopup);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        QObject::connect(action, &QAction::triggered, FPopup, [this, handler] { (this->*handler)(); });
        return action;
    };
    FRefresh = make(QStringLiteral("Refresh"), QStringLiteral("Refresh Object Tree"), &TDBObjectView::Refresh);
    FCreateTable = make(QStringLiteral("Create Table"), QStringLiteral("Create New Table"), &TDBObjectView::CreateTable);
    FDropTable = make(QStringLiteral("Drop Table"), QStringLiteral("Drop Table"), &TDBObjectView::DropTable);
    FViewTableStruct =
        make(QStringLiteral("View Table Struct"), QStringLiteral("View Table Struct"), &TDBObjectView::ViewTableStruct);
    FViewTableData = new QAction(QStringLiteral("View Table Data"), FPopup);
    FViewTableData->setToolTip(QStringLiteral("View Table Data"));
    QObject::connect(FViewTableData, &QAction::triggered, FPopup, [this] {
        if (FViewData) FViewData();
    });
    const QList<QAction *> existing = FPopup->actions();
    // The commands go ahead of the entries the popup already has; with a null action,
    // insertActions appends them to the empty menu.
    QAction *before = existing.isEmpty() ? nullptr : existing.first();
    FPopup->insertActions(before, {FRefresh, FCreateTable, FDropTable, FViewTableStruct, FViewTableData});
}

void TDBObjectView::EnablePopupItems(bool enabled)
{
    // The actions are null until the first SetFactory, so a Clear before any logon must pass over
    // them.
    for (QAction *action : {FRefresh, FCreateTable, FDropTable, FViewTableStruct, FViewTableData})
        if (action) action->setEnabled(enabled);
}

void TDBObjectView::Clear()
{
    // Without the flag, emptying the combo would run SchemaChanged and query the database once
    // more.
    FFillingSchemas = true;
    FSchemaCombo->clear();
    FFillingSchemas = false;
    FSchemaCombo->setEnabled(false);
    FTree->clear();
    EnablePopupItems(false);
}

QTreeWidgetItem *TDBObjectView::Root() const { return FTree->topLevelItemCount() ? FTree->topLevelItem(0) : nullptr; }

void TDBObjectView::FillBranch(const QString &caption, const QStringList &names, int image)
{
    QTreeWidgetItem *root = Root();
    if (!root) return;
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem *branch = root->child(i);
        if (branch->text(0) != caption) continue;
        // takeChildren only detaches the old items, so they are deleted here. Replacing them all
        // keeps a repeated refresh from adding names twice.
        qDeleteAll(branch->takeChildren());
        for (const QString &name : names) branch->addChild(NewItem(name, image));
        return;
    }
}

// Does nothing before the first SetFactory or after Clear, when the tree has no root. Both
// branches are rebuilt from the database, so items collapsed by the user are expanded again.
void TDBObjectView::Refresh()
{
    if (!FDictionary || !Root()) return;
    // After a server restart the connection is opened again before the names are read.
    if (FFactory && !FFactory->GetLogon()->CheckConnection()) return;
    TWaitCursor wait;
    const QString schema = GetSchema();
    FillBranch(TablesCaption, FDictionary->GetTableNames(schema), oiTable);
    FillBranch(ViewsCaption, FDictionary->GetViewNames(schema), oiView);
    FTree->expandAll();
    FTree->scrollToTop();
}

void TDBObjectView::SchemaChanged()
{
    // The root carries the database name after SetFactory and takes the schema's name from the
    // first switch on.
    if (QTreeWidgetItem *root = Root()) root->setText(0, FSchemaCombo->currentText());
    Refresh();
    FDictionary->SelectedSchema = FSchemaCombo->currentText();
}

// Runs on each change of the current item. A view, a branch or the root gives an empty table name,
// which disables dropping and viewing the structure.
void TDBObjectView::SelectionChanged()
{
    const bool tableSelected = !GetSelectedTable().isEmpty();
    if (FDropTable) FDropTable->setEnabled(tableSelected);
    if (FViewTableStruct) FViewTableStruct->setEnabled(tableSelected);
}

const QTreeWidgetItem *TDBObjectView::SelectedObjectItem() const
{
    const QTreeWidgetItem *item = FTree->currentItem();
    return item && Level(item) == 3 ? item : nullptr;
}

// The parent's caption tells a table from a view. With view "v1" selected, GetSelectedObject
// returns "v1" but this returns an empty string.
QString TDBObjectView::GetSelectedTable() const
{
    const QTreeWidgetItem *item = SelectedObjectItem();
    return item && item->parent()->text(0) == TablesCaption ? item->text(0) : QString();
}

QString TDBObjectView::GetSelectedObject() const
{
    const QTreeWidgetItem *item = SelectedObjectItem();
    return item ? item->text(0) : QString();
}

QString TDBObjectView::GetSchema() const { return FSchemaCombo->currentText(); }

void TDBObjectView::CreateTable()
{
    if (!FFactory || !CreateTableRunner) return;
    CreateTableRunner(*FFactory, FTree);
    // The runner returns no result, so the names are reread whether or not a table was made.
    Refresh();
}

void TDBObjectView::DropTable()
{
    // The name is copied before the question and the drop, since Refresh deletes the tree items.
    const QString table = GetSelectedTable();
    // The menu entry is disabled without a table, but this method is public and can be called
    // directly.
    if (table.isEmpty()) {
        TUserPrompts::ShowMessage(FTree, QStringLiteral("Please select a table."));
        return;
    }
    if (!TUserPrompts::Confirm(FTree, QStringLiteral("Drop table ") + table + QStringLiteral("?"))) return;
    FExecutor->Execute(FDictionary->GetDropTableSql(GetSchema(), table));
    Refresh();
}

void TDBObjectView::ViewTableStruct()
{
    const QString table = GetSelectedTable();
    if (table.isEmpty()) {
        TUserPrompts::ShowMessage(FTree, QStringLiteral("Please select a table."));
        return;
    }
    if (FFactory && TableStructViewer) TableStructViewer(*FFactory, GetSchema(), table, FTree);
}
