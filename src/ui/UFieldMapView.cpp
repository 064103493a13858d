/*
 * Keeps the field map in the cells of a table widget: check items, texts and combo boxes are the
 * only store of the rows, and the getters read them back on demand. SetRowCount creates a row's
 * cells through the virtual InitRow, where the table view adds its field combo, so it has to run
 * before a setter touches the row. The format names and destination fields are also held as lists,
 * so that rows added later get the same choices.
 */
#include "ui/UFieldMapView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

void TFieldMapUIPackage::Install(QWidget *form)
{
    // May be null on a form without the check box; the view then treats mapping as switched on.
    cbMapColumns = FindOptional<QCheckBox>(form, QStringLiteral("cbMapColumns"));
    grdFields = FindRequired<QTableWidget>(form, QStringLiteral("grdFields"));
    btnSelectAll = FindRequired<QPushButton>(form, QStringLiteral("btnSelectAll"));
    btnSelectNone = FindRequired<QPushButton>(form, QStringLiteral("btnSelectNone"));
}

TFieldMapView::TFieldMapView(const TFieldMapUIPackage &package)
    : FGrid(package.grdFields), FMapColumns(package.cbMapColumns)
{
    SetEventHandler(package.btnSelectAll, QStringLiteral("OnClick"), [this](QObject *sender) {
        SetAllIncluded(true);
        DoChange(sender);
    });
    SetEventHandler(package.btnSelectNone, QStringLiteral("OnClick"), [this](QObject *sender) {
        SetAllIncluded(false);
        DoChange(sender);
    });
    if (FMapColumns) {
        // The package is captured by copy, since the handler is called long after the
        // constructor's argument may be gone. The direct call below gives the controls their first
        // visibility.
        const auto showMap = [this, package](QObject *) {
            for (QWidget *control : {static_cast<QWidget *>(FGrid), static_cast<QWidget *>(package.btnSelectAll),
                                     static_cast<QWidget *>(package.btnSelectNone)})
                control->setVisible(FMapColumns->isChecked());
        };
        SetEventHandler(FMapColumns, QStringLiteral("OnClick"), showMap);
        showMap(nullptr);
    }
}

QComboBox *TFieldMapView::FormatCombo(int row) const
{
    return qobject_cast<QComboBox *>(FGrid->cellWidget(row, clmDataFormat));
}

void TFieldMapView::InitRow(int row)
{
    auto *include = new QTableWidgetItem();
    include->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    include->setCheckState(Qt::Unchecked);
    FGrid->setItem(row, clmInclude, include);
    auto *source = new QTableWidgetItem();
    source->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    FGrid->setItem(row, clmFileData, source);
    auto *format = new QComboBox();
    format->setEditable(true);
    format->addItems(FFormatNames);
    // A combo box selects its first entry when items are added to an empty list, so the selection
    // and the text are cleared to start the row without a format.
    format->setCurrentIndex(-1);
    format->setEditText(QString());
    FGrid->setCellWidget(row, clmDataFormat, format);
    FGrid->setItem(row, clmNullIf, new QTableWidgetItem());
}

bool TFieldMapView::GetIncluded(int row) const
{
    const QTableWidgetItem *item = FGrid->item(row, clmInclude);
    return item && item->checkState() == Qt::Checked;
}

void TFieldMapView::SetIncluded(int row, bool included)
{
    FGrid->item(row, clmInclude)->setCheckState(included ? Qt::Checked : Qt::Unchecked);
}

QString TFieldMapView::GetSourceField(int row) const
{
    const QTableWidgetItem *item = FGrid->item(row, clmFileData);
    return item ? item->text() : QString();
}

void TFieldMapView::SetSourceField(int row, const QString &name)
{
    FGrid->item(row, clmFileData)->setText(name);
}

QString TFieldMapView::GetFormat(int row) const
{
    const QComboBox *combo = FormatCombo(row);
    return combo ? combo->currentText() : QString();
}

void TFieldMapView::SetFormat(int row, const QString &format)
{
    if (QComboBox *combo = FormatCombo(row)) {
        // The index is -1 for a format that is not in the list. The text is set afterwards because
        // changing the index changes it too; this way a custom format still shows.
        combo->setCurrentIndex(combo->findText(format, Qt::MatchExactly | Qt::MatchCaseSensitive));
        combo->setEditText(format);
    }
}

QString TFieldMapView::GetNullText(int row) const
{
    const QTableWidgetItem *item = FGrid->item(row, clmNullIf);
    return item ? item->text() : QString();
}

void TFieldMapView::SetNullText(int row, const QString &text)
{
    FGrid->item(row, clmNullIf)->setText(text);
}

int TFieldMapView::RowCount() const
{
    return FGrid->rowCount();
}

void TFieldMapView::SetRowCount(int count)
{
    const int old = FGrid->rowCount();
    FGrid->setRowCount(count);
    // Only added rows get new cells: going from 3 to 5 sets up rows 3 and 4, and the first three
    // keep their contents. When the count shrinks, the loop does not run.
    for (int row = old; row < count; ++row)
        InitRow(row);
}

int TFieldMapView::SelectedRow() const
{
    return FGrid->currentRow();
}

void TFieldMapView::SelectRow(int row)
{
    FGrid->setCurrentCell(row, clmInclude);
    FGrid->selectRow(row);
    FGrid->scrollToItem(FGrid->item(row, clmInclude));
}

void TFieldMapView::SetAllIncluded(bool included)
{
    for (int row = 0; row < RowCount(); ++row)
        SetIncluded(row, included);
}

void TFieldMapView::ClearDestField(int row)
{
    SetDestField(row, QString());
    SetFormat(row, QString());
    SetNullText(row, QString());
}

