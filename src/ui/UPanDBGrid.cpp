#include "ui/UPanDBGrid.h"

#include <QApplication>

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
