/*
 * Asks for a session, log and batch file name, writes the batch file through TLogonBatchOptions
 * and then shows it or hands it to the task scheduler hook. The dialog owns its options: a caller
 * puts the logons, kind and session file in first, Execute shows them, and WriteFiles copies the
 * edited names back before validating. Both finishing buttons go through WriteFiles, and Result
 * tells the caller whether one of them succeeded. InstallSessionDialogs plugs this dialog and the
 * save dialog into the core, which reaches them through callbacks alone.
 */
#include "ui/UBatchFileCreateDlg.h"

#include "frame/ULogonBatchFileCreator.h"
#include "frame/ULogonBatchOptions.h"
#include "frame/USessionManager.h"
#include "ui/UFileNameEdit.h"
#include "ui/USessionSaveDlg.h"
#include "ui/UUserPrompts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The default BatchFileViewer. A file that cannot be opened shows no window and no message;
// otherwise the whole text is read as UTF-8 and shown until the user closes it.
void ShowBatchFileText(QWidget *parent, const QString &batchFile)
{
    QFile file(batchFile);
    if (!file.open(QIODevice::ReadOnly)) return;
    QDialog viewer(parent);
    viewer.setWindowTitle(QStringLiteral("Text"));
    auto *layout = new QVBoxLayout(&viewer);
    auto *memLog = new QPlainTextEdit(QString::fromUtf8(file.readAll()), &viewer);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setReadOnly(true);
    layout->addWidget(memLog);
    viewer.resize(600, 300);
    TUserPrompts::ExecDialog(viewer);
}

// The name with its own extension replaced. Only the file name's extension counts: a folder
// whose name happens to contain the same extension stays as it is.
QString WithExtension(const QString &fileName, const QString &newExt)
{
    // The suffix is what follows the last dot, and the extra 1 removes that dot: "/a/run.ses" has
    // 10 characters and a suffix of 3, so left(6) keeps "/a/run" and ".log" is added. "/a/run" has
    // no suffix and simply gets the extension appended.
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty()) return fileName + newExt;
    return fileName.left(fileName.size() - suffix.size() - 1) + newExt;
}

} // namespace

// Starts empty. The constructor looks at it once to decide whether the schedule button shows, so
// it must be installed before a dialog is created.
std::function<void(QWidget *, const QString &)> TLogonBatchFileCreateDlg::ScheduleTaskRunner;
std::function<void(QWidget *, const QString &)> TLogonBatchFileCreateDlg::BatchFileViewer = ShowBatchFileText;

