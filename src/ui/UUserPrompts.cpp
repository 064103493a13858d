#include "ui/UUserPrompts.h"

#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

void DefaultShowMessage(QWidget *parent, const QString &text)
{
    QMessageBox::information(parent, QStringLiteral("Rondelo"), text);
}

void DefaultShowError(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox::critical(parent, caption, text);
}

bool DefaultConfirm(QWidget *parent, const QString &text)
{
    return QMessageBox::question(parent, QStringLiteral("Confirm"), text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
}

bool DefaultAskYesNo(QWidget *parent, const QString &text)
{
    return QMessageBox::question(parent, QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

QString DefaultAskText(QWidget *parent, const QString &caption, const QString &prompt)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, QString(), &ok);
    return ok ? text : QString();
}

void SetUp(QFileDialog &dialog, const TFileDialogSetup &setup)
{
    dialog.setWindowTitle(setup.Caption);
    dialog.setDefaultSuffix(setup.DefaultSuffix);
    dialog.setNameFilter(setup.Filter);
}

QString DefaultOpenFileName(QWidget *parent, const TFileDialogSetup &setup)
{
    QFileDialog dialog(parent);
    SetUp(dialog, setup);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                     : QString();
}

QString DefaultSaveFileName(QWidget *parent, const TFileDialogSetup &setup)
{
    QFileDialog dialog(parent);
    SetUp(dialog, setup);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                     : QString();
}

int DefaultExecDialog(QDialog &dialog) { return dialog.exec(); }

} // namespace

std::function<void(QWidget *, const QString &)> TUserPrompts::ShowMessage = DefaultShowMessage;
std::function<void(QWidget *, const QString &, const QString &)> TUserPrompts::ShowError = DefaultShowError;
std::function<bool(QWidget *, const QString &)> TUserPrompts::Confirm = DefaultConfirm;
std::function<bool(QWidget *, const QString &)> TUserPrompts::AskYesNo = DefaultAskYesNo;
std::function<QString(QWidget *, const QString &, const QString &)> TUserPrompts::AskText = DefaultAskText;
std::function<QString(QWidget *, const TFileDialogSetup &)> TUserPrompts::OpenFileName = DefaultOpenFileName;
std::function<QString(QWidget *, const TFileDialogSetup &)> TUserPrompts::SaveFileName = DefaultSaveFileName;
std::function<int(QDialog &)> TUserPrompts::ExecDialog = DefaultExecDialog;

void TUserPrompts::RestoreDefaults()
{
    ShowMessage = DefaultShowMessage;
    ShowError = DefaultShowError;
    Confirm = DefaultConfirm;
    AskYesNo = DefaultAskYesNo;
    AskText = DefaultAskText;
    OpenFileName = DefaultOpenFileName;
    SaveFileName = DefaultSaveFileName;
    ExecDialog = DefaultExecDialog;
}
