#pragma once
// Drives the database tree on the left of the main window: the schema selector above it, the
// database (or chosen schema) at the root with its "Tables" and "Views", and the tree's popup
// commands. It owns no control; the main window hands it its own.
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TDBDictionary;
class TDBObjectFactory;
class TUniSqlExecutor;

class TDBObjectView {
public:
    // What the main window does to show an object's rows ("View Table Data", double-click).
    using TViewDataCallback = std::function<void()>;
    // The table dialogs live in another unit; it installs them here. The first creates a new
    // table on the factory's database, the second shows the structure of (schema, table).
    static std::function<void(TDBObjectFactory &factory, QWidget *parent)> CreateTableRunner;
    static std::function<void(TDBObjectFactory &factory, const QString &schema, const QString &table,
                              QWidget *parent)>
        TableStructViewer;

    TDBObjectView(QTreeWidget *tree, QLabel *schemaLabel, QComboBox *schemaCombo, QMenu *popup,
                  TViewDataCallback viewData);
    ~TDBObjectView();

    void SetFactory(TDBObjectFactory *factory);
    void Clear();
    void Refresh();
    QString GetSelectedTable() const;
    QString GetSelectedObject() const;
    QString GetSchema() const;

    QAction *RefreshAction() const { return FRefresh; }
    QAction *CreateTableAction() const { return FCreateTable; }
    QAction *DropTableAction() const { return FDropTable; }
    QAction *ViewTableStructAction() const { return FViewTableStruct; }
    QAction *ViewTableDataAction() const { return FViewTableData; }

    // The popup commands.
    void CreateTable();
    void DropTable();
    void ViewTableStruct();

private:
    void CreatePopupItems();
    void EnablePopupItems(bool enabled);
    void FillSchemaCombo();
    void SchemaChanged();
    void SelectionChanged();
    void FillBranch(const QString &caption, const QStringList &names, int image);
    QTreeWidgetItem *Root() const;
    const QTreeWidgetItem *SelectedObjectItem() const;

    QTreeWidget *FTree;
    QLabel *FSchemaLabel;
    QComboBox *FSchemaCombo;
    QMenu *FPopup;
    TViewDataCallback FViewData;
    TDBObjectFactory *FFactory = nullptr;
    TDBDictionary *FDictionary = nullptr;
    std::unique_ptr<TUniSqlExecutor> FExecutor;
    bool FFillingSchemas = false;
    QAction *FRefresh = nullptr;
    QAction *FCreateTable = nullptr;
    QAction *FDropTable = nullptr;
    QAction *FViewTableStruct = nullptr;
    QAction *FViewTableData = nullptr;
};
