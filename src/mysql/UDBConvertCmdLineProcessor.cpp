/*
 * Runs a saved session, a workspace of sessions or an SQL file after logging on to the database
 * factories. Process picks the work by the precedence of the arguments, and the logon takes its
 * values either from the arguments or from sections of the session file, so the session name must
 * be known before Logon. The Run and Execute methods return nothing: they read their file name
 * from a member, log what went wrong and pass the outcome to Worsen, which keeps the worst one for
 * the exit code.
 */
#include "mysql/UDBConvertCmdLineProcessor.h"

#include "frame/USessionObjectFactory.h"
#include "frame/base/UFileUtil.h"
#include "frame/base/UMyIniFile.h"
#include "mysql/UConvertSessionCmdHandler.h"
#include "mysql/UDBLogon.h"
#include "mysql/UDBLogonOption.h"
#include "mysql/UDBObjectFactory.h"
#include "mysql/UUniSqlExecutor.h"

#include <QFile>
#include <QFileInfo>

namespace {
// The arguments that name what a run does, in their order of precedence.
const char *const kRunArguments[] = {"workspace", "session", "source_sql", "dest_sql", "sql"};
}  // namespace

// False means that there was nothing to run or no logon. Once work has started the return is true
// even if that work failed, since the failure is already in the result.
bool TDBConvertCmdLineProcessor::Process()
{
    // A logon alone does nothing the caller asked for: said before connecting, so a script never
    // takes such a call for a finished import.
    if (!HasSomethingToRun()) {
        LogError(QStringLiteral("Nothing to run: give session=, workspace= or sql="));
        return false;
    }
    FSessionFileName = ArgumentValue(QStringLiteral("session"));
    if (!Logon()) return false;
    // With both workspace= and session= given, the session file serves only as a source of logon
    // values; RunWorkspace then overwrites its name with each line.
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
    // The first argument with a value wins and the loop stops: with dest_sql= and sql= both given,
    // only the dest_sql file is executed. The paired word tells ExecuteSqlFile which factory to
    // use.
    for (const auto &[argument, kind] : sqlArguments) {
        FSqlFileName = ArgumentValue(QLatin1String(argument));
        if (FSqlFileName.isEmpty()) continue;
        FSqlTargetKind = QLatin1String(kind);
        ExecuteSqlFile();
        break;
    }
    return true;
}

QStringList TDBConvertCmdLineProcessor::KnownArgumentNames() const
{
    QStringList names = TCmdLineProcessor::KnownArgumentNames();
    for (const char *name : kRunArguments) names << QLatin1String(name);
    return names << LogonArgumentNames();
}

bool TDBConvertCmdLineProcessor::HasSomethingToRun() const
{
    for (const char *name : kRunArguments)
        if (!ArgumentValue(QLatin1String(name)).isEmpty()) return true;
    return false;
}

// The destination factory is asked first, the source one only when there is no destination. If a
// link of the chain is missing the list is empty, and CheckArguments then turns down every logon
// argument as unknown.
QStringList TDBConvertCmdLineProcessor::LogonArgumentNames() const
{
    TDBObjectFactory *factory = FDestDBObjectFactory ? FDestDBObjectFactory : FSourceDBObjectFactory;
    if (!factory || !factory->GetLogon() || !factory->GetLogon()->GetLogonOption()) return {};
    return factory->GetLogon()->GetLogonOption()->GetCmdParamNames();
}

QString TDBConvertCmdLineProcessor::UsageText() const
{
    QString logon;
    const QStringList names = LogonArgumentNames();
    // Names are taken two at a time, the long one and its short form; the bound i + 1 keeps an
    // unpaired last name from being read past the end.
    for (qsizetype i = 0; i + 1 < names.size(); i += 2)
        logon += QStringLiteral("  %1=VALUE (or %2=VALUE)\n").arg(names[i], names[i + 1]);
    return QStringLiteral(
               "Usage: rondelo name=value ...\n"
               "Runs a saved import session, a workspace of sessions or an SQL file without a window.\n"
               "\n"
               "  session=FILE      session file (.xlf or .xln) to run; without logon arguments\n"
               "                    its \"TargetDB\" section is the logon\n"
               "  workspace=FILE    text file naming one session file per line, run in order\n"
               "  sql=FILE          SQL file to execute on the database\n"
               "  dest_sql=FILE     SQL file to execute on the destination database\n"
               "  source_sql=FILE   SQL file for a source database (there is none here)\n"
               "  logfile=FILE      file that receives the run's log lines\n"
               "\n"
               "Logon (a server or database argument below makes the logon come from the\n"
               "arguments instead of the session file; no other logon name is accepted):\n") +
           logon +
           QStringLiteral(
               "\n"
               "Example:\n"
               "  rondelo session=/data/orders.xlf logfile=/data/orders.log \\\n"
               "      mysql_server=127.0.0.1 mysql_port=3306 mysql_database=shop \\\n"
               "      mysql_username=loader mysql_password=secret\n"
               "\n"
               "Errors and each item's summary lines are printed on standard error.\n"
               "Exit codes: 0 success (also --help and -h), 1 failed, 2 some rows or workbooks failed.\n"
               "A run stopped by the error limit or a server gone for good exits 1.");
}

