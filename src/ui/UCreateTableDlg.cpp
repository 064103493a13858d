/*
 * Lets the user design a table in a column grid and an index grid, checks the design and has the
 * table creator turn it into SQL to preview or run. Rows come from a name=type list or an existing
 * table's description, and go out again as one TTableInfo lent to the creator only while it works.
 * The grids hold the design itself; FProposedTypes remembers the loaded types beside them, and
 * FLoading mutes the edit handler during a load. The creator must be set before rows are loaded,
 * validated or built into SQL.
 */
#include "ui/UCreateTableDlg.h"

#include "frame/UTableStruct.h"
#include "frame/base/UException.h"
#include "mysql/UDBDictionary.h"
#include "mysql/UDBObjectFactory.h"
#include "mysql/UTableCreator.h"
#include "mysql/UTableInfo.h"
#include "ui/USqlMessageForm.h"
#include "ui/UUserPrompts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>
#include <functional>

namespace {

const QString AutoDetect = QStringLiteral("Auto Detect");
const QString Unique = QStringLiteral("UNIQUE");
const QString NonUnique = QStringLiteral("NON_UNIQUE");
const QString RowText = QStringLiteral("Row: ");

using TNameCheck = QString (TTableCreator::*)(const QString &) const;

// Why a row's name cannot stand: it is empty, or the creator's check refuses it; empty when it can.
QString NameRefusal(const QString &name, const QString &emptyPrompt, const TTableCreator &creator, TNameCheck check,
                    const QString &rowNumber)
{
    // The creator's check is not asked about an empty name; the prompt alone gives, for the third
    // row, "Please input Field Name, Row: 3".
    if (name.isEmpty())
        return emptyPrompt + RowText + rowNumber;
    // The check is a pointer to a member function, so column names and index names share this
    // helper and differ only in the rule passed in.
    const QString message = (creator.*check)(name);
    return message.isEmpty() ? QString() : message + QStringLiteral(" ") + RowText + rowNumber;
}

// The refusal of a name some earlier row of grid holds already; empty when none does.
QString DuplicateRefusal(const QTableWidget *grid, int row, int nameColumn, const QString &name, const QString &what)
{
    // Only rows above are searched, so a clash is reported once, at its later row: the same name
    // in rows 0 and 2 is reported as row 1 and row 3. Case counts here, and name must arrive
    // trimmed because only the grid's text is trimmed.
    for (int earlier = 0; earlier < row; ++earlier) {
        const QTableWidgetItem *item = grid->item(earlier, nameColumn);
        if (item && item->text().trimmed() == name)
            return QStringLiteral("Duplicate %1 name \"").arg(what) + name + QStringLiteral("\" at row ")
                + QString::number(earlier + 1) + QStringLiteral(" and row ") + QString::number(row + 1);
    }
    return {};
}

// Runs work with info lent to creator and takes it back however work ends; answers the message of
// the Exception work raised, empty when it went through.
QString WithTableInfo(TTableCreator &creator, TTableInfo *info, const std::function<void()> &work)
{
    // The creator gets a bare pointer to an object the caller owns. It must be cleared on each way
    // out, or the creator would keep pointing at a description that is destroyed soon afterwards.
    creator.SetTableInfo(info);
    QString failure;
    try {
        work();
    } catch (const Exception &e) {
        failure = e.Message();
    } catch (...) {
        // Anything that is not an Exception still travels on to the caller, but only after the
        // pointer has been taken back.
        creator.SetTableInfo(nullptr);
        throw;
    }
    creator.SetTableInfo(nullptr);
    return failure;
}

// A cell edited through a drop-down: the data types (typing allowed) or the index kinds (a list).
class TComboDelegate : public QStyledItemDelegate {
public:
    // The items come as a function, not a list, because the delegate is built with the dialog,
    // before a creator is known. The function runs each time an editor opens and so sees the
    // creator of that moment.
    TComboDelegate(std::function<QStringList()> items, bool editable, QObject *parent)
        : QStyledItemDelegate(parent), FItems(std::move(items)), FEditable(editable)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        combo->setEditable(FEditable);
        combo->addItems(FItems());
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        const QString text = index.data().toString();
        // MatchFixedString without the case flag ignores case, so a cell holding int selects an
        // entry INT. With no match the index is -1, which clears the selection; an editable combo
        // then gets the cell's own text back, so a typed varchar(30) survives reopening the
        // editor.
        const int found = combo->findText(text, Qt::MatchFixedString);
        combo->setCurrentIndex(found);
        if (FEditable && found < 0) combo->setEditText(text);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The text is stored, not the index, so typed values and listed ones end up in the cell
        // the same way. Writing through the model also raises the grid's itemChanged signal.
        model->setData(index, static_cast<QComboBox *>(editor)->currentText());
    }

private:
    std::function<QStringList()> FItems;
    bool FEditable;
};

