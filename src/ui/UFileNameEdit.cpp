/*
 * Keeps the last reported name in FCommitted and funnels every user action that finishes a name
 * into Commit, which emits the signal. Paste, drop and middle click compare the text before and
 * after the base class handled the event, while leaving the edit compares it with FCommitted. A
 * name already reported by one route is therefore not reported again on leaving.
 */
#include "ui/UFileNameEdit.h"

#include "ui/UUserPrompts.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>

TFileNameEdit::TFileNameEdit(QWidget *parent) : QLineEdit(parent)
{
    QAction *browse = addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browse->setObjectName(QStringLiteral("actBrowse"));
    browse->setToolTip(tr("Browse"));
    connect(browse, &QAction::triggered, this, &TFileNameEdit::Browse);
}

void TFileNameEdit::SetFileName(const QString &fileName)
{
    FCommitted = fileName;
    setText(fileName);
}

void TFileNameEdit::Browse()
{
    const TFileDialogSetup setup{QString(), FDefaultExt, FFilter, text()};
    QString chosen;
    if (FPickFolder)
        chosen = TUserPrompts::FolderName(this, setup);
    else if (FForSaving)
        chosen = TUserPrompts::SaveFileName(this, setup);
    else
        chosen = TUserPrompts::OpenFileName(this, setup);
    // A cancelled dialog gives an empty name and leaves text and FCommitted alone.
    if (chosen.isEmpty())
        return;
    // With the default extension "csv", "report" becomes "report.csv", while "report.v2" stays
    // because "v2" counts as its suffix.
    if (FForSaving && !FDefaultExt.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += QLatin1Char('.') + FDefaultExt;
    setText(chosen);
    Commit();
}

void TFileNameEdit::Commit()
{
    // Stored before the signal goes out, so a slot that moves the focus away does not cause a
    // second report from focusOutEvent.
    FCommitted = text();
    emit FileNameCommitted();
}

void TFileNameEdit::CommitIfChanged(const QString &before)
{
    if (text() != before)
        Commit();
}

void TFileNameEdit::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter reports the name even when it is unchanged, so the same file can be opened again.
    if (enter && FChangeOnCommit && event->modifiers() == Qt::NoModifier) {
        // Enter opens the name here; it must not also press the page's default button.
        event->accept();
        Commit();
        return;
    }
    const QString before = text();
    QLineEdit::keyPressEvent(event);
    if (event->matches(QKeySequence::Paste))
        CommitIfChanged(before);
}

void TFileNameEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A menu or another window taking the focus is not leaving the edit.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (text() != FCommitted)
        Commit();
}

void TFileNameEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QPointer<QMenu> menu = createStandardContextMenu();
    const QString before = text();
    bool pasted = false;
    // The paste action runs inside exec, so the flag is final when exec returns; the menu is
    // deleted before the captured local goes out of scope.
    for (QAction *action : menu->actions())
        if (action->objectName() == QLatin1String("edit-paste") || action->text().startsWith(tr("&Paste")))
            connect(action, &QAction::triggered, this, [&pasted] { pasted = true; });
    menu->exec(event->globalPos());
    delete menu;
    if (pasted)
        CommitIfChanged(before);
}

void TFileNameEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The middle button pastes the selection on X11.
    const QString before = text();
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::MiddleButton)
        CommitIfChanged(before);
}

void TFileNameEdit::dropEvent(QDropEvent *event)
{
    const QString before = text();
    QLineEdit::dropEvent(event);
    CommitIfChanged(before);
}
