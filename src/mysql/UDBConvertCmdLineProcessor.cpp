#include "mysql/UDBConvertCmdLineProcessor.h"

#include "frame/USessionObjectFactory.h"
#include "frame/base/UFileUtil.h"
#include "frame/base/UMyIniFile.h"
#include "mysql/UConvertSessionCmdHandler.h"
#include "mysql/UDBLogon.h"
#include "mysql/UDBObjectFactory.h"
#include "mysql/UUniSqlExecutor.h"

#include <QFileInfo>

bool TDBConvertCmdLineProcessor::Process()
{
    FSessionFileName = ArgumentValue(QStringLiteral("session"));
    if (!Logon()) return false;
    FWorkspaceFileName = ArgumentValue(QStringLiteral("workspace"));
    if (!FWorkspaceFileName.isEmpty()) {
        RunWorkspace();
        return true;
    }
    if (!FSessionFileName.isEmpty()) {
        RunSessionFile();
        return true;
    }
    const std::pair<const char *, const char *> sqlArguments[] = {{"source_sql", "source"}, {"dest_sql", "dest"}, {"sql", "check"}};
    for (const auto &[argument, kind] : sqlArguments) {
        FSqlFileName = ArgumentValue(QLatin1String(argument));
        if (FSqlFileName.isEmpty()) continue;
        FSqlTargetKind = QLatin1String(kind);
        ExecuteSqlFile();
        break;
    }
    return true;
}

bool TDBConvertCmdLineProcessor::HasLogonArguments() const
{
    for (const QString &argument : FArguments) {
        const qsizetype equals = argument.indexOf(u'=');
        const QString name = (equals < 0 ? QString() : argument.left(equals)).toLower();
        if (name.contains(u"database") || name.contains(u"server")) return true;
    }
    return false;
}

bool TDBConvertCmdLineProcessor::SessionHasSection(const QString &section) const
{
    if (FSessionFileName.isEmpty() || !QFileInfo::exists(FSessionFileName)) return false;
    return TMyIniFile(QFileInfo(FSessionFileName).absoluteFilePath()).ReadSections().contains(section, Qt::CaseInsensitive);
}

bool TDBConvertCmdLineProcessor::Logon()
{
    if (!FSourceDBObjectFactory && !FDestDBObjectFactory) return true;
    const bool byArguments = HasLogonArguments();
    bool sourceLoggedOn = false;
    try {
        if (FSourceDBObjectFactory) {
            TDBLogon *logon = FSourceDBObjectFactory->GetLogon();
            if (byArguments) sourceLoggedOn = logon->LogonByCmdParams(FArguments);
            else if (SessionHasSection(QStringLiteral("SourceDB"))) sourceLoggedOn = logon->LogonByIni(FSessionFileName, QStringLiteral("SourceDB"));
            else if (FSourceDBObjectFactory == FDestDBObjectFactory && SessionHasSection(QStringLiteral("TargetDB")))
                sourceLoggedOn = logon->LogonByIni(FSessionFileName, QStringLiteral("TargetDB"));
            else {
                LogError(QStringLiteral("Can not logon Source DB, no cmd params, no ini values."));
                return false;
            }
            if (!sourceLoggedOn) return false;
        }
        if (FDestDBObjectFactory && FDestDBObjectFactory != FSourceDBObjectFactory) {
            TDBLogon *logon = FDestDBObjectFactory->GetLogon();
            if (byArguments) return logon->LogonByCmdParams(FArguments);
            if (SessionHasSection(QStringLiteral("TargetDB"))) return logon->LogonByIni(FSessionFileName, QStringLiteral("TargetDB"));
            LogError(QStringLiteral("Can not logon Target DB, no cmd params, no ini values."));
            return false;
        }
        return sourceLoggedOn;
    } catch (const std::exception &e) {
        LogError(QString::fromUtf8(e.what()));
        return sourceLoggedOn;
    }
}

void TDBConvertCmdLineProcessor::RunWorkspace()
{
    if (!QFileInfo::exists(FWorkspaceFileName)) {
        LogError(QStringLiteral("workspace file: %1 not exists.").arg(FWorkspaceFileName));
        Worsen(TCmdLineResult::clrFailed);
        return;
    }
    LogInfo(FWorkspaceFileName);
    QString text;
    try {
        text = LoadTextFile(FWorkspaceFileName);
    } catch (const Exception &e) {
        LogError(e.Message());
        Worsen(TCmdLineResult::clrFailed);
        return;
    }
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // after the last line break
    for (const QString &line : lines) {
        FSessionFileName = line;
        // One session that cannot be loaded or run must not cost the sessions after it.
        try {
            RunSessionFile();
        } catch (const std::exception &e) {
            LogError(QString::fromUtf8(e.what()));
            Worsen(TCmdLineResult::clrFailed);
        }
    }
}

void TDBConvertCmdLineProcessor::RunSessionFile()
{
    if (!QFileInfo::exists(FSessionFileName)) {
        LogError(QStringLiteral("session file: %1 not exists.").arg(FSessionFileName));
        Worsen(TCmdLineResult::clrFailed);
        return;
    }
    LogInfo(FSessionFileName);
    if (!FSessionObjectFactory || !FSessionObjectFactory->IsSessionFileExt(FSessionFileName)) {
        LogError(QStringLiteral("invalid session file: %1").arg(FSessionFileName));
        Worsen(TCmdLineResult::clrFailed);
        return;
    }
    TConvertSessionCmdHandler handler(FSessionObjectFactory);
    Worsen(handler.RunSession(FSessionFileName, FLogFileName));
}

void TDBConvertCmdLineProcessor::ExecuteSqlFile()
{
    TDBObjectFactory *factory = nullptr;
    if (FSqlTargetKind == u"source") factory = FSourceDBObjectFactory;
    else if (FSqlTargetKind == u"dest") factory = FDestDBObjectFactory;
    else factory = FSourceDBObjectFactory ? FSourceDBObjectFactory : FDestDBObjectFactory;
    if (!factory) {
        LogError(QStringLiteral("can not execute sql file, check your parameter sql/source_sql/dest_sql."));
        Worsen(TCmdLineResult::clrFailed);
        return;
    }
    LogInfo(QStringLiteral("start execute sql."));
    try {
        TUniSqlExecutor executor(factory->GetConnection());
        const QString text = LoadTextFile(FSqlFileName);
        LogInfo(text);
        executor.Execute(text);
    } catch (const std::exception &e) {
        LogError(QStringLiteral("exception: ") + QString::fromUtf8(e.what()));
        Worsen(TCmdLineResult::clrFailed);
    }
    LogInfo(QStringLiteral("end execute sql."));
}
