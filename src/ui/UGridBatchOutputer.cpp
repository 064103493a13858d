/*
 * Writes each item's outcome into a table row and colours the result column. SetColumns must come
 * before SetGrid, because the colouring delegate is installed on FResultColumn and the destructor
 * takes it off the same column. BeginItem picks the row for an item, and SetResult,
 * SetConvertedCount and SetDestName then write to that row through FCurrentRow.
 */
#include "ui/UGridBatchOutputer.h"

#include <QComboBox>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

// The colour is worked out from the cell's text at painting time, so SetResult needs to set only
// the text. HighlightedText gets it too, or a selected row would lose its colour.
class TResultColouring : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor colour = TGridBatchOutputer::ResultColour(index.data().toString());
        option->palette.setColor(QPalette::Text, colour);
        option->palette.setColor(QPalette::HighlightedText, colour);
    }
};

}  // namespace

TGridBatchOutputer::~TGridBatchOutputer()
{
    // FGrid turns null when the grid dies first, and the grid has then deleted the delegate as its
    // child. Otherwise the earlier delegate goes back before this one is deleted, so the view
    // keeps no dangling pointer.
    if (FGrid && FColouring) {
        FGrid->setItemDelegateForColumn(FResultColumn, FPreviousDelegate);
        delete FColouring;
    }
}

QColor TGridBatchOutputer::ResultColour(const QString &result)
{
    if (result == QLatin1String("Failed"))
        return QColor(0xFF, 0x00, 0x00);
    if (result == QLatin1String("Partly"))
        return QColor(0x80, 0x00, 0x80);
    if (result == QLatin1String("Success"))
        return QColor(0x00, 0x80, 0x00);
    return QColor(0x80, 0x80, 0x00);
}

void TGridBatchOutputer::SetColumns(int nameColumn, int resultColumn, int rowsColumn, int destColumn)
{
    FNameColumn = nameColumn;
    FResultColumn = resultColumn;
    FRowsColumn = rowsColumn;
    FDestColumn = destColumn;
}

void TGridBatchOutputer::SetGrid(QTableWidget *grid)
{
    FGrid = grid;
    FPreviousDelegate = grid->itemDelegateForColumn(FResultColumn);
    FColouring = new TResultColouring(grid);
    grid->setItemDelegateForColumn(FResultColumn, FColouring);
}

void TGridBatchOutputer::SetCellText(int column, const QString &text)
{
    if (!FGrid || FCurrentRow < 0 || FCurrentRow >= FGrid->rowCount())
        return;
    QTableWidgetItem *item = FGrid->item(FCurrentRow, column);
    // A table cell has no item until one is set; the grid owns the item from setItem on.
    if (!item) {
        item = new QTableWidgetItem();
        FGrid->setItem(FCurrentRow, column, item);
    }
    item->setText(text);
}

void TGridBatchOutputer::Start()
{
    if (!FGrid)
        return;
    for (int row = 0; row < FGrid->rowCount(); ++row)
        for (int column : {FResultColumn, FRowsColumn})
            if (QTableWidgetItem *item = FGrid->item(row, column))
                item->setText(QString());
}

void TGridBatchOutputer::BeginItem(const QString &itemName)
{
    FItemName = itemName;
    if (!FGrid)
        return;
    // Exact case is tried over all rows before case is ignored: with rows "orders" and "Orders",
    // the item "Orders" gets the second row, while "ORDERS" falls to the first.
    for (Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (int row = 0; row < FGrid->rowCount(); ++row) {
            const QTableWidgetItem *name = FGrid->item(row, FNameColumn);
            if (name && name->text().compare(itemName, sensitivity) == 0) {
                FCurrentRow = row;
                return;
            }
        }
    }
}

void TGridBatchOutputer::SetResult(const QString &result)
{
    SetCellText(FResultColumn, result);
}

void TGridBatchOutputer::SetConvertedCount(int rows)
{
    SetCellText(FRowsColumn, QString::number(rows));
}

void TGridBatchOutputer::SetDestName(const QString &destName)
{
    if (FDestColumn < 0 || !FGrid || FCurrentRow >= FGrid->rowCount())
        return;
    // A list cell holds the index of the name in its list; the name joins the list when missing.
    if (auto *list = qobject_cast<QComboBox *>(FGrid->cellWidget(FCurrentRow, FDestColumn))) {
        // The search heeds case, so "Orders" is added even when the list already has "orders".
        int index = list->findText(destName, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index < 0) {
            list->addItem(destName);
            index = list->count() - 1;
        }
        list->setCurrentIndex(index);
        return;
    }
    SetCellText(FDestColumn, destName);
}
