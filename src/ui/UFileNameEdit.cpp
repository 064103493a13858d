#include "ui/UFileNameEdit.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QStyle>

TFileNameEdit::TFileNameEdit(QWidget *parent) : QLineEdit(parent)
{
    QAction *browse = addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browse->setToolTip(tr("Browse"));
    connect(browse, &QAction::triggered, this, &TFileNameEdit::Browse);
}

void TFileNameEdit::Browse()
{
    QString chosen;
    if (FPickFolder)
        chosen = QFileDialog::getExistingDirectory(this, QString(), text());
    else if (FForSaving)
        chosen = QFileDialog::getSaveFileName(this, QString(), text(), FFilter);
    else
        chosen = QFileDialog::getOpenFileName(this, QString(), text(), FFilter);
    if (!chosen.isEmpty() && FForSaving && !FDefaultExt.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += QLatin1Char('.') + FDefaultExt;
    if (!chosen.isEmpty())
        setText(chosen);
}