TLogonBatchFileCreateDlg::TLogonBatchFileCreateDlg(QWidget *parent)
    : QDialog(parent), FOptions(std::make_unique<TLogonBatchOptions>())
{
    setObjectName(QStringLiteral("LogonBatchFileCreateDlg"));
    setWindowTitle(QStringLiteral("Create Batch File"));
    auto *layout = new QGridLayout(this);
    auto addRow = [&](int row, const char *labelName, const QString &caption, const char *editName) {
        auto *label = new QLabel(caption, this);
        label->setObjectName(QLatin1String(labelName));
        auto *edit = new TFileNameEdit(this);
        edit->setObjectName(QLatin1String(editName));
        layout->addWidget(label, row, 0);
        // The edit spans two columns because the bottom row puts three buttons side by side.
        layout->addWidget(edit, row, 1, 1, 2);
        return std::pair{label, edit};
    };
    auto session = addRow(0, "lblSessionFile", QStringLiteral("Session File"), "edtSessionFile");
    lblSessionFile = session.first;
    edtSessionFile = session.second;
    edtLogFile = addRow(1, "lblLogFile", QStringLiteral("Log File"), "edtLogFile").second;
    edtBatchFile = addRow(2, "lblBatchFile", QStringLiteral("Batch File"), "edtBatchFile").second;
    edtSessionFile->SetFilter(TSessionSaveDlg::SessionFilter());
    edtLogFile->SetForSaving(true);
    edtLogFile->SetDefaultExt(QStringLiteral("log"));
    edtLogFile->SetFilter(QStringLiteral("Log files (*.log)"));
    // The batch files of this system are shell scripts.
    edtBatchFile->SetForSaving(true);
    edtBatchFile->SetDefaultExt(QStringLiteral("sh"));
    edtBatchFile->SetFilter(QStringLiteral("Batch files (*.sh)"));
    auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    lblSourceDBType = label("lblSourceDBType");
    lblSourceDBOptionString = label("lblSourceDBOptionString");
    lblDestDBType = label("lblDestDBType");
    lblDestDBOptionString = label("lblDestDBOptionString");
    layout->addWidget(lblSourceDBType, 3, 0, 1, 3);
    layout->addWidget(lblSourceDBOptionString, 4, 0, 1, 3);
    layout->addWidget(lblDestDBType, 5, 0, 1, 3);
    layout->addWidget(lblDestDBOptionString, 6, 0, 1, 3);
    auto *btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    auto *btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnScheduleTask = new QPushButton(QStringLiteral("Create && Schedule Task"), this);
    btnScheduleTask->setObjectName(QStringLiteral("btnScheduleTask"));
    btnScheduleTask->setVisible(static_cast<bool>(ScheduleTaskRunner));
    layout->addWidget(btnScheduleTask, 7, 0);
    layout->addWidget(btnOK, 7, 1);
    layout->addWidget(btnCancel, 7, 2);
    connect(btnOK, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(btnScheduleTask, &QPushButton::clicked, this, [this] { ScheduleTaskClicked(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        Result = false;
        reject();
    });
    resize(620, 260);
}

// Defined here, where TLogonBatchOptions is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
TLogonBatchFileCreateDlg::~TLogonBatchFileCreateDlg() = default;

// Any kind other than "task" leaves the label and RunKind as they are, so a dialog once switched
// to a task is not switched back by a later call.
void TLogonBatchFileCreateDlg::SetKind(const QString &kind)
{
    if (kind.toLower() != QStringLiteral("task")) return;
    lblSessionFile->setText(QStringLiteral("Task File"));
    FOptions->RunKind = QStringLiteral("task");
}

// An empty name clears the session field but leaves the log and batch names alone. Any other name
// overwrites both, including what the user typed there.
void TLogonBatchFileCreateDlg::SetSessionFile(const QString &fileName)
{
    edtSessionFile->setText(fileName);
    if (fileName.isEmpty()) return;
    edtLogFile->setText(WithExtension(fileName, QStringLiteral(".log")));
    edtBatchFile->setText(WithExtension(fileName, QLatin1String(TLogonBatchOptions::DefaultBatchExt)));
}

// The logon labels are filled from the options at this moment, so the logons must be set
// beforehand; a side without a logon text keeps its labels unchanged.
bool TLogonBatchFileCreateDlg::Execute()
{
    const QString source = FOptions->GetSourceLogonText();
    if (!source.isEmpty()) {
        lblSourceDBType->setText(source + QStringLiteral(" (Source DB)"));
        lblSourceDBOptionString->setText(FOptions->GetSourceCommandLine());
    }
    const QString target = FOptions->GetTargetLogonText();
    if (!target.isEmpty()) {
        lblDestDBType->setText(target + QStringLiteral(" (Target DB)"));
        lblDestDBOptionString->setText(FOptions->GetTargetCommandLine());
    }
    // Cleared before showing, so that closing the window by Escape or its frame answers false,
    // even if the same dialog succeeded earlier.
    Result = false;
    TUserPrompts::ExecDialog(*this);
    return Result;
}

// Validate and MakeBatchFile work on the options, not on the fields, so the names are copied
// first. On false the reason has already been shown and no batch file was made; the callers then
// return without accept, which keeps the dialog open for correction.
bool TLogonBatchFileCreateDlg::WriteFiles()
{
    FOptions->SessionFile = edtSessionFile->text();
    FOptions->LogFile = edtLogFile->text();
    FOptions->BatchFile = edtBatchFile->text();
    if (!FOptions->Validate()) {
        TUserPrompts::ShowMessage(this, FOptions->ErrorText);
        return false;
    }
    FOptions->MakeBatchFile();
    return true;
}

void TLogonBatchFileCreateDlg::OkClicked()
{
    if (!WriteFiles()) return;
    TUserPrompts::ShowMessage(this, QStringLiteral("File ") + FOptions->BatchFile + QStringLiteral(" Created."));
    Result = true;
    // Called before accept, so the viewer opens over this dialog while it is still on screen.
    if (BatchFileViewer) BatchFileViewer(this, FOptions->BatchFile);
    accept();
}

void TLogonBatchFileCreateDlg::ScheduleTaskClicked()
{
    if (!WriteFiles()) return;
    // The batch file already exists when the runner gets its path. The runner returns nothing, so
    // Result becomes true whatever the user does there.
    if (ScheduleTaskRunner) ScheduleTaskRunner(this, FOptions->BatchFile);
    Result = true;
    accept();
}

namespace {

// The request carries values both ways. It is changed only after the user confirms; on cancel it
// returns false with the request as it came.
bool ShowSaveDialog(TSessionSaveRequest &request)
{
    TSessionSaveDlg dialog(QApplication::activeWindow());
    dialog.SetDefaultExt(request.DefaultExt);
    dialog.edtSessionFile->setText(request.FileName);
    dialog.lblSessionDesc->setText(request.Description);
    if (!dialog.Execute()) return false;
    request.FileName = dialog.edtSessionFile->text();
    request.MakeBatch = dialog.MakeBatch;
    return true;
}

bool ConfirmYesNo(const QString &text)
{
    return TUserPrompts::AskYesNo(QApplication::activeWindow(), text);
}

// Works on the new dialog's own options: the logons, kind and session file are copied in, and
// nothing the user edits goes back to the caller's options.
void RunBatchFileDialog(TLogonBatchOptions &options)
{
    TLogonBatchFileCreateDlg dialog(QApplication::activeWindow());
    dialog.Options().SourceLogonOption = options.SourceLogonOption;
    dialog.Options().TargetLogonOption = options.TargetLogonOption;
    dialog.SetKind(options.RunKind);
    dialog.SetSessionFile(options.SessionFile);
    dialog.Execute();
}

} // namespace

void InstallSessionDialogs()
{
    // The two callbacks are matched by position: the yes/no question first, then the save dialog.
    TSessionManager::SetDialogs({ConfirmYesNo, ShowSaveDialog});
    TLogonBatchFileCreator::SetDialogRunner(RunBatchFileDialog);
}
