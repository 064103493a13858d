#pragma once
// "Create Table": designs a table (schema, name, columns, indexes), shows the SQL it will run and
// creates it through a table creator. In view mode it shows the structure of an existing table.
#include <QDialog>
#include <QStringList>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;
class QsciScintilla;
class TDBDictionary;
class TSqlMessageForm;
class TTableCreator;
class TTableInfo;

class TCreateTableDlg : public QDialog {
public:
    // Column positions of grdColumns and grdIndexes.
    enum TColumnsColumn { clmFieldName, clmDataType, clmDefaultValue, clmNotNull, clmPK, clmAutoInc };
    enum TIndexesColumn { clmIndexName, clmColumns, clmIndexType };

    explicit TCreateTableDlg(QWidget *parent = nullptr);
    ~TCreateTableDlg() override;

    void SetTableCreator(TTableCreator *creator);
    void SetDictionary(TDBDictionary *dictionary);
    // Selects the schema when the list has it; otherwise the selection stays.
    void SelectSchema(const QString &schema);
    void SetViewMode();
    bool ViewMode() const { return FViewMode; }
    void SetTableName(const QString &name);
    QString GetTableName() const;
    // The proposal: "field name=column type" entries (not owned).
    void SetFieldList(const QStringList *list) { FFieldList = list; }
    void LoadFieldList();
    void LoadTableInfo(const TTableInfo &info);
    bool Created() const { return FCreated; }
    const QStringList &ProposedTypes() const { return FProposedTypes; }
    TSqlMessageForm *SqlMessageForm() const { return FSqlMessageForm; }

    // The event handlers.
    void OKBtnClick();
    void CancelBtnClick();
    void pmiViewSQLClick();
    void pmiViewFormClick();
    void cbbFieldTypeModeChange();
    void grdColumnsAfterEdit(QTableWidgetItem *item);
    void btnInsertColumnClick();
    void btnDeleteColumnClick();
    void btnInsertIndexClick();
    void btnDeleteIndexClick();

    // The description the form stands for; the caller owns it.
    std::unique_ptr<TTableInfo> TableInfoFromForm() const;
    // The first failure as the user sees it (message shown, cell selected); true when all is fine.
    bool Validate();

    QLabel *lblSchema;
    QComboBox *cbbSchema;
    QLabel *lbl1;
    QLineEdit *edtTableName;
    QLabel *lblFieldTypeMode;
    QComboBox *cbbFieldTypeMode;
    QTabWidget *pcTable;
    QWidget *tsColumns;
    QWidget *tsIndexes;
    QTableWidget *grdColumns;
    QToolButton *btnInsertColumn;
    QToolButton *btnDeleteColumn;
    QTableWidget *grdIndexes;
    QToolButton *btnInsertIndex;
    QToolButton *btnDeleteIndex;
    QWidget *pnlDesign;
    QWidget *pnlSql;
    QsciScintilla *synSql;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QToolButton *btnChangeView;
    QMenu *pmChangeView;
    QAction *pmiViewSQL;
    QAction *pmiViewForm;

private:
    void FormCreate();
    void BuildControls();
    QWidget *BuildColumnsPage();
    QWidget *BuildIndexesPage();
    void ClearGrids();
    // Appends a column row; the name is normalised and made unique among the rows above.
    void AddLoadedColumn(const QString &name, const QString &type, const QString &defaultValue, bool notNull,
                         bool primaryKey, bool autoIncrement);
    void ShowPagesAfterLoad();
    void SetColumnRow(int row, const QString &name, const QString &type, const QString &defaultValue,
                      bool notNull, bool primaryKey, bool autoIncrement);
    void SetIndexRow(int row, const QString &name, const QString &columns, const QString &type);
    QString CellText(const QTableWidget *grid, int row, int column) const;
    bool IsChecked(int row, int column) const;
    void Refuse(const QString &message, QTableWidget *grid, int row, int column);
    bool ValidateColumns();
    bool ValidateIndexes();
    void InsertRow(QTableWidget *grid);
    void DeleteRow(QTableWidget *grid, const QString &message);
    void SetSqlText(const QString &sql);

    TSqlMessageForm *FSqlMessageForm = nullptr;
    TTableCreator *FTableCreator = nullptr;
    const QStringList *FFieldList = nullptr;
    QStringList FProposedTypes;
    bool FViewMode = false;
    bool FCreated = false;
    bool FLoading = false;
};
