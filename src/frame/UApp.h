#pragma once
// The base of the application object: the application name, the global exception handler, and
// Run, which chooses between the command-line run (any argument) and the windowed run.
#include "frame/base/UException.h"
#include "frame/base/UObject.h"

#include <QString>
#include <QStringList>
#include <memory>

class TLogAppender;

// Abandons the start without a word: raised for a second application object and after a failed
// construction has been reported.
class EAbort : public Exception {
public:
    using Exception::Exception;
};

// How a command-line run ended. A scheduled or scripted run reads it as the process's exit code.
enum class TCmdLineResult { clrSuccess = 0, clrFailed = 1, clrPartly = 2 };

// The worse of two results: a failure outweighs a partial load, which outweighs success.
TCmdLineResult WorseResult(TCmdLineResult a, TCmdLineResult b);
int ExitCodeOf(TCmdLineResult result);

class TApp : public TObject {
public:
    ~TApp() override;

    // True when the process was started with at least one argument.
    virtual bool IsCommandLine() const;
    // The application object; raises "TApp not create." before it exists.
    static TApp *GetApp();
    // Logs "Start <name>", then runs the command line or the windows. Answers the exit code.
    virtual int Run();
    // The command-line run; the base does nothing and fails.
    virtual TCmdLineResult RunCommandLine();
    // The windowed run: main window and event loop until the window closes. Answers its exit code.
    virtual int RunGUI() = 0;
    // Operating system, system language and decimal separator, one per line ("\r\n").
    virtual QString GetSystemInfo();

    // True once the windowed run has begun.
    static bool IsGUI();

    // The global exception handler: every exception that escapes to the event loop ends here. A
    // fault of the program gets the error report; any other error a plain message.
    void AppException(const QString &message, bool fault = true);

    // Starts the update check on a worker thread; the windowed application supplies it.
    virtual void StartUpdateCheck();

    const QString &GetAppName() const { return FAppName; }
    // The arguments after the program's own path.
    const QStringList &GetArguments() const { return FArguments; }

    // The executable's file name without folder, its first ".exe" removed (letter case counts).
    static QString AppNameFromExecutable(const QString &executablePath);

    // The error report window is supplied by the window library; without it a report goes to stderr.
    using TErrorReportHandler = void (*)(const QString &message);
    static void SetErrorReportHandler(TErrorReportHandler handler);
    static void ShowErrorReport(const QString &message);
    // The plain message box for errors the user can act on; without it they go to stderr too.
    static void SetErrorMessageHandler(TErrorReportHandler handler);
    static void ShowErrorMessage(const QString &message);

protected:
    // processArguments: the program's path followed by its arguments, as the process received them.
    explicit TApp(const QStringList &processArguments);

    bool FGUI = false;
    std::unique_ptr<TLogAppender> FExceptionLogAppender;
    QString FAppName;
    QStringList FArguments;

private:
    void StartExceptionLog();
    void StopExceptionLog();
};

// The single application object; set while it exists.
extern TApp *GApp;
