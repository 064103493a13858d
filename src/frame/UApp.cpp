/*
 * Picks one of two runs and ties error reporting to it. With arguments, Run calls RunCommandLine
 * and turns its result into the exit code; without, it sets FGUI and keeps the exception log open
 * around RunGUI, closing it on a normal return and on an exception alike. AppException logs in
 * both runs but reports to the user only once FGUI is set. The two handlers are function statics
 * shared by the whole process, so they can be set before an application object exists.
 */
#include "frame/UApp.h"

#include "frame/base/UExceptionStat.h"
#include "frame/base/UFileLogAppender.h"
#include "frame/base/ULog.h"
#include "frame/base/USystemUtil.h"

#include <QFileInfo>
#include <cstdio>

TApp *GApp = nullptr;

namespace {

TApp::TErrorReportHandler &ErrorReportHandler()
{
    static TApp::TErrorReportHandler handler = nullptr;
    return handler;
}

TApp::TErrorReportHandler &ErrorMessageHandler()
{
    static TApp::TErrorReportHandler handler = nullptr;
    return handler;
}

} // namespace

TCmdLineResult WorseResult(TCmdLineResult a, TCmdLineResult b)
{
    // The enum values are exit codes, not severities: clrPartly is 2 and clrFailed is 1. Ranked
    // here, clrFailed against clrPartly compares 2 with 1 and yields clrFailed, where comparing
    // the raw values would yield clrPartly.
    auto rank = [](TCmdLineResult r) {
        switch (r) {
        case TCmdLineResult::clrSuccess: return 0;
        case TCmdLineResult::clrPartly: return 1;
        case TCmdLineResult::clrFailed: return 2;
        }
        return 2;
    };
    return rank(a) >= rank(b) ? a : b;
}

int ExitCodeOf(TCmdLineResult result)
{
    return static_cast<int>(result);
}

TApp::TApp(const QStringList &processArguments)
{
    // An empty list leaves the name and arguments empty, so IsCommandLine answers false and Run
    // takes the windowed way.
    if (!processArguments.isEmpty()) {
        FAppName = AppNameFromExecutable(processArguments.first());
        FArguments = processArguments.mid(1);
    }
}

TApp::~TApp()
{
    StopExceptionLog();
}

bool TApp::IsCommandLine() const
{
    return !FArguments.isEmpty();
}

TApp *TApp::GetApp()
{
    if (!GApp)
        throw Exception(QStringLiteral("TApp not create."));
    return GApp;
}

bool TApp::IsGUI()
{
    return GApp && GApp->FGUI;
}

QString TApp::AppNameFromExecutable(const QString &executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    const int exe = name.indexOf(QStringLiteral(".exe"));
    if (exe >= 0)
        name.remove(exe, 4);
    return name;
}

int TApp::Run()
{
    TLog::GetGlobalLogger()->Debug(QStringLiteral("Start ") + FAppName);
    if (IsCommandLine()) {
        // A std::exception ends as a debug line and exit code 1, so a calling script still gets a
        // result.
        try {
            return ExitCodeOf(RunCommandLine());
        } catch (const std::exception &e) {
            TLog::GetGlobalLogger()->Debug(QString::fromUtf8(e.what()));
            return ExitCodeOf(TCmdLineResult::clrFailed);
        }
    }
    StartUpdateCheck();
    // Set before RunGUI so that an error raised while the windows are being built already reaches
    // the user.
    FGUI = true;
    StartExceptionLog();
    int exitCode = 0;
    try {
        exitCode = RunGUI();
    } catch (...) {
        StopExceptionLog();
        throw;
    }
    StopExceptionLog();
    return exitCode;
}

TCmdLineResult TApp::RunCommandLine()
{
    return TCmdLineResult::clrFailed;
}

void TApp::StartUpdateCheck() {}

void TApp::StartExceptionLog()
{
    FExceptionLogAppender = TFileLogAppender::NewFileAppender(GetExceptionLogFile());
    // This object owns the appender and the logger gets a plain pointer, which is why
    // StopExceptionLog has to take it out again.
    FExceptionLogAppender->SetErrorLevel();
    TLog::GetGlobalLogger()->AddAppender(FExceptionLogAppender.get());
    TExceptionStat::Install();
}

void TApp::StopExceptionLog()
{
    // Makes a second stop harmless: the destructor calls this again after Run has already closed
    // the log.
    if (!FExceptionLogAppender)
        return;
    // Out of the logger's list first, so no line reaches the sink while it is freed.
    TLog::GetGlobalLogger()->RemoveAppender(FExceptionLogAppender.get());
    FExceptionLogAppender.reset();
    TExceptionStat::Uninstall();
}

QString TApp::GetSystemInfo()
{
    return GetOSVersionText() + QStringLiteral("\r\nSystem Language: ") + GetSystemLanguageName() +
           QStringLiteral("\r\nSystem Decimal Separator: ") + GetSystemDecimalSeparator();
}

void TApp::AppException(const QString &message, bool fault)
{
    TLog::GetGlobalLogger()->Error(message);
    if (FGUI) {
        if (fault)
            ShowErrorReport(message);
        else
            ShowErrorMessage(message);
    }
    // The executor's after-run check must not offer a second report for the same error.
    TExceptionStat::Clear();
}

void TApp::SetErrorReportHandler(TErrorReportHandler handler)
{
    ErrorReportHandler() = handler;
    // The executor's after-run report goes through the same window.
    TExceptionStat::SetErrorReportHandler(handler);
}

void TApp::ShowErrorReport(const QString &message)
{
    if (ErrorReportHandler())
        ErrorReportHandler()(message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

void TApp::SetErrorMessageHandler(TErrorReportHandler handler)
{
    ErrorMessageHandler() = handler;
}

void TApp::ShowErrorMessage(const QString &message)
{
    if (ErrorMessageHandler())
        ErrorMessageHandler()(message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}
