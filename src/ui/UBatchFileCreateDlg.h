#pragma once
// "Create Batch File": a batch file that runs a saved session with the current logon, and
// optionally a scheduled task that runs the batch file.
#include "ui/UFileNameEdit.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class TLogonBatchOptions;

class TLogonBatchFileCreateDlg : public QDialog {
public:
    // The task list's new-task wizard with the batch file as the program to run; installed by the
    // task library. Without it the dialog offers no "Create && Schedule Task".
    static std::function<void(QWidget *parent, const QString &batchFile)> ScheduleTaskRunner;
    // How the written batch file is shown to the user (by default read-only, in a text window).
    static std::function<void(QWidget *parent, const QString &batchFile)> BatchFileViewer;

    explicit TLogonBatchFileCreateDlg(QWidget *parent = nullptr);
    ~TLogonBatchFileCreateDlg() override;

    TLogonBatchOptions &Options() const { return *FOptions; }
    // "task" (any letter case) relabels the session field "Task File".
    void SetKind(const QString &kind);
    // The session file, with the log and batch files named after it.
    void SetSessionFile(const QString &fileName);
    // Fills the logon labels, shows the dialog modally, answers the result flag.
    bool Execute();

    // "OK" and "Create && Schedule Task".
    void OkClicked();
    void ScheduleTaskClicked();

    bool Result = false;
    QLabel *lblSessionFile;
    TFileNameEdit *edtSessionFile;
    TFileNameEdit *edtLogFile;
    TFileNameEdit *edtBatchFile;
    QLabel *lblSourceDBType;
    QLabel *lblSourceDBOptionString;
    QLabel *lblDestDBType;
    QLabel *lblDestDBOptionString;
    QPushButton *btnScheduleTask;

private:
    bool WriteFiles();

    std::unique_ptr<TLogonBatchOptions> FOptions;
};

// Installs the save-session and batch-file dialogs into the session manager and the batch-file
// creator of the core.
void InstallSessionDialogs();
