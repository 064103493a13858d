/*
 * Builds a modal form for a user name and password and carries the values between it and the
 * caller's two strings. ExecuteTaskAccountDialog fills the form, decides whether the system
 * account box starts checked, and writes the strings back after OK. While that box is checked, the
 * name and password controls are disabled, but their text stays, so unchecking it brings the typed
 * values back into use.
 */
#include "tasks/AccountDetails.h"

#include "tasks/USchedulerUtil.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmTaskAccount::TfrmTaskAccount(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTaskAccount"));
    setWindowTitle(QStringLiteral("Task Account Details"));

    labUserName = new QLabel(QStringLiteral("&User name:"), this);
    labUserName->setObjectName(QStringLiteral("labUserName"));
    edUserName = new QLineEdit(this);
    edUserName->setObjectName(QStringLiteral("edUserName"));
    labUserName->setBuddy(edUserName);
    labPassword = new QLabel(QStringLiteral("&Password:"), this);
    labPassword->setObjectName(QStringLiteral("labPassword"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    labPassword->setBuddy(edPassword);
    ckbShowPassword = new QCheckBox(QStringLiteral("&Show password"), this);
    ckbShowPassword->setObjectName(QStringLiteral("ckbShowPassword"));
    ckbUseSystem = new QCheckBox(QStringLiteral("Use SYSTEM &account (admin rights required!)"), this);
    ckbUseSystem->setObjectName(QStringLiteral("ckbUseSystem"));
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(labUserName, 0, 0);
    grid->addWidget(edUserName, 0, 1);
    grid->addWidget(labPassword, 1, 0);
    grid->addWidget(edPassword, 1, 1);
    grid->addWidget(ckbShowPassword, 2, 1);
    grid->addWidget(ckbUseSystem, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    grid->addLayout(buttons, 4, 0, 1, 2);

    connect(ckbShowPassword, &QCheckBox::clicked, this, &TfrmTaskAccount::ckbShowPasswordClick);
    // Listens to toggled, which also fires when code changes the box; the show-password box uses
    // clicked, which answers the user alone.
    connect(ckbUseSystem, &QCheckBox::toggled, this, &TfrmTaskAccount::ckbUseSystemClick);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmTaskAccount::ckbShowPasswordClick()
{
    edPassword->setEchoMode(ckbShowPassword->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

// Takes the state from the box itself, so it can be called directly as well as from the signal.
void TfrmTaskAccount::ckbUseSystemClick()
{
    const bool enabled = !ckbUseSystem->isChecked();
    for (QWidget *control : {static_cast<QWidget *>(labUserName), static_cast<QWidget *>(labPassword),
                             static_cast<QWidget *>(edUserName), static_cast<QWidget *>(edPassword),
                             static_cast<QWidget *>(ckbShowPassword)})
        control->setEnabled(enabled);
}

bool ExecuteTaskAccountDialog(QString &userName, QString &password, QWidget *parent)
{
    TfrmTaskAccount dialog(parent);
    dialog.ckbUseSystem->setEnabled(IsUserAdmin());
    dialog.edUserName->setText(userName);
    dialog.edPassword->setText(password);
    // An empty name counts as the system account only with an empty password. "SYSTEM" or "System"
    // counts with any password, because the name is lowercased before the comparison.
    const bool useSystem = (userName.isEmpty() && password.isEmpty())
        || userName.toLower() == QStringLiteral("system");
    dialog.ckbUseSystem->setChecked(useSystem);
    // setChecked emits toggled only on a change, so this call sets the controls even when the box
    // stays unchecked.
    dialog.ckbUseSystemClick();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The box wins over the edits: text still standing in the disabled fields is dropped.
    if (dialog.ckbUseSystem->isChecked()) {
        userName.clear();
        password.clear();
    } else {
        userName = dialog.edUserName->text();
        password = dialog.edPassword->text();
    }
    return true;
}
