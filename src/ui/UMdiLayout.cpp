#include "ui/UMdiLayout.h"

#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRect>

#include <algorithm>

namespace {

enum class TTiling { Stacked, SideBySide };

QList<QMdiSubWindow *> OpenWindows(const QMdiArea &area, bool minimized)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *window : area.subWindowList(QMdiArea::CreationOrder))
        if (window->isVisible() && window->isMinimized() == minimized) windows << window;
    return windows;
}

// Splits the area's length into count parts; the last part takes what division leaves over.
QRect Part(const QRect &area, TTiling tiling, int index, int count)
{
    if (tiling == TTiling::Stacked) {
        const int height = area.height() / count;
        const int bottom = index == count - 1 ? area.bottom() : area.top() + (index + 1) * height - 1;
        return QRect(QPoint(area.left(), area.top() + index * height), QPoint(area.right(), bottom));
    }
    const int width = area.width() / count;
    const int right = index == count - 1 ? area.right() : area.left() + (index + 1) * width - 1;
    return QRect(QPoint(area.left() + index * width, area.top()), QPoint(right, area.bottom()));
}

void Tile(QMdiArea &area, TTiling tiling)
{
    const QList<QMdiSubWindow *> windows = OpenWindows(area, false);
    const QRect space = area.viewport()->rect();
    // A maximised window would cover the others again as soon as one of them is activated.
    for (QMdiSubWindow *window : windows)
        if (window->isMaximized()) window->showNormal();
    for (int i = 0; i < windows.size(); ++i) windows[i]->setGeometry(Part(space, tiling, i, int(windows.size())));
}

}  // namespace

void TileHorizontally(QMdiArea &area) { Tile(area, TTiling::Stacked); }

void TileVertically(QMdiArea &area) { Tile(area, TTiling::SideBySide); }

void ArrangeMinimized(QMdiArea &area)
{
    const QRect space = area.viewport()->rect();
    int left = space.left();
    int bottom = space.bottom();
    int rowHeight = 0;
    for (QMdiSubWindow *window : OpenWindows(area, true)) {
        const QSize size = window->size();
        // A row full up to the right edge goes on above the one before.
        if (left > space.left() && left + size.width() > space.right() + 1) {
            left = space.left();
            bottom -= rowHeight;
            rowHeight = 0;
        }
        window->move(left, bottom - size.height() + 1);
        left += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
}