// Leaving out the editable flag makes the cell a pure check box: it can be ticked, but no text can
// be typed beside it.
QTableWidgetItem *CheckItem(bool checked)
{
    auto *item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

QToolButton *SpeedButton(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(hint);
    return button;
}

// The grid starts with no rows and takes its column count from the captions, so the order of the
// captions has to agree with the clm column numbers used to address the cells.
QTableWidget *Grid(QWidget *parent, const char *name, const QStringList &captions)
{
    auto *grid = new QTableWidget(0, captions.size(), parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHorizontalHeaderLabels(captions);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

}  // namespace

TCreateTableDlg::TCreateTableDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CreateTableDlg"));
    setWindowTitle(QStringLiteral("Create Table"));
    resize(720, 480);
    BuildControls();
    FormCreate();
}

TCreateTableDlg::~TCreateTableDlg() = default;

void TCreateTableDlg::FormCreate()
{
    // The form is a child of the dialog, which deletes it; the one instance is reused for the
    // result of each OK.
    FSqlMessageForm = new TSqlMessageForm(this);
}

void TCreateTableDlg::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    lblSchema = new QLabel(QStringLiteral("Schema"), this);
    lblSchema->setObjectName(QStringLiteral("lblSchema"));
    cbbSchema = new QComboBox(this);
    cbbSchema->setObjectName(QStringLiteral("cbbSchema"));
    lbl1 = new QLabel(QStringLiteral("Table Name"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    edtTableName = new QLineEdit(this);
    edtTableName->setObjectName(QStringLiteral("edtTableName"));
    lblFieldTypeMode = new QLabel(QStringLiteral("Field Type "), this);
    lblFieldTypeMode->setObjectName(QStringLiteral("lblFieldTypeMode"));
    cbbFieldTypeMode = new QComboBox(this);
    cbbFieldTypeMode->setObjectName(QStringLiteral("cbbFieldTypeMode"));
    // The activated signal comes only from a choice made by the user. Filling the list or setting
    // its index from code does not raise it, so a load cannot overwrite the column types through
    // this handler.
    connect(cbbFieldTypeMode, &QComboBox::activated, this, [this] { cbbFieldTypeModeChange(); });
    // The casts give the list one element type. Only the table name gets a stretch factor, so it
    // takes the spare width of the row.
    for (QWidget *control : {static_cast<QWidget *>(lblSchema), static_cast<QWidget *>(cbbSchema),
                             static_cast<QWidget *>(lbl1), static_cast<QWidget *>(edtTableName),
                             static_cast<QWidget *>(lblFieldTypeMode), static_cast<QWidget *>(cbbFieldTypeMode)})
        header->addWidget(control, control == edtTableName ? 1 : 0);

    pnlDesign = new QWidget(this);
    pnlDesign->setObjectName(QStringLiteral("pnlDesign"));
    auto *design = new QVBoxLayout(pnlDesign);
    design->setContentsMargins(0, 0, 0, 0);
    design->addLayout(header);
    pcTable = new QTabWidget(pnlDesign);
    pcTable->setObjectName(QStringLiteral("pcTable"));
    // Both builders parent their page to pcTable, so the tab widget has to exist before they are
    // called.
    tsColumns = BuildColumnsPage();
    tsIndexes = BuildIndexesPage();
    pcTable->addTab(tsColumns, QStringLiteral("Columns"));
    pcTable->addTab(tsIndexes, QStringLiteral("Indexes"));
    design->addWidget(pcTable, 1);

    pnlSql = new QWidget(this);
    pnlSql->setObjectName(QStringLiteral("pnlSql"));
    auto *sqlLayout = new QVBoxLayout(pnlSql);
    sqlLayout->setContentsMargins(0, 0, 0, 0);
    synSql = new QsciScintilla(pnlSql);
    synSql->setObjectName(QStringLiteral("synSql"));
    synSql->setLexer(new QsciLexerSQL(synSql));
    synSql->setReadOnly(true);
    sqlLayout->addWidget(synSql);
    // The dialog starts in the design view, in step with the "View Form" caption given to the
    // button below.
    pnlSql->hide();

    auto *buttons = new QHBoxLayout;
    btnChangeView = new QToolButton(this);
    btnChangeView->setObjectName(QStringLiteral("btnChangeView"));
    btnChangeView->setText(QStringLiteral("View Form"));
    // This mode separates the arrow, which opens the menu, from the face, which raises clicked;
    // that is what lets the face act as a toggle.
    btnChangeView->setPopupMode(QToolButton::MenuButtonPopup);
    pmChangeView = new QMenu(btnChangeView);
    pmChangeView->setObjectName(QStringLiteral("pmChangeView"));
    pmiViewSQL = pmChangeView->addAction(QStringLiteral("View SQL"));
    pmiViewSQL->setObjectName(QStringLiteral("pmiViewSQL"));
    pmiViewForm = pmChangeView->addAction(QStringLiteral("View Form"));
    pmiViewForm->setObjectName(QStringLiteral("pmiViewForm"));
    btnChangeView->setMenu(pmChangeView);
    connect(pmiViewSQL, &QAction::triggered, this, [this] { pmiViewSQLClick(); });
    connect(pmiViewForm, &QAction::triggered, this, [this] { pmiViewFormClick(); });
    // The button's own face toggles between the two views.
    connect(btnChangeView, &QToolButton::clicked, this, [this] {
        if (pnlDesign->isVisible()) pmiViewSQLClick();
        else pmiViewFormClick();
    });
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    buttons->addWidget(btnChangeView);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    layout->addWidget(pnlDesign, 1);
    layout->addWidget(pnlSql, 1);
    layout->addLayout(buttons);
}

QWidget *TCreateTableDlg::BuildColumnsPage()
{
    auto *page = new QWidget(pcTable);
    page->setObjectName(QStringLiteral("tsColumns"));
    auto *layout = new QHBoxLayout(page);
    grdColumns = Grid(page, "grdColumns",
                      {QStringLiteral("Field Name"), QStringLiteral("Data Type"), QStringLiteral("Default "),
                       QStringLiteral("Not Null"), QStringLiteral("Primary Key"), QStringLiteral("Auto Increament")});
    // The view does not take ownership of a delegate, so the grid is passed as its parent to have
    // it deleted in time. Until a creator is set the drop-down is simply empty.
    grdColumns->setItemDelegateForColumn(
        clmDataType, new TComboDelegate([this] { return FTableCreator ? FTableCreator->FieldTypes() : QStringList(); },
                                        true, grdColumns));
    connect(grdColumns, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) { grdColumnsAfterEdit(item); });
    auto *side = new QVBoxLayout;
    btnInsertColumn = SpeedButton(page, "btnInsertColumn", QStringLiteral("+"), QStringLiteral("Insert Column"));
    btnDeleteColumn = SpeedButton(page, "btnDeleteColumn", QStringLiteral("-"), QStringLiteral("Delete Column"));
    connect(btnInsertColumn, &QToolButton::clicked, this, [this] { btnInsertColumnClick(); });
    connect(btnDeleteColumn, &QToolButton::clicked, this, [this] { btnDeleteColumnClick(); });
    side->addWidget(btnInsertColumn);
    side->addWidget(btnDeleteColumn);
    side->addStretch();
    layout->addWidget(grdColumns, 1);
    layout->addLayout(side);
    return page;
}

QWidget *TCreateTableDlg::BuildIndexesPage()
{
    auto *page = new QWidget(pcTable);
    page->setObjectName(QStringLiteral("tsIndexes"));
    auto *layout = new QHBoxLayout(page);
    grdIndexes = Grid(page, "grdIndexes",
                      {QStringLiteral("Index Name"), QStringLiteral("Columns"), QStringLiteral("Index Type")});
    // This list is fixed and cannot be typed into, so an edit can only leave one of the two kinds
    // or an empty cell.
    grdIndexes->setItemDelegateForColumn(
        clmIndexType, new TComboDelegate([] { return QStringList{Unique, NonUnique}; }, false, grdIndexes));
    connect(grdIndexes, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) { grdColumnsAfterEdit(item); });
    auto *side = new QVBoxLayout;
    btnInsertIndex = SpeedButton(page, "btnInsertIndex", QStringLiteral("+"), QStringLiteral("Insert Column"));
    btnDeleteIndex = SpeedButton(page, "btnDeleteIndex", QStringLiteral("-"), QStringLiteral("Delete Column"));
    connect(btnInsertIndex, &QToolButton::clicked, this, [this] { btnInsertIndexClick(); });
    connect(btnDeleteIndex, &QToolButton::clicked, this, [this] { btnDeleteIndexClick(); });
    side->addWidget(btnInsertIndex);
    side->addWidget(btnDeleteIndex);
    side->addStretch();
    layout->addWidget(grdIndexes, 1);
    layout->addLayout(side);
    return page;
}

