#include "app/UWindowedRun.h"

#include "frame/UFenmarq.h"
#include "ui/UWindowedRunUI.h"

#include <QMessageBox>

namespace {

void ShowErrorReport(const QString &message)
{
    QMessageBox::critical(nullptr, QStringLiteral("Rondelo"), message);
}

} // namespace

void InstallWindowedRun()
{
    TWindowedRun run;
    run.RunMainWindow = RunMainWindow;
    run.NewOptionsDialog = NewOptionsDialog;
    TFenmarq::SetWindowedRun(std::move(run));
    TApp::SetErrorReportHandler(ShowErrorReport);
}
