#pragma once
// The command-line run's frame: the arguments as a name=value list and the "cmdline" log written to
// the "logfile" argument's file. The run's result becomes the process's exit code: a scheduled or
// scripted run must be able to see a failure. The error lines also reach standard error, which the
// user at a shell reads and cron mails, so a run without a log file still says what went wrong.
#include "frame/UApp.h"

#include <QString>
#include <QStringList>
#include <memory>

class TFileLogAppender;
class TGlobalLogEcho;
class TLogger;
class TStandardErrorLogAppender;
class TSessionObjectFactory;

class TCmdLineProcessor {
public:
    TCmdLineProcessor();
    virtual ~TCmdLineProcessor();

    void SetSessionObjectFactory(TSessionObjectFactory *factory) { FSessionObjectFactory = factory; }
    // The process's arguments after the program's path.
    void SetArguments(const QStringList &arguments) { FRawArguments = arguments; }

    // "--help" or "-h" prints the usage on standard output and runs nothing. Otherwise
    // ParseArguments; an argument that is not name=value, or whose name no part of the run reads,
    // is an error line followed by the usage on standard error, and nothing runs: a mistyped name
    // would otherwise leave out what it meant to give, and a script would take the run for a
    // success. Then Process inside a guard: an escaping error is logged with its message at error
    // level on "cmdline". False without arguments, after the usage, or when Process failed.
    bool Execute();
    // Success, partly (some rows of some item failed) or failed; any failure along the way counts.
    TCmdLineResult Result() const { return FResult; }

    // The trimmed value of the argument (name without regard to case); empty when absent.
    QString ArgumentValue(const QString &name) const;
    const QStringList &Arguments() const { return FArguments; }

    static bool IsHelpArgument(const QString &argument);
    // The usage: every argument name, an example and the exit codes.
    virtual QString UsageText() const;

protected:
    bool ParseArguments();
    virtual bool Process() { return false; }
    // The argument names this processor reads (lower case).
    virtual QStringList KnownArgumentNames() const { return {QStringLiteral("logfile")}; }
    // The name (as given) is one the run reads.
    virtual bool IsKnownArgumentName(const QString &name) const { return KnownArgumentNames().contains(name.toLower()); }
    void Worsen(TCmdLineResult result) { FResult = WorseResult(FResult, result); }
    void LogInfo(const QString &text);
    void LogError(const QString &text);

    QStringList FRawArguments;
    QStringList FArguments;  // "name=value", value trimmed
    QString FLogFileName;
    TSessionObjectFactory *FSessionObjectFactory = nullptr;
    TLogger *FLogger = nullptr;
    std::unique_ptr<TFileLogAppender> FLogFileAppender;
    std::unique_ptr<TStandardErrorLogAppender> FStandardErrorAppender;
    // The "Global" logger's warnings and errors, into the log file and onto standard error.
    std::unique_ptr<TGlobalLogEcho> FGlobalEcho;
    TCmdLineResult FResult = TCmdLineResult::clrSuccess;

private:
    bool CheckArguments();
};
