#include "support/ThrowawayAccount.h"

#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <unistd.h>

namespace testenv {

namespace {
QString AccountTool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

// Runs an account tool; its error text when it failed. useradd and userdel of tests that run at
// once wait for each other's lock of the user database, and one that gives up is tried again.
QString RunAccountTool(const QString &program, const QStringList &arguments)
{
    QString error;
    for (int attempt = 0; attempt < 5; ++attempt) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(60000))
            return program + QStringLiteral(" did not finish");
        if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return {};
        error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        // 1 and 10: the password or group file could not be updated (locked).
        if (process.exitCode() != 1 && process.exitCode() != 10)
            break;
        QThread::sleep(1);
    }
    return program + QStringLiteral(": ") + error;
}
}  // namespace

QString TThrowawayAccount::WhyUnavailable()
{
    if (::geteuid() != 0)
        return QStringLiteral("making a throwaway account needs root");
    for (const char *tool : {"useradd", "userdel"}) {
        if (AccountTool(tool).isEmpty())
            return QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
    }
    return {};
}

TThrowawayAccount::TThrowawayAccount(const QString &prefix, const QString &home)
    : FName(prefix + QString::number(::getpid()))
{
    // No group of its own (-N) and no home made (-M): nothing is left to remove but the account.
    FError = RunAccountTool(AccountTool("useradd"),
                            {QStringLiteral("-M"), QStringLiteral("-N"), QStringLiteral("-d"), home, QStringLiteral("-s"),
                             QStringLiteral("/bin/sh"), FName});
}

TThrowawayAccount::~TThrowawayAccount()
{
    if (!FError.isEmpty())
        return;
    // A crontab outlives its account.
    QProcess crontab;
    crontab.start(QStringLiteral("crontab"), {QStringLiteral("-u"), FName, QStringLiteral("-r")});
    crontab.waitForFinished(60000);
    RunAccountTool(AccountTool("userdel"), {FName});
}

}  // namespace testenv
