/*
 * Backs the batch-file dialog: it checks the logons, stores them in the session file and writes a
 * shell script that starts the program with that session. The script names only the session and
 * log files, so the logons must be in the session file before it runs. Database work goes through
 * the application's services, and a logon option that is not set is passed over.
 */
#include "frame/ULogonBatchOptions.h"

#include "frame/UDBConvertApp.h"
#include "frame/base/UException.h"

#include <QFile>
#include <QSaveFile>

namespace {

TDBAppServices *ServicesFor(TDBLogonOption *option)
{
    // Null also stands for an option that is not set, so callers need just one test.
    return option ? TDBConvertApp::GetDBAppServices() : nullptr;
}

} // namespace

bool TLogonBatchOptions::Validate()
{
    for (TDBLogonOption *option : {SourceLogonOption, TargetLogonOption}) {
        if (TDBAppServices *services = ServicesFor(option)) {
            QString errorText;
            if (!services->ValidateLogonOption(option, errorText)) {
                ErrorText = errorText;
                // The first bad logon ends the check, source before target; the base class's
                // checks run only when both pass.
                return false;
            }
        }
    }
    return TBatchOptions::Validate();
}

void TLogonBatchOptions::StoreLogons()
{
    bool stored = false;
    if (TDBAppServices *services = ServicesFor(SourceLogonOption)) {
        services->SaveLogonToSessionFile(SourceLogonOption, SessionFile, QStringLiteral("SourceDB"));
        stored = true;
    }
    if (TDBAppServices *services = ServicesFor(TargetLogonOption)) {
        services->SaveLogonToSessionFile(TargetLogonOption, SessionFile, QStringLiteral("TargetDB"));
        stored = true;
    }
    // The file now holds a (scrambled) password: only its owner may read it. Later in-place saves
    // and the ".bak" copy keep the mode.
    if (stored && !QFile::setPermissions(SessionFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                           QFile::WriteUser))
        throw EInOutError(QStringLiteral("Cannot make the session file private: ") + SessionFile);
}

QString TLogonBatchOptions::ShellQuote(const QString &text)
{
    QString quoted = text;
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString TLogonBatchOptions::BatchFileText() const
{
    return QStringLiteral("#!/bin/sh\n") + ShellQuote(GetExeName()) + QStringLiteral("  ") + RunKind +
           QLatin1Char('=') + ShellQuote(SessionFile) + QStringLiteral(" logfile=") + ShellQuote(LogFile) +
           QLatin1Char('\n');
}

void TLogonBatchOptions::MakeBatchFile()
{
    // Stored first: if this raises, no script is written that would start without its logons.
    StoreLogons();
    QSaveFile file(BatchFile);
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier batch file
    // as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(BatchFileText().toUtf8()) < 0 || !file.commit())
        throw EInOutError(QStringLiteral("Unable to write to ") + BatchFile + QStringLiteral(": ") + file.errorString());
    // Done after the commit, when the file stands under its final name; the bits are added to the
    // mode it has.
    QFile::setPermissions(BatchFile, QFile::permissions(BatchFile) | QFile::ExeOwner | QFile::ExeUser |
                                         QFile::ReadOwner | QFile::WriteOwner);
}

QString TLogonBatchOptions::GetSourceLogonText()
{
    TDBAppServices *services = ServicesFor(SourceLogonOption);
    return services ? services->GetLogonTypeName(SourceLogonOption) : QString();
}

QString TLogonBatchOptions::GetTargetLogonText()
{
    TDBAppServices *services = ServicesFor(TargetLogonOption);
    return services ? services->GetLogonTypeName(TargetLogonOption) : QString();
}

QString TLogonBatchOptions::GetSourceCommandLine()
{
    TDBAppServices *services = ServicesFor(SourceLogonOption);
    // Masked because this text is for display; the script does not use it.
    return services ? MaskPassword(services->GetLogonCmdParamsText(SourceLogonOption)) : QString();
}

QString TLogonBatchOptions::GetTargetCommandLine()
{
    TDBAppServices *services = ServicesFor(TargetLogonOption);
    return services ? MaskPassword(services->GetLogonCmdParamsText(TargetLogonOption)) : QString();
}

QString TLogonBatchOptions::MaskPassword(const QString &argumentText)
{
    const QString marker = QStringLiteral("password=\"");
    const int at = argumentText.indexOf(marker);
    if (at < 0)
        return argumentText;
    const int valueStart = at + marker.size();
    // For password="xy" db the value starts at 10 and the closing quote is at 12, so the result is
    // password="******" db. The mask has a fixed length and does not show the password's.
    const int closing = argumentText.indexOf(QLatin1Char('"'), valueStart);
    // Without a closing quote the rest is dropped, since it may all belong to the password.
    const QString after = closing < 0 ? QString() : argumentText.mid(closing + 1);
    return argumentText.left(at) + QStringLiteral("password=\"******\"") + after;
}
