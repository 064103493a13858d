/*
 * Reads the test surroundings from environment variables and compiled-in paths, anew at each call.
 * For each server the port variable alone decides whether it counts as present; the other settings
 * are passed on as they are, empty when unset.
 */
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace testenv {
namespace {
QString env(const char *name) { return qEnvironmentVariable(name); }
}

bool underCi() { return env("CI") == QLatin1String("true"); }

std::optional<MariaDbServer> mariaDb()
{
    if (env("RONDELO_TEST_MYSQL_PORT").isEmpty()) return std::nullopt;
    return MariaDbServer{env("RONDELO_TEST_MYSQL_HOST"), env("RONDELO_TEST_MYSQL_PORT").toInt(),
                         env("RONDELO_TEST_MYSQL_USER"), env("RONDELO_TEST_MYSQL_PASSWORD"),
                         env("RONDELO_TEST_MYSQL_DATABASE"), env("RONDELO_TEST_MYSQL_SOCKET")};
}

std::optional<SshServer> ssh()
{
    if (env("RONDELO_TEST_SSH_PORT").isEmpty()) return std::nullopt;
    return SshServer{env("RONDELO_TEST_SSH_HOST"), env("RONDELO_TEST_SSH_PORT").toInt(),
                     env("RONDELO_TEST_SSH_USER"), env("RONDELO_TEST_SSH_PASSWORD"),
                     env("RONDELO_TEST_SSH_HOSTKEY")};
}

std::optional<HttpServer> http()
{
    if (env("RONDELO_TEST_HTTP_PORT").isEmpty()) return std::nullopt;
    return HttpServer{env("RONDELO_TEST_HTTP_PORT").toInt(), env("RONDELO_TEST_HTTPS_PORT").toInt(),
                      env("RONDELO_TEST_HTTPS_CA")};
}

QString testDataDir() { return QStringLiteral(RONDELO_TEST_DATA); }

// A folder named by RONDELO_CORPUS replaces the default even when it does not exist; the result is
// then empty, with no second try at the default path.
QString corpusDir()
{
    QString dir = env("RONDELO_CORPUS");
    if (dir.isEmpty()) dir = QStringLiteral(RONDELO_SOURCE_DIR "/../shared/corpus");
    return QFileInfo::exists(dir) ? QDir(dir).absolutePath() : QString();
}

QString systemPython()
{
    const QString fromEnv = env("RONDELO_PYTHON");
    return fromEnv.isEmpty() ? QStringLiteral("/usr/bin/python3") : fromEnv;
}

// Starts an interpreter for each call and lets it import the module. An interpreter that can not
// start, or takes over 30 seconds, counts as not having it.
bool pythonHasModule(const QString &module)
{
    QProcess p;
    p.start(systemPython(), {QStringLiteral("-c"), QStringLiteral("import ") + module});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace testenv
