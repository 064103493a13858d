#pragma once
// The error-level memory log of a windowed run: whatever reaches it at error level or above decides
// whether the error report is offered after the run.
#include <QString>
#include <exception>

class TMemoryLogAppender;

class TExceptionStat {
public:
    static constexpr int ErrorLogMaxChars = 1024;

    // Shows the error report with a message; filled by the windowed program, absent otherwise.
    using TErrorReportHandler = void (*)(const QString &message);
    static void SetErrorReportHandler(TErrorReportHandler handler);

    // Creates the error-level memory log and attaches it to "Global".
    static void Install();
    // Detaches and frees it.
    static void Uninstall();
    static bool HasError();
    static void Clear();
    // When an error was logged: shows the error report with the text, then clears the log.
    static void ReportIfError(const QString &text);
    // The installed log, or nullptr outside Install .. Uninstall.
    static TMemoryLogAppender *GetErrorLog();

    // True for an error that is a fault of the program itself, worth the error report: one that is
    // not the system's own message (a server's answer, a failed logon, a reader's word about its
    // input all are), or a cast the program got wrong. The user can do something about the others,
    // and a plain message says what.
    static bool IsFault(const std::exception &error);
};
