#include "app/UWindowedRun.h"

#include "frame/UFenmarq.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

namespace {

// Until the main window of the window library is ready, the windowed run shows an empty main
// window titled like the program.
int RunMainWindow()
{
    QApplication::setApplicationName(QStringLiteral("Rondelo"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Rondelo"));
    window.resize(900, 600);
    window.show();
    return QApplication::exec();
}

void ShowErrorReport(const QString &message)
{
    QMessageBox::critical(nullptr, QStringLiteral("Rondelo"), message);
}

} // namespace

void InstallWindowedRun()
{
    TWindowedRun run;
    run.RunMainWindow = RunMainWindow;
    TFenmarq::SetWindowedRun(std::move(run));
    TApp::SetErrorReportHandler(ShowErrorReport);
}
