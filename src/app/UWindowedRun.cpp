/*
 * Connects the window classes to the frame through function hooks, so the frame can open windows
 * without naming their classes. The entry function makes the application object first, then
 * installs the hooks, and hands the object back for the caller to own.
 */
#include "app/UWindowedRun.h"

#include "app/UGuardedApplication.h"
#include "frame/UFenmarq.h"
#include "tasks/TaskList.h"
#include "ui/UBatchFileCreateDlg.h"
#include "ui/UExceptionReportDlg.h"
#include "ui/UFormManager.h"
#include "ui/UNotifyUpdateDlg.h"
#include "ui/UWindowedRunUI.h"

#include <QApplication>

namespace {

// The window library opens the task windows through these two hooks, since the task library
// sits above it.
void InstallTaskWindows()
{
    TConvertFormManager::TaskListRunner = [](QWidget *mainForm) { ShowTaskListWindow(mainForm); };
    TLogonBatchFileCreateDlg::ScheduleTaskRunner = [](QWidget *parent, const QString &batchFile) {
        // The form lives on the stack: exec blocks until it closes, and the new task is set up
        // before that.
        TTaskListForm taskList(parent);
        taskList.NewTaskForApplication(batchFile);
        taskList.exec();
    };
}

} // namespace

void InstallWindowedRun()
{
    TWindowedRun run;
    run.RunMainWindow = RunMainWindow;
    run.NewOptionsDialog = NewOptionsDialog;
    run.StartUpdateCheck = TNotifyUpdateDlg::NotifyUpdate;
    run.WaitForUpdateCheck = [] { TNotifyUpdateDlg::WaitForChecks(false); };
    TFenmarq::SetWindowedRun(std::move(run));
    TApp::SetErrorReportHandler(ShowExceptionReport);
    TApp::SetErrorMessageHandler(ShowErrorMessage);
    InstallTaskWindows();
}

QCoreApplication *RondeloStartWindowedRun(int &argc, char **argv)
{
    // argc stays a reference all the way, because QApplication keeps using it after construction.
    auto *application = new TGuardedApplication<QApplication>(argc, argv);
    InstallWindowedRun();
    return application;
}