QString TDBConvertCmdLineProcessor::SessionFileProblem() const
{
    const QFileInfo info(FSessionFileName);
    if (!info.exists()) return QStringLiteral("session file: %1 not exists.").arg(FSessionFileName);
    // A folder also passes the exists test, so it is singled out here to get a message of its own
    // before the attempt to open it.
    if (info.isDir()) return QStringLiteral("session file: %1 can not be read: it is a folder.").arg(FSessionFileName);
    QFile file(FSessionFileName);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("session file: %1 can not be read: %2.").arg(FSessionFileName, file.errorString());
    return QString();
}

bool TDBConvertCmdLineProcessor::IsLogonSwitchName(const QString &name)
{
    // "mysql_server" and "mysql_database" qualify, "mysql_username" does not: a user name or
    // password alone leaves the logon with the session file.
    return name.contains(u"database", Qt::CaseInsensitive) || name.contains(u"server", Qt::CaseInsensitive);
}

// Only the name counts, not the value, so even "mysql_server=" with nothing behind it moves the
// logon to the arguments.
bool TDBConvertCmdLineProcessor::HasLogonArguments() const
{
    for (const QString &argument : FArguments) {
        const qsizetype equals = argument.indexOf(u'=');
        if (equals < 0) continue;
        const QString name = argument.left(equals);
        if (IsLogonSwitchName(name) && IsKnownArgumentName(name)) return true;
    }
    return false;
}

bool TDBConvertCmdLineProcessor::SessionHasSection(const QString &section) const
{
    // A missing or unreadable file has no sections; Logon has said which it is.
    if (FSessionFileName.isEmpty() || !SessionFileProblem().isEmpty()) return false;
    return TMyIniFile(QFileInfo(FSessionFileName).absoluteFilePath()).ReadSections().contains(section, Qt::CaseInsensitive);
}

// Arguments go before the session file, and for the source the "SourceDB" section goes before
// "TargetDB". With two separate factories both logons are tried in turn, and a source that returns
// false ends the method before the destination is touched. Without any factory there is nothing to
// log on to, which counts as success.
bool TDBConvertCmdLineProcessor::Logon()
{
    if (!FSourceDBObjectFactory && !FDestDBObjectFactory) return true;
    const bool byArguments = HasLogonArguments();
    // Without logon arguments the session file is the logon: say first why it cannot serve.
    if (!byArguments && !FSessionFileName.isEmpty()) {
        const QString problem = SessionFileProblem();
        if (!problem.isEmpty()) LogError(problem);
    }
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
        // When one factory plays both parts, the source branch has already logged it on, so a
        // second logon is skipped.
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
    // Only CR LF pairs divide the text. "a.xlf\r\nb.xlf\r\n" splits into three parts, of which the
    // empty last one is dropped; an empty line in the middle stays and is reported as a session
    // file that does not exist.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // after the last line break
    for (const QString &line : lines) {
        // RunSessionFile reads the name from this member. A relative name is resolved against the
        // process's current folder, not the workspace file's.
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
    const QString problem = SessionFileProblem();
    if (!problem.isEmpty()) {
        LogError(problem);
        Worsen(TCmdLineResult::clrFailed);
        return;
    }
    LogInfo(FSessionFileName);
    // The null test must stay first, as the extension test calls through the factory.
    if (!FSessionObjectFactory || !FSessionObjectFactory->IsSessionFileExt(FSessionFileName)) {
        LogError(QStringLiteral("invalid session file: %1").arg(FSessionFileName));
        Worsen(TCmdLineResult::clrFailed);
        return;
    }
    TConvertSessionCmdHandler handler(FSessionObjectFactory);
    // Worsen only ever lowers the result, so in a workspace a later good session does not hide an
    // earlier failure.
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
        // Getting the connection and loading the file are inside the guard too, so their errors
        // are logged and fail the run like an error in the SQL itself.
        TUniSqlExecutor executor(factory->GetConnection());
        const QString text = LoadTextFile(FSqlFileName);
        // Logged before execution, so the log shows the text even when running it fails.
        LogInfo(text);
        executor.Execute(text);
    } catch (const std::exception &e) {
        LogError(QStringLiteral("exception: ") + QString::fromUtf8(e.what()));
        Worsen(TCmdLineResult::clrFailed);
    }
    // Written after a failure as well; this line says that the attempt is over, not that it
    // succeeded.
    LogInfo(QStringLiteral("end execute sql."));
}
