#pragma once
// The spreadsheet-to-database application: this system's session object factory, no source
// database, and the windowed run with the main window.
//
// The windows live in the window library, above this one; the program installs them through
// TWindowedRun before the application object is made.
#include "frame/UDBConvertApp.h"

#include <functional>

class QObject;

struct TWindowedRun {
    // Titles the application "Rondelo", creates the main window and runs the event loop until it
    // closes; answers the loop's exit code.
    std::function<int()> RunMainWindow;
    // Starts the update check (its notice window on this thread, the check on a worker thread).
    std::function<void()> StartUpdateCheck;
    // Waits for the update-check worker; called before the application object is freed.
    std::function<void()> WaitForUpdateCheck;
    // A new "Options" dialog; the caller shows and frees it.
    std::function<QObject *()> NewOptionsDialog;
};

class TFenmarq : public TDBConvertApp {
public:
    ~TFenmarq() override;

    static void SetWindowedRun(TWindowedRun windowedRun);

    int RunGUI() override;
    void StartUpdateCheck() override;
    void NewSessionObjectFactory() override;
    void InitSourceDBName() override;
    // The "Options" dialog, or null when no window library is installed.
    QObject *NewOptionsDialog();

protected:
    using TDBConvertApp::TDBConvertApp;
};
