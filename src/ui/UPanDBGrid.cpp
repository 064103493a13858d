#include "ui/UPanDBGrid.h"

#include <QApplication>
#include <QKeyEvent>

TPanDBGrid::TPanDBGrid(QWidget *parent) : QTableView(parent)
{
    // A drag or a Shift- or Ctrl-click would otherwise paint a range that no copy mode copies.
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TPanDBGrid::selectAll()
{
    if (OnSelectAll) OnSelectAll();
}

QItemSelectionModel::SelectionFlags TPanDBGrid::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    // Ctrl on the selected cell (a click, Ctrl+Space) would leave the current cell unselected,
    // though Copy still takes it.
    const QItemSelectionModel::SelectionFlags flags = QTableView::selectionCommand(index, event);
    if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::ClearAndSelect;
    return flags;
}

void TPanDBGrid::keyPressEvent(QKeyEvent *event)
{
    // The view's own copy takes the current cell whatever the grid shows selected.
    if (event->matches(QKeySequence::Copy)) {
        if (OnCopy) OnCopy();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// An editor the view opened is a child of its viewport and holds the focus while it is open.
QWidget *TPanDBGrid::OpenEditor() const
{
    if (state() != QAbstractItemView::EditingState) return nullptr;
    QWidget *focus = QApplication::focusWidget();
    for (QWidget *w = focus; w; w = w->parentWidget())
        if (w->parentWidget() == viewport()) return w;
    // Without the focus (a window in the background) the current cell's editor is the one open.
    const QList<QWidget *> children = viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        if (child->isVisible() && child->geometry().intersects(visualRect(currentIndex()))) return child;
    return nullptr;
}

void TPanDBGrid::CommitEdit()
{
    if (QWidget *editor = OpenEditor()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TPanDBGrid::DiscardEdit()
{
    if (QWidget *editor = OpenEditor()) closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}
