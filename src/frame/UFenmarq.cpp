#include "frame/UFenmarq.h"

#include "frame/UFenmarqSessionObjectFactory.h"

namespace {

TWindowedRun &WindowedRun()
{
    static TWindowedRun windowedRun;
    return windowedRun;
}

} // namespace

TFenmarq::~TFenmarq()
{
    // The update-check worker must not outlive the application object it may report to.
    if (WindowedRun().WaitForUpdateCheck)
        WindowedRun().WaitForUpdateCheck();
}

void TFenmarq::SetWindowedRun(TWindowedRun windowedRun)
{
    WindowedRun() = std::move(windowedRun);
}

int TFenmarq::RunGUI()
{
    if (!WindowedRun().RunMainWindow)
        throw Exception(QStringLiteral("The windowed run is not available in this program."));
    return WindowedRun().RunMainWindow();
}

void TFenmarq::StartUpdateCheck()
{
    if (WindowedRun().StartUpdateCheck)
        WindowedRun().StartUpdateCheck();
}

void TFenmarq::NewSessionObjectFactory()
{
    FSessionObjectFactory = std::make_unique<TFenmarqSessionObjectFactory>();
}

void TFenmarq::InitSourceDBName()
{
    // This system reads workbooks, never a source database.
    FSourceDBName.clear();
}

QObject *TFenmarq::NewOptionsDialog()
{
    return WindowedRun().NewOptionsDialog ? WindowedRun().NewOptionsDialog() : nullptr;
}
