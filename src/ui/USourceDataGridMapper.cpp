/*
 * Copies a source's column names and sample rows into a table whose row 0 and column 0 serve as
 * headings, so name c lands in column c + 1 and sample r in row r + 1.
 */
#include "ui/USourceDataGridMapper.h"

#include "frame/USourceOptions.h"
#include "ui/UGridColumns.h"
#include "ui/UGridPreviewController.h"

#include <QTableWidget>

#include <algorithm>

void TSourceDataGridMapper::SetCell(int row, int column, const QString &text)
{
    QTableWidgetItem *item = FGrid->item(row, column);
    // A cell without an item gets one on first use; the grid owns it from setItem on.
    if (!item) {
        item = new QTableWidgetItem();
        FGrid->setItem(row, column, item);
    }
    item->setText(text);
}

void TSourceDataGridMapper::Fill()
{
    if (!FGrid || !FOptions)
        return;
    const QStringList &names = FOptions->OriginNames;
    const TSampleRows &rows = FOptions->SampleRows;
    // A grid keeps one fixed row and column and at least one cell besides.
    FGrid->clearContents();
    FGrid->setColumnCount(names.isEmpty() ? 2 : static_cast<int>(names.size()) + 1);
    FGrid->setRowCount(rows.isEmpty() ? 2 : static_cast<int>(rows.size()) + 1);
    for (int c = 0; c < names.size(); ++c) {
        SetCell(0, c + 1, names[c]);
        FGrid->setColumnWidth(c + 1, std::min(TextCellWidth(*FGrid, names[c]), TGridPreviewController::MaxFitWidth));
    }
    for (int r = 0; r < rows.size(); ++r) {
        SetCell(r + 1, 0, QString::number(r + 1));
        const QStringList &values = rows[r];
        // Values beyond the grid's columns are dropped: with 3 names the grid has 4 columns, so a
        // row of 5 values shows 3.
        const int count = std::min(static_cast<int>(values.size()), FGrid->columnCount() - 1);
        for (int c = 0; c < count; ++c) {
            SetCell(r + 1, c + 1, values[c]);
            FitGridColumn(FGrid, c + 1, values[c]);
        }
    }
}
