/*
 * Fills a table with sample rows, puts destination field names over them and narrows unread
 * columns to nothing. Grid column 0 holds the row numbers, so source column c stands in grid
 * column c + 1. FillRows rebuilds the cells and SetHeaderFromMap the titles; HideUnselected goes
 * after both, because fitting a text widens a column of width 0 again. InitUI has to run before
 * them, as it sets FGrid. FHeaders keeps the titles while the header items are replaced.
 */
#include "ui/UGridPreviewController.h"

#include "frame/UDestOptions.h"
#include "frame/USourceOptions.h"
#include "frame/base/URttiUtil.h"
#include "ui/UGridColumns.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

void TGridPreviewUIPackage::Install(QWidget *form)
{
    grdPreview = FindRequired<QTableWidget>(form, QStringLiteral("grdPreview"));
}

void TGridPreviewController::InitUI()
{
    FGrid = TRttiUtil::Cast<TGridPreviewUIPackage>(GetPackage())->grdPreview;
}

void FitGridColumn(QTableWidget *grid, int column, const QString &text)
{
    constexpr int maxFitWidth = TGridPreviewController::MaxFitWidth;
    if (column >= grid->columnCount())
        return;
    const int wanted = TextCellWidth(*grid, text);
    const int width = grid->columnWidth(column);
    // A column 64 wide grows to 120 for a text that needs 120, and to 350 for one that needs 350;
    // the next fit finds it above 200 and sets it back to 200.
    if (width <= maxFitWidth) {
        if (width < wanted)
            grid->setColumnWidth(column, wanted);
    } else {
        grid->setColumnWidth(column, maxFitWidth);
    }
}

void TGridPreviewController::FitColumn(int column, const QString &text)
{
    FitGridColumn(FGrid, column, text);
}

void TGridPreviewController::SetCell(int column, int row, const QString &text)
{
    auto *item = FGrid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem();
        FGrid->setItem(row, column, item);
    }
    item->setText(text);
    FitColumn(column, text);
}

void TGridPreviewController::SetHeader(int column, const QString &text)
{
    while (FHeaders.size() <= column)
        FHeaders << QString();
    FHeaders[column] = text;
    auto *item = FGrid->horizontalHeaderItem(column);
    if (!item) {
        item = new QTableWidgetItem();
        FGrid->setHorizontalHeaderItem(column, item);
    }
    item->setText(text);
    FitColumn(column, text);
}

void TGridPreviewController::Reset()
{
    // Cutting the table down to two columns drops the header items beyond them, which is why
    // FillRows takes the titles from FHeaders.
    FGrid->clearContents();
    FGrid->setColumnCount(2);
    FGrid->setRowCount(2);
    FGrid->setColumnWidth(1, 64);
}

void TGridPreviewController::FillRows()
{
    Reset();
    const int columns = FSourceOptions->OriginColumnCount();
    if (columns == 0)
        return;
    FGrid->setColumnCount(columns + 1);
    // The row numbers' column has no title (not the "1" a header without an item shows).
    FGrid->setHorizontalHeaderItem(0, new QTableWidgetItem(QString()));
    // The header row outlives the resizing, as the titles set from the field map must.
    for (int c = 1; c <= columns; ++c) {
        const QString header = FHeaders.value(c);
        FGrid->setHorizontalHeaderItem(c, new QTableWidgetItem(header));
        if (!header.isEmpty())
            FitColumn(c, header);
        if (FGrid->item(0, c))
            FGrid->item(0, c)->setText(QString());
    }
    const TSampleRows &rows = FSourceOptions->SampleRows;
    for (int r = 0; r < rows.size(); ++r) {
        if (FGrid->rowCount() < r + 1)
            FGrid->setRowCount(r + 1);
        // The width starts again from RowNumberWidth at each row and SetCell widens it if the
        // number needs more, so the last number decides the final width.
        FGrid->setColumnWidth(0, RowNumberWidth);
        SetCell(0, r, QString::number(r + 1));
        // A short row leaves its remaining cells empty, and values beyond the known columns are
        // dropped: with 3 columns, a row of 5 values shows its first 3.
        for (int c = 0; c < rows[r].size() && c < columns; ++c)
            SetCell(c + 1, r, rows[r][c]);
    }
}

void TGridPreviewController::SetHeaderFromMap()
{
    const int columns = FSourceOptions->OriginColumnCount();
    if (columns == 0 || FDestOptions->GetItemCount() == 0)
        return;
    for (int c = 0; c < columns && c + 1 < FGrid->columnCount(); ++c) {
        // Field names go by read position, not by source column: if columns 0 and 2 are read in
        // that order, column 2 has position 1 and gets the field name at 1, while column 1 has -1
        // and an empty title.
        const int position = PositionOfColumn(c);
        SetHeader(c + 1, position >= 0 ? FDestOptions->GetFieldName(position) : QString());
    }
}

int TGridPreviewController::PositionOfColumn(int column) const
{
    // A session that leaves the choice of columns to the run reads every column in order.
    if (FSourceOptions->SelectedColumnCount() == 0)
        return column;
    return FSourceOptions->IndexOfSelectedColumn(column);
}

void TGridPreviewController::HideUnselected()
{
    for (int c = 0; c < FSourceOptions->OriginColumnCount() && c + 1 < FGrid->columnCount(); ++c)
        if (PositionOfColumn(c) < 0)
            FGrid->setColumnWidth(c + 1, 0);
}

void TGridPreviewController::DoLoadSessionOptions()
{
    // The grid gets its columns first: the titles from the field map go only into columns it has.
    FillRows();
    SetHeaderFromMap();
    HideUnselected();
}

void TGridPreviewController::OnSourceSetChanged()
{
    FillRows();
}

void TGridPreviewController::OnFieldMapChanged()
{
    SetHeaderFromMap();
    HideUnselected();
}

void TGridPreviewController::SelectColumn(int column)
{
    FGrid->selectColumn(column);
    // The grid scrolls only when its columns together are wider than the viewport.
    int total = 0;
    for (int c = 0; c < FGrid->columnCount(); ++c)
        total += FGrid->columnWidth(c);
    if (total > FGrid->viewport()->width())
        FGrid->horizontalScrollBar()->setValue(FGrid->columnViewportPosition(column) +
                                               FGrid->horizontalScrollBar()->value());
}