// ---- setup ----

void TCreateTableDlg::SetTableCreator(TTableCreator *creator)
{
    FTableCreator = creator;
    // Hiding a column does not empty it. Flags and defaults loaded into hidden cells are still
    // read by TableInfoFromForm and reach the creator.
    grdColumns->setColumnHidden(clmAutoInc, !creator->AllowAutoIncrement());
    grdColumns->setColumnHidden(clmDefaultValue, !creator->AllowDefaultValue());
    grdColumns->setColumnHidden(clmNotNull, !creator->AllowNotNull());
    pcTable->setTabVisible(pcTable->indexOf(tsIndexes), creator->AllowIndexes());
    // Clearing first keeps the modes of an earlier creator out of the list. Auto Detect is added
    // to an empty combo and so becomes the current entry.
    cbbFieldTypeMode->clear();
    cbbFieldTypeMode->addItem(AutoDetect);
    cbbFieldTypeMode->addItems(creator->FieldTypeModes());
}

void TCreateTableDlg::SetDictionary(TDBDictionary *dictionary)
{
    const bool usesSchema = dictionary->UsesSchema();
    lblSchema->setVisible(usesSchema);
    cbbSchema->setVisible(usesSchema);
    // Without schemas the combo is left as it was, and TableInfoFromForm still copies its current
    // text into the description.
    if (!usesSchema) return;
    cbbSchema->clear();
    cbbSchema->addItems(dictionary->GetSchemaNames());
    // A schema selected in the dictionary goes before the connection's current one, which is asked
    // for only when nothing is selected.
    const QString schema =
        dictionary->SelectedSchema.isEmpty() ? dictionary->GetCurrentSchema() : dictionary->SelectedSchema;
    // The fixed-string match alone would ignore case; the added flag keeps Sales and SALES apart.
    // A name not in the list gives -1 and leaves no schema selected.
    cbbSchema->setCurrentIndex(cbbSchema->findText(schema, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

void TCreateTableDlg::SelectSchema(const QString &schema)
{
    const int index = cbbSchema->findText(schema, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // An unknown schema is ignored here, so the choice made by SetDictionary stands instead of
    // being cleared.
    if (index >= 0) cbbSchema->setCurrentIndex(index);
}

// Besides hiding the row buttons, this makes OK close the dialog at once, with no validation and
// no statement run.
void TCreateTableDlg::SetViewMode()
{
    FViewMode = true;
    for (QToolButton *button : {btnInsertColumn, btnDeleteColumn, btnInsertIndex, btnDeleteIndex}) button->hide();
}

void TCreateTableDlg::SetTableName(const QString &name)
{
    // The name is normalized only when a creator is already set, so SetTableCreator has to come
    // first for its rules to apply.
    edtTableName->setText(FTableCreator ? FTableCreator->NormalizeTableName(name) : name);
}

QString TCreateTableDlg::GetTableName() const { return edtTableName->text(); }

// ---- loading ----

void TCreateTableDlg::ClearGrids()
{
    grdColumns->setRowCount(0);
    grdIndexes->setRowCount(0);
}

// Appends one loaded column, settling its final name first. Normalizing comes before the
// uniqueness test because two different source names can turn into the same one. The test ignores
// case, so ID and id count as a clash, and it is repeated until the shortened or numbered
// candidate is free.
void TCreateTableDlg::AddLoadedColumn(const QString &name, const QString &type, const QString &defaultValue,
                                      bool notNull, bool primaryKey, bool autoIncrement)
{
    QString unique = FTableCreator->NormalizeFieldName(name);
    const auto taken = [this](const QString &candidate) {
        for (int row = 0; row < grdColumns->rowCount(); ++row)
            if (CellText(grdColumns, row, clmFieldName).compare(candidate, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    while (taken(unique)) unique = MakeUniqueName(unique, FTableCreator->GetMaxFieldNameLength(), 4);
    const QString columnType = type.isEmpty() ? FTableCreator->DefaultType() : type;
    // The type is remembered under the final name, the one the grid shows, because
    // cbbFieldTypeModeChange looks it up by the text of the name cell.
    SetValueOfName(FProposedTypes, unique, columnType);
    const int row = grdColumns->rowCount();
    grdColumns->insertRow(row);
    SetColumnRow(row, unique, columnType, defaultValue, notNull, primaryKey, autoIncrement);
}

void TCreateTableDlg::ShowPagesAfterLoad()
{
    // Loaded rows carry their own types, which is what Auto Detect stands for. Setting the index
    // from code does not raise activated, so the rows are not rewritten.
    cbbFieldTypeMode->setCurrentIndex(cbbFieldTypeMode->findText(AutoDetect));
    pcTable->setCurrentWidget(tsIndexes);
    pcTable->setCurrentWidget(tsColumns);
}

// Rebuilds the column grid from the list behind FFieldList, read anew on each call. The grids are
// cleared before the empty check, so an empty list leaves no rows of an earlier table.
void TCreateTableDlg::LoadFieldList()
{
    ClearGrids();
    if (!FFieldList || FFieldList->isEmpty()) return;
    FLoading = true;
    FProposedTypes.clear();
    for (const QString &entry : *FFieldList) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        // The split is at the first equals sign, so price=decimal(10,2) gives the name price and
        // the type decimal(10,2), and any later sign stays in the type. An entry without one is
        // all name, and its empty type becomes the creator's default.
        const QString name = equals < 0 ? entry : entry.left(equals);
        const QString type = equals < 0 ? QString() : entry.mid(equals + 1);
        AddLoadedColumn(name, type, QString(), false, false, false);
    }
    FLoading = false;
    ShowPagesAfterLoad();
}

// Fills the form from an existing table. A description without columns ends the load early, with
// the indexes left out as well.
void TCreateTableDlg::LoadTableInfo(const TTableInfo &info)
{
    cbbSchema->setCurrentIndex(cbbSchema->findText(info.Schema, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    SetTableName(info.TableName);
    ClearGrids();
    if (info.Columns.isEmpty()) return;
    FLoading = true;
    FProposedTypes.clear();
    // The attributes are looked up under the description's own column name, not under the name
    // AddLoadedColumn may change it to for the grid.
    for (const QString &column : info.Columns)
        AddLoadedColumn(column, ValueOfName(info.ColumnTypes, column), ValueOfName(info.Defaults, column),
                        TableInfoFlag(ValueOfName(info.NotNulls, column)),
                        TableInfoFlag(ValueOfName(info.PrimaryKeys, column)),
                        TableInfoFlag(ValueOfName(info.AutoIncrements, column)));
    for (const QString &entry : info.IndexColumns) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? entry : entry.left(equals);
        const QString columns = equals < 0 ? QString() : entry.mid(equals + 1);
        const QString kind = ValueOfName(info.IndexTypes, name);
        const int row = grdIndexes->rowCount();
        grdIndexes->insertRow(row);
        // A kind other than UNIQUE or NON_UNIQUE is shown as an empty cell, which
        // TableInfoFromForm later turns into NON_UNIQUE.
        SetIndexRow(row, name, FTableCreator->NormalizeName(columns), kind == Unique || kind == NonUnique ? kind : QString());
    }
    FLoading = false;
    ShowPagesAfterLoad();
}

// Each setItem raises itemChanged. Not Null is placed before the key boxes, so in a freshly
// inserted row an unticked Not Null finds no boxes to clear and cannot undo the ticks set after
// it.
void TCreateTableDlg::SetColumnRow(int row, const QString &name, const QString &type, const QString &defaultValue,
                                   bool notNull, bool primaryKey, bool autoIncrement)
{
    grdColumns->setItem(row, clmFieldName, new QTableWidgetItem(name));
    grdColumns->setItem(row, clmDataType, new QTableWidgetItem(type));
    grdColumns->setItem(row, clmDefaultValue, new QTableWidgetItem(defaultValue));
    grdColumns->setItem(row, clmNotNull, CheckItem(notNull));
    grdColumns->setItem(row, clmPK, CheckItem(primaryKey));
    grdColumns->setItem(row, clmAutoInc, CheckItem(autoIncrement));
}

void TCreateTableDlg::SetIndexRow(int row, const QString &name, const QString &columns, const QString &type)
{
    grdIndexes->setItem(row, clmIndexName, new QTableWidgetItem(name));
    grdIndexes->setItem(row, clmColumns, new QTableWidgetItem(columns));
    grdIndexes->setItem(row, clmIndexType, new QTableWidgetItem(type));
}

// A cell that was never given an item reads as empty text, so callers need no null check of their
// own.
QString TCreateTableDlg::CellText(const QTableWidget *grid, int row, int column) const
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

bool TCreateTableDlg::IsChecked(int row, int column) const
{
    const QTableWidgetItem *item = grdColumns->item(row, column);
    return item && item->checkState() == Qt::Checked;
}

// ---- editing ----

void TCreateTableDlg::cbbFieldTypeModeChange()
{
    const QString mode = cbbFieldTypeMode->currentText();
    for (int row = 0; row < grdColumns->rowCount(); ++row) {
        // Each row is rewritten, types edited by hand included. Auto Detect looks up the name the
        // cell shows now, while the remembered types are keyed by the name at load time, so a
        // renamed column no longer leads to its own entry.
        const QString type =
            mode == AutoDetect ? ValueOfName(FProposedTypes, CellText(grdColumns, row, clmFieldName)) : mode;
        grdColumns->setItem(row, clmDataType, new QTableWidgetItem(type));
    }
}

// Serves both grids and reacts to one event only, the unticking of Not Null in the column grid.
// Unticking the other two boxes raises itemChanged again, but their column numbers fail the first
// test, so the handler does not loop.
void TCreateTableDlg::grdColumnsAfterEdit(QTableWidgetItem *item)
{
    if (FLoading || item->tableWidget() != grdColumns || item->column() != clmNotNull) return;
    if (item->checkState() == Qt::Checked) return;
    // A key column cannot hold NULL: giving up NOT NULL gives up the key and its counter.
    for (int column : {int(clmPK), int(clmAutoInc)})
        if (QTableWidgetItem *box = grdColumns->item(item->row(), column)) box->setCheckState(Qt::Unchecked);
}

// Inserts below the current row and makes the new row current, so repeated clicks add rows
// downwards. With three rows and row 1 current the new one lands at 2; with no current row or an
// empty grid it lands at 0.
void TCreateTableDlg::InsertRow(QTableWidget *grid)
{
    const int count = grid->rowCount();
    int selected = grid->currentRow();
    if (selected >= count) selected = count - 1;
    const int row = count == 0 ? 0 : selected < 0 ? 0 : selected + 1;
    grid->insertRow(row);
    // The new row starts with an empty name and type, not with the default type, so Validate
    // refuses it until both are filled in.
    if (grid == grdColumns) SetColumnRow(row, QString(), QString(), QString(), false, false, false);
    else SetIndexRow(row, QString(), QString(), QString());
    grid->setCurrentCell(row, 0);
}

// An empty grid is passed over in silence. The message appears only when there are rows but none
// is current.
void TCreateTableDlg::DeleteRow(QTableWidget *grid, const QString &message)
{
    const int count = grid->rowCount();
    if (count == 0) return;
    int selected = grid->currentRow();
    if (selected >= count) selected = count - 1;
    if (selected < 0) {
        TUserPrompts::ShowMessage(this, message);
        return;
    }
    grid->removeRow(selected);
}

void TCreateTableDlg::btnInsertColumnClick() { InsertRow(grdColumns); }
void TCreateTableDlg::btnDeleteColumnClick()
{
    DeleteRow(grdColumns, QStringLiteral("Please select the COLUMN you want to delete."));
}
void TCreateTableDlg::btnInsertIndexClick() { InsertRow(grdIndexes); }
void TCreateTableDlg::btnDeleteIndexClick()
{
    DeleteRow(grdIndexes, QStringLiteral("Please select the INDEX you want to delete."));
}

// ---- validation ----

void TCreateTableDlg::Refuse(const QString &message, QTableWidget *grid, int row, int column)
{
    // A null grid stands for the table name field, and a row of -1 for a grid with no particular
    // cell. The page is switched before the focus is set, because a cell on a hidden page cannot
    // take it, and the message comes last, with the place to correct already selected.
    if (grid) {
        pcTable->setCurrentWidget(grid == grdColumns ? tsColumns : tsIndexes);
        if (row >= 0) grid->setCurrentCell(row, column);
        grid->setFocus();
    } else {
        edtTableName->setFocus();
    }
    TUserPrompts::ShowMessage(this, message);
}

// Checks run from the table name through the columns to the indexes and stop at the first refusal,
// so the user gets one message at a time. The short-circuit in the last line keeps the index
// checks from running after a column was refused.
bool TCreateTableDlg::Validate()
{
    const QString tableName = edtTableName->text().trimmed();
    if (tableName.isEmpty()) {
        Refuse(QStringLiteral("Please input Table Name"), nullptr, -1, 0);
        return false;
    }
    const QString tableMessage = FTableCreator->CheckTableName(tableName);
    if (!tableMessage.isEmpty()) {
        Refuse(tableMessage, nullptr, -1, 0);
        return false;
    }
    if (grdColumns->rowCount() == 0) {
        Refuse(QStringLiteral("No Field, Please add"), grdColumns, -1, 0);
        return false;
    }
    return ValidateColumns() && ValidateIndexes();
}

bool TCreateTableDlg::ValidateColumns()
{
    for (int row = 0; row < grdColumns->rowCount(); ++row) {
        // Messages count rows from 1, while Refuse takes the grid's own numbering from 0.
        const QString n = QString::number(row + 1);
        const QString name = CellText(grdColumns, row, clmFieldName).trimmed();
        const QString nameRefusal = NameRefusal(name, QStringLiteral("Please input Field Name, "), *FTableCreator,
                                                &TTableCreator::CheckFieldName, n);
        if (!nameRefusal.isEmpty()) {
            Refuse(nameRefusal, grdColumns, row, clmFieldName);
            return false;
        }
        const QString type = CellText(grdColumns, row, clmDataType).trimmed();
        if (type.isEmpty()) {
            Refuse(QStringLiteral("Please select Data Type, ") + RowText + n, grdColumns, row, clmDataType);
            return false;
        }
        // Only a row with its key box ticked is held against the types that cannot form a key, and
        // case is ignored, so blob is caught by BLOB.
        if (IsChecked(row, clmPK) && FTableCreator->NonKeyTypes().contains(type, Qt::CaseInsensitive)) {
            Refuse(QStringLiteral("can not set primary key to data type ") + type, grdColumns, row, clmPK);
            return false;
        }
        const QString duplicate = DuplicateRefusal(grdColumns, row, clmFieldName, name, QStringLiteral("column"));
        if (!duplicate.isEmpty()) {
            Refuse(duplicate, grdColumns, row, clmFieldName);
            return false;
        }
    }
    return true;
}

// Follows the same pattern as the columns, with the index name rule. The column list is only
// required to be non-empty, and an empty kind passes because it has a default later.
bool TCreateTableDlg::ValidateIndexes()
{
    for (int row = 0; row < grdIndexes->rowCount(); ++row) {
        const QString n = QString::number(row + 1);
        const QString name = CellText(grdIndexes, row, clmIndexName).trimmed();
        const QString nameRefusal = NameRefusal(name, QStringLiteral("Please input Index Name, "), *FTableCreator,
                                                &TTableCreator::CheckIndexName, n);
        if (!nameRefusal.isEmpty()) {
            Refuse(nameRefusal, grdIndexes, row, clmIndexName);
            return false;
        }
        if (CellText(grdIndexes, row, clmColumns).trimmed().isEmpty()) {
            Refuse(QStringLiteral("Please input Columns, ") + RowText + n, grdIndexes, row, clmColumns);
            return false;
        }
        const QString duplicate = DuplicateRefusal(grdIndexes, row, clmIndexName, name, QStringLiteral("index"));
        if (!duplicate.isEmpty()) {
            Refuse(duplicate, grdIndexes, row, clmIndexName);
            return false;
        }
    }
    return true;
}

// ---- the description, the SQL and the outcome ----

std::unique_ptr<TTableInfo> TCreateTableDlg::TableInfoFromForm() const
{
    // Apart from Columns, the lists hold name=value entries: a column id of type int adds id to
    // Columns and id=int to ColumnTypes. Lookups go by name, which is why Validate refuses
    // duplicates before a table is created. Names are trimmed here just as they were for the
    // checks.
    auto info = std::make_unique<TTableInfo>();
    info->Schema = cbbSchema->currentText();
    info->TableName = edtTableName->text().trimmed();
    for (int row = 0; row < grdColumns->rowCount(); ++row) {
        const QString name = CellText(grdColumns, row, clmFieldName).trimmed();
        const QString prefix = name + QLatin1Char('=');
        info->Columns << name;
        info->ColumnTypes << prefix + CellText(grdColumns, row, clmDataType).trimmed();
        info->NotNulls << prefix + TTableInfo::FlagText(IsChecked(row, clmNotNull));
        info->PrimaryKeys << prefix + TTableInfo::FlagText(IsChecked(row, clmPK));
        info->AutoIncrements << prefix + TTableInfo::FlagText(IsChecked(row, clmAutoInc));
        info->Defaults << prefix + CellText(grdColumns, row, clmDefaultValue).trimmed();
    }
    for (int row = 0; row < grdIndexes->rowCount(); ++row) {
        const QString name = CellText(grdIndexes, row, clmIndexName).trimmed();
        info->IndexColumns << name + QLatin1Char('=') + CellText(grdIndexes, row, clmColumns).trimmed();
        // Anything but an exact UNIQUE counts as NON_UNIQUE, so an index whose kind was left empty
        // still gets one.
        info->IndexTypes << name + QLatin1Char('=')
                                + (CellText(grdIndexes, row, clmIndexType) == Unique ? Unique : NonUnique);
    }
    return info;
}

// Read-only is lifted just for the change of text and put back at once, so the preview cannot be
// typed into.
void TCreateTableDlg::SetSqlText(const QString &sql)
{
    synSql->setReadOnly(false);
    synSql->setText(sql);
    synSql->setReadOnly(true);
}

// Builds the statement for the design as it stands, without running it. Validate is not called
// first, so a half-filled form can be previewed too.
void TCreateTableDlg::pmiViewSQLClick()
{
    btnChangeView->setText(QStringLiteral("View SQL"));
    pnlDesign->hide();
    pnlSql->show();
    const std::unique_ptr<TTableInfo> info = TableInfoFromForm();
    const QString failure = WithTableInfo(*FTableCreator, info.get(), [this] { FTableCreator->BuildSql(); });
    // A default value that its column's type cannot take: back to the design to mend it.
    if (!failure.isEmpty()) {
        // The preview is emptied so that no earlier statement is left in it, and the form is
        // brought back before the message appears.
        SetSqlText(QString());
        pmiViewFormClick();
        TUserPrompts::ShowMessage(this, failure);
        return;
    }
    // The creator keeps the text it built, so it can be read after the description has been taken
    // back.
    SetSqlText(FTableCreator->GetSqlText());
}

void TCreateTableDlg::pmiViewFormClick()
{
    btnChangeView->setText(QStringLiteral("View Form"));
    pnlDesign->show();
    pnlSql->hide();
}

void TCreateTableDlg::OKBtnClick()
{
    if (FViewMode) {
        accept();
        return;
    }
    // Reset before each attempt, so a refused or failed one cannot report the success of an
    // earlier run.
    FCreated = false;
    if (!Validate()) return;
    const std::unique_ptr<TTableInfo> info = TableInfoFromForm();
    // These two flags record how far the work got before an exception could end it. If building
    // fails both stay false and no statement is shown; if running fails, built is already true and
    // the refused statement can be shown. RunSql may also answer false without raising anything,
    // which gives the plain failure text.
    bool built = false;
    bool created = false;
    const QString failure = WithTableInfo(*FTableCreator, info.get(), [&] {
        FTableCreator->BuildSql();
        built = true;
        created = FTableCreator->RunSql();
    });
    // The server's refusal goes to the user beside the statement it refused; the design stays open
    // for a correction.
    if (!failure.isEmpty())
        FSqlMessageForm->SetMessage(QStringLiteral("Table create failed.\r\n") + failure, true);
    else
        FSqlMessageForm->SetMessage(created ? QStringLiteral("Table created.") : QStringLiteral("Table create failed."),
                                    false);
    FSqlMessageForm->SetSql(built ? FTableCreator->GetSqlText() : QString());
    TUserPrompts::ExecDialog(*FSqlMessageForm);
    // On failure the dialog stays open with its grids untouched, so the user can correct the
    // design and press OK again.
    if (!created) return;
    FCreated = true;
    accept();
}

void TCreateTableDlg::CancelBtnClick()
{
    FCreated = false;
    reject();
}
