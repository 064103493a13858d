#pragma once
// The error sink of the workbook component. An error is raised as "E" + code + ": " + the code's
// text; a warning never raises. Warning 2001 (unknown XML names) is ignored by default.
#include "frame/base/UException.h"

#include <QString>
#include <QStringList>
#include <functional>

enum TXLSErrorLevel { xelMessage, xelHint, xelWarning, xelError, xelFatal, xelDebug };

// The error a reader of the component raises; Code is the error manager's code (1002, 1003, ...).
class EXLSError : public Exception {
public:
    EXLSError(int code, QString message) : Exception(std::move(message)), FCode(code) {}
    int Code() const { return FCode; }

private:
    int FCode;
};

namespace XLSErrorCode {
constexpr int UnknownEncryption = 1002;
constexpr int PasswordMissing = 1003;
constexpr int PasswordWrong = 1004;
constexpr int XmlReadError = 2001;
}  // namespace XLSErrorCode

class TXLSErrorManager {
public:
    using TErrorEvent = std::function<void(TXLSErrorLevel level, const QString &message)>;

    // Raises EXLSError unless an event takes it or messages are kept; text goes where the code's
    // text has "%s".
    void Error(const QString &text, int code);
    void Warning(const QString &text, int code);

    // "E" or "W" + code + ": " + the code's text with text inserted.
    static QString MessageText(char prefix, int code, const QString &text);
    // The text of a code, empty for a code without one.
    static QString CodeText(int code);

    int LastError() const { return FLastError; }
    int HintCount() const { return FHints + FWarnings + FErrors + FFatals; }
    int WarningCount() const { return FWarnings + FErrors + FFatals; }
    int ErrorCount() const { return FErrors + FFatals; }
    int FatalCount() const { return FFatals; }

    TErrorEvent OnError;
    bool KeepMessages = false;
    QStringList Messages;          // with KeepMessages: every message
    bool IgnoreErrors = false;
    bool IgnoreWarning2001 = true;

private:
    int FLastError = 0;
    int FHints = 0, FWarnings = 0, FErrors = 0, FFatals = 0;
};
