#include "app/UWindowedRun.h"

#include "frame/UFenmarq.h"
#include "ui/UExceptionReportDlg.h"
#include "ui/UNotifyUpdateDlg.h"
#include "ui/UWindowedRunUI.h"

void InstallWindowedRun()
{
    TWindowedRun run;
    run.RunMainWindow = RunMainWindow;
    run.NewOptionsDialog = NewOptionsDialog;
    run.StartUpdateCheck = TNotifyUpdateDlg::NotifyUpdate;
    run.WaitForUpdateCheck = [] { TNotifyUpdateDlg::WaitForChecks(false); };
    TFenmarq::SetWindowedRun(std::move(run));
    TApp::SetErrorReportHandler(ShowExceptionReport);
}
