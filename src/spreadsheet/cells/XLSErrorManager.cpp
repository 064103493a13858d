/*
 * Builds the text for an error or warning code, counts it and hands it on. Error and Warning both
 * record the code, format through MessageText, append to Messages if asked, then call OnError.
 * Only Error can throw, and only when there is neither a handler nor a kept message, so callers
 * must expect it to return.
 */
#include "spreadsheet/cells/XLSErrorManager.h"

QString TXLSErrorManager::CodeText(int code)
{
    switch (code) {
    case XLSErrorCode::UnknownEncryption: return QStringLiteral("Unknown type of encryption");
    case XLSErrorCode::PasswordMissing:
        return QStringLiteral("File is encrypted, password missing. If you think the file is unencrypted, try "
                              "\"VelvetSweatshop\"");
    case XLSErrorCode::PasswordWrong: return QStringLiteral("File is encrypted, password is wrong.");
    case XLSErrorCode::XmlReadError: return QStringLiteral("XML read error: \"%s\"");
    default: return QString();
    }
}

QString TXLSErrorManager::MessageText(char prefix, int code, const QString &text)
{
    QString body = CodeText(code);
    const qsizetype at = body.indexOf(QLatin1String("%s"));
    // Only the first "%s" is replaced, so one inside text survives; a code without a placeholder
    // drops text.
    if (at >= 0) body.replace(at, 2, text);
    return QLatin1Char(prefix) + QString::number(code) + QStringLiteral(": ") + body;
}

void TXLSErrorManager::Error(const QString &text, int code)
{
    FLastError = code;
    // An ignored error still changes LastError but is not counted.
    if (IgnoreErrors) return;
    ++FErrors;
    const QString message = MessageText('E', code, text);
    if (KeepMessages) Messages.append(message);
    if (OnError) {
        OnError(xelError, message);
        return;
    }
    if (!KeepMessages) throw EXLSError(code, message);
}

void TXLSErrorManager::Warning(const QString &text, int code)
{
    if (code == XLSErrorCode::XmlReadError && IgnoreWarning2001) return;
    FLastError = code;
    ++FWarnings;
    const QString message = MessageText('W', code, text);
    if (KeepMessages) Messages.append(message);
    if (OnError) OnError(xelWarning, message);
}