// The null text becomes NULL even if the name is not found and the field stays empty.
void TFieldMapView::SetDestFieldWithNull(int row, const QString &name)
{
    SetDestField(row, name);
    SetNullText(row, QStringLiteral("NULL"));
}

bool TFieldMapView::GetMapColumns() const
{
    return !FMapColumns || FMapColumns->isChecked();
}

void TFieldMapView::SetMapColumns(bool mapColumns)
{
    if (FMapColumns)
        FMapColumns->setChecked(mapColumns);
}

QList<int> TFieldMapView::GetIncludedRows() const
{
    QList<int> rows;
    for (int row = 0; row < RowCount(); ++row)
        if (GetIncluded(row))
            rows << row;
    return rows;
}

// A snapshot of all rows, ticked or not; the controller compares two of them to see whether the
// user changed the grid.
QList<TFieldMapView::TRowState> TFieldMapView::GetRowStates() const
{
    QList<TRowState> states;
    for (int row = 0; row < RowCount(); ++row)
        states << TRowState{GetIncluded(row), GetSourceField(row), GetDestField(row), GetFormat(row), GetNullText(row),
                            GetKeyFlag(row)};
    return states;
}

void TFieldMapView::SetFormatList(const QStringList &names)
{
    FFormatNames = names;
    if (names.isEmpty()) {
        // The test keeps a second empty list from widening the columns again. The width is read
        // before hiding, as a hidden column reports 0, and half of it, rounded up, goes to each
        // name column: 101 gives 51 to both.
        if (!FGrid->isColumnHidden(clmDataFormat)) {
            const int width = FGrid->columnWidth(clmDataFormat);
            FGrid->setColumnHidden(clmDataFormat, true);
            FGrid->setColumnWidth(clmFileData, FGrid->columnWidth(clmFileData) + (width + 1) / 2);
            FGrid->setColumnWidth(clmFieldName, FGrid->columnWidth(clmFieldName) + (width + 1) / 2);
        }
        return;
    }
    for (int row = 0; row < RowCount(); ++row) {
        QComboBox *combo = FormatCombo(row);
        // Clearing the combo also clears its edit text, so the row's format is saved first and put
        // back, whether or not the new list has it.
        const QString text = combo->currentText();
        combo->clear();
        combo->addItems(names);
        combo->setEditText(text);
    }
    FormatListChanged();
}

bool TFieldMapView::Validate()
{
    if (FMapColumns && !FMapColumns->isChecked())
        return true;
    const QList<int> included = GetIncludedRows();
    if (included.isEmpty()) {
        ShowMessage(QStringLiteral("please select table fields."));
        FocusControl(FGrid);
        return false;
    }
    for (int row : included) {
        if (GetDestField(row).isEmpty()) {
            ShowMessage(QStringLiteral("please config field #") + QString::number(row + 1));
            FocusControl(FGrid);
            SelectRow(row);
            return false;
        }
    }
    // Looks only at later rows, so a pair is reported once and the later row is selected. If rows
    // 0 and 3 share a field, the message names field #4 and field #1.
    for (int r : included) {
        for (int s : included) {
            if (s != r && GetDestField(s) == GetDestField(r) && s > r) {
                ShowMessage(QStringLiteral("field #%1 should not same as field #%2 please change it.")
                                .arg(s + 1)
                                .arg(r + 1));
                FocusControl(FGrid);
                SelectRow(s);
                return false;
            }
        }
    }
    return true;
}

QComboBox *TTableFieldMapView::FieldCombo(int row) const
{
    return qobject_cast<QComboBox *>(FGrid->cellWidget(row, clmFieldName));
}

void TTableFieldMapView::InitRow(int row)
{
    TFieldMapView::InitRow(row);
    auto *combo = new QComboBox();
    combo->addItems(FDestFields);
    combo->setCurrentIndex(-1);
    // The activated signal comes only from a choice by the user, so SetDestField does not call
    // back into the controller. The row is searched for when the signal arrives, by comparing the
    // combos.
    QObject::connect(combo, &QComboBox::activated, combo, [this, combo] {
        for (int r = 0; r < RowCount(); ++r) {
            if (FieldCombo(r) != combo)
                continue;
            FGrid->setCurrentCell(r, clmFieldName);
            if (OnDestFieldChanged)
                OnDestFieldChanged(r);
        }
    });
    FGrid->setCellWidget(row, clmFieldName, combo);
}

QString TTableFieldMapView::GetDestField(int row) const
{
    const QComboBox *combo = FieldCombo(row);
    if (!combo)
        return QString();
    // With nothing selected the index is -1, and value() answers an empty name for it.
    return FDestFields.value(combo->currentIndex());
}

// Ignores case and takes the first match; an empty or unknown name clears the choice. With the
// fields id and name, setting ID selects index 0, and GetDestField then answers id, the list's own
// spelling.
void TTableFieldMapView::SetDestField(int row, const QString &name)
{
    int index = -1;
    for (int i = 0; i < FDestFields.size() && !name.isEmpty(); ++i) {
        if (FDestFields[i].compare(name, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    }
    if (QComboBox *combo = FieldCombo(row))
        combo->setCurrentIndex(index);
}

// Rows keep their index, not their field name: index 1 shows the second field of the new list, and
// index 4 is cleared if the list has 3 names. Filling the combo selects an entry by itself, so the
// index is set again even when it was -1.
void TTableFieldMapView::SetDestFieldList(const QStringList &names)
{
    FDestFields = names;
    for (int row = 0; row < RowCount(); ++row) {
        QComboBox *combo = FieldCombo(row);
        const int index = combo->currentIndex();
        combo->clear();
        combo->addItems(names);
        combo->setCurrentIndex(index < names.size() ? index : -1);
    }
}
