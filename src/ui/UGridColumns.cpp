#include "ui/UGridColumns.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QString>
#include <QStyle>
#include <QTableView>

void FitColumnsToTexts(QTableView &grid, int maxWidth)
{
    grid.resizeColumnsToContents();
    for (int c = 0; c < grid.horizontalHeader()->count(); ++c)
        if (grid.columnWidth(c) > maxWidth) grid.setColumnWidth(c, maxWidth);
}

int TextCellWidth(const QWidget &widget, const QString &text)
{
    // The item view's own text margin on both sides, and a pixel each for the grid lines.
    const int margin = 2 * (widget.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &widget) + 1) + 2;
    return widget.fontMetrics().horizontalAdvance(text) + margin;
}
