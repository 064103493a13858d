/*
 * Asks for a new tab caption, starting from the current one. The constructor only builds the
 * controls; Ask fills them on each call, so one dialog can serve several questions.
 */
#include "ui/UTabRenameDlg.h"

#include "ui/UUserPrompts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TTabRenameDlg::TTabRenameDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TabRenameDlg"));
    setWindowTitle(QStringLiteral("Rename Tab Name"));
    auto *layout = new QVBoxLayout(this);
    lblCurrentName = new QLabel(this);
    lblCurrentName->setObjectName(QStringLiteral("lblCurrentName"));
    auto *newLabel = new QLabel(QStringLiteral("New Tab name: "), this);
    edtNewName = new QLineEdit(this);
    edtNewName->setObjectName(QStringLiteral("edtNewName"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(lblCurrentName);
    layout->addWidget(newLabel);
    layout->addWidget(edtNewName);
    layout->addWidget(buttons);
}

QString TTabRenameDlg::Ask(const QString &currentName)
{
    lblCurrentName->setText(QStringLiteral("Current Tab name: ") + currentName);
    edtNewName->setText(currentName);
    // With the whole name selected, typing replaces it at once.
    edtNewName->selectAll();
    // Shown through the replaceable prompt function, so a substitute can fill edtNewName and
    // answer Accepted without a window.
    if (TUserPrompts::ExecDialog(*this) != QDialog::Accepted) return QString();
    const QString name = edtNewName->text();
    // Trimming serves only the blank test: "   " gives an empty answer, but " Data " comes back
    // with its blanks.
    return name.trimmed().isEmpty() ? QString() : name;
}
