/*
 * Supplies the standard dialogs behind the replaceable prompt functions, and the choice of folder
 * a file dialog opens in. Callers go through the static function objects, which start out pointing
 * at the Default functions and can be swapped at run time. The file dialogs share one remembered
 * folder: StartFolder reads it when a dialog is set up, and RunFileDialog updates it after an
 * accepted choice.
 */
#include "ui/UUserPrompts.h"

#include "frame/base/USystemUtil.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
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

// Cancel is the default button, so a stray Enter does not confirm.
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

TSaveAnswer DefaultAskSaveChanges(QWidget *parent, const QString &text)
{
    switch (QMessageBox::question(parent, QStringLiteral("Confirm"), text,
                                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save)) {
    case QMessageBox::Save: return TSaveAnswer::Save;
    case QMessageBox::Discard: return TSaveAnswer::Discard;
    // Escape and the close box report Cancel too, so dismissing the question never discards the
    // text.
    default: return TSaveAnswer::Cancel;
    }
}

QString DefaultAskText(QWidget *parent, const QString &caption, const QString &prompt)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, QString(), &ok);
    // Cancel and an accepted empty line both give an empty string; callers cannot tell them apart.
    return ok ? text : QString();
}

// Shared by the open, save and folder dialogs and held in memory only; empty until a first choice
// is remembered.
QString LastFolder;

void SetUp(QFileDialog &dialog, const TFileDialogSetup &setup)
{
    dialog.setWindowTitle(setup.Caption);
    dialog.setDefaultSuffix(setup.DefaultSuffix);
    if (!setup.Filter.isEmpty())
        dialog.setNameFilter(setup.Filter);
    dialog.setDirectory(TUserPrompts::StartFolder(setup.Current));
    const QFileInfo current(setup.Current.trimmed());
    // A current name of "/data/a.sql" opens in /data, if that exists, with a.sql preselected. If
    // the current name is itself a folder, the dialog opens in it with no file selected.
    if (!setup.Current.trimmed().isEmpty() && !current.isDir())
        dialog.selectFile(current.fileName());
}

QString RunFileDialog(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog.selectedFiles().first();
    // Only an accepted choice is remembered; a cancelled dialog returns earlier and leaves the
    // folder as it was.
    TUserPrompts::RememberChoice(chosen);
    return chosen;
}

QString DefaultOpenFileName(QWidget *parent, const TFileDialogSetup &setup)
{
    QFileDialog dialog(parent);
    SetUp(dialog, setup);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return RunFileDialog(dialog);
}

QString DefaultSaveFileName(QWidget *parent, const TFileDialogSetup &setup)
{
    QFileDialog dialog(parent);
    SetUp(dialog, setup);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    return RunFileDialog(dialog);
}

QString DefaultFolderName(QWidget *parent, const TFileDialogSetup &setup)
{
    QFileDialog dialog(parent);
    dialog.setWindowTitle(setup.Caption);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    const QString current = setup.Current.trimmed();
    // Unlike the file dialogs, a current name that is not an existing folder is ignored
    // altogether: its parent is not tried, and StartFolder is called without a name.
    dialog.setDirectory(!current.isEmpty() && QFileInfo(current).isDir() ? current : TUserPrompts::StartFolder());
    return RunFileDialog(dialog);
}

int DefaultExecDialog(QDialog &dialog) { return dialog.exec(); }

} // namespace

// Each of these initial values is repeated in RestoreDefaults, so a prompt added here must be
// added there as well, or a replacement would survive the reset.
std::function<void(QWidget *, const QString &)> TUserPrompts::ShowMessage = DefaultShowMessage;
std::function<void(QWidget *, const QString &, const QString &)> TUserPrompts::ShowError = DefaultShowError;
std::function<bool(QWidget *, const QString &)> TUserPrompts::Confirm = DefaultConfirm;
std::function<bool(QWidget *, const QString &)> TUserPrompts::AskYesNo = DefaultAskYesNo;
std::function<TSaveAnswer(QWidget *, const QString &)> TUserPrompts::AskSaveChanges = DefaultAskSaveChanges;
std::function<QString(QWidget *, const QString &, const QString &)> TUserPrompts::AskText = DefaultAskText;
std::function<QString(QWidget *, const TFileDialogSetup &)> TUserPrompts::OpenFileName = DefaultOpenFileName;
std::function<QString(QWidget *, const TFileDialogSetup &)> TUserPrompts::SaveFileName = DefaultSaveFileName;
std::function<QString(QWidget *, const TFileDialogSetup &)> TUserPrompts::FolderName = DefaultFolderName;
std::function<int(QDialog &)> TUserPrompts::ExecDialog = DefaultExecDialog;

void TUserPrompts::RestoreDefaults()
{
    ShowMessage = DefaultShowMessage;
    ShowError = DefaultShowError;
    Confirm = DefaultConfirm;
    AskYesNo = DefaultAskYesNo;
    AskSaveChanges = DefaultAskSaveChanges;
    AskText = DefaultAskText;
    OpenFileName = DefaultOpenFileName;
    SaveFileName = DefaultSaveFileName;
    FolderName = DefaultFolderName;
    ExecDialog = DefaultExecDialog;
}

// Tries the candidates in order and tests that each folder exists. For "/data/in/a.sql" the folder
// is /data/in; if that is gone, the remembered folder is next, then the documents folder, then the
// home folder.
QString TUserPrompts::StartFolder(const QString &current)
{
    const QString name = current.trimmed();
    if (!name.isEmpty()) {
        const QFileInfo info(name);
        const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
        // A relative name such as "a.sql" would resolve against the working directory, so only
        // absolute names count.
        if (info.isAbsolute() && QFileInfo(folder).isDir())
            return folder;
    }
    // Checked again on each call, because the folder may have been removed or unmounted since it
    // was remembered.
    if (!LastFolder.isEmpty() && QFileInfo(LastFolder).isDir())
        return LastFolder;
    const QString documents = GetDocumentsFolder();
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void TUserPrompts::RememberChoice(const QString &chosen)
{
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    // A chosen folder is kept as it is, while a file gives its parent: "/data/out.sql" is
    // remembered as /data. The file need not exist yet, as when saving under a new name.
    LastFolder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

void TUserPrompts::ForgetLastFolder()
{
    LastFolder.clear();
}
