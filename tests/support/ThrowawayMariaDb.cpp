/*
 * Runs a private MariaDB server out of a temporary folder. Create picks a port, builds the data
 * directory, starts the server and sets up the database and account that FServer describes; after
 * that Stop and Start can alternate on the same data and port. Administration goes through the
 * socket as root, using the command line client. A step that fails returns false and leaves its
 * reason in FError.
 */
#include "support/ThrowawayMariaDb.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testenv {

namespace {

// A port of 127.0.0.1 that nobody listens on at this moment.
int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free one, which getsockname then reads back. If either call
    // fails the function returns 0.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Reading empties the process's buffers, so a second call would return only what arrived since.
QString Output(QProcess &process)
{
    return QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
}

}  // namespace

TThrowawayMariaDb::TThrowawayMariaDb()
{
    FServer.host = QStringLiteral("127.0.0.1");
    FServer.user = QStringLiteral("rondelo_own");
    FServer.password = QStringLiteral("Own-Pw-1");
    FServer.database = QStringLiteral("rondelo_own");
    FServer.socket = FDir.filePath(QStringLiteral("sock"));
}

// Stops the server before the members are destroyed, while the folder object it works in still
// exists.
TThrowawayMariaDb::~TThrowawayMariaDb() { Stop(); }

QString TThrowawayMariaDb::TempFolder() const
{
    return FDir.filePath(QStringLiteral("tmp"));
}

// Meant to run once per object, since the "create database" and "create user" statements fail when
// their names exist. A restart needs only Start.
bool TThrowawayMariaDb::Create()
{
    if (!FDir.isValid()) {
        FError = QStringLiteral("no temporary folder");
        return false;
    }
    // Chosen here and not in Start, so the server keeps its port across a restart and clients can
    // reconnect with the same settings.
    FServer.port = FreePort();
    // A starting server deletes every "#sql" temporary file it finds in its temporary folder, so
    // servers that share /tmp wipe each other's temporary tables while they bootstrap or run.
    if (!QDir().mkpath(TempFolder())) {
        FError = QStringLiteral("can not make ") + TempFolder();
        return false;
    }
    QProcess install;
    // --no-defaults keeps the machine's own configuration out and has to come first among the
    // arguments. The "normal" method gives root an account without a password, which the -uroot
    // calls below depend on.
    install.start(QStringLiteral("mariadb-install-db"),
                  {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + FDir.filePath(QStringLiteral("data")),
                   QStringLiteral("--user=root"), QStringLiteral("--auth-root-authentication-method=normal"),
                   QStringLiteral("--tmpdir=") + TempFolder()});
    if (!install.waitForFinished(180000) || install.exitStatus() != QProcess::NormalExit || install.exitCode() != 0) {
        FError = QStringLiteral("mariadb-install-db failed: ") + install.errorString() + QLatin1Char(' ') + Output(install);
        return false;
    }
    if (!Start()) return false;
    // The anonymous accounts go first: one bound to localhost would be matched ahead of the new
    // '%' account for local connections. That delete edits the grant table directly, and the flush
    // makes the server read it again.
    return RunClient(QStringLiteral("delete from mysql.global_priv where User='';"
                                    "create database `%1`;"
                                    "create user '%2'@'%' identified by '%3';"
                                    "grant all privileges on *.* to '%2'@'%';"
                                    "flush privileges;")
                         .arg(FServer.database, FServer.user, FServer.password));
}

bool TThrowawayMariaDb::Start()
{
    // Calling it on a running server does nothing and counts as success.
    if (Running()) return true;
    FProcess = std::make_unique<QProcess>();
    // The file is emptied at each start, and stderr is then appended to the same file. The
    // server's own log goes to error.log.
    FProcess->setStandardOutputFile(FDir.filePath(QStringLiteral("stdout.log")));
    FProcess->setStandardErrorFile(FDir.filePath(QStringLiteral("stdout.log")), QIODevice::Append);
    FProcess->start(QStringLiteral("/usr/sbin/mariadbd"),
                    {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + FDir.filePath(QStringLiteral("data")),
                     QStringLiteral("--socket=") + FServer.socket, QStringLiteral("--port=%1").arg(FServer.port),
                     QStringLiteral("--bind-address=127.0.0.1"), QStringLiteral("--user=root"),
                     QStringLiteral("--tmpdir=") + TempFolder(),
                     QStringLiteral("--pid-file=") + FDir.filePath(QStringLiteral("mariadbd.pid")),
                     QStringLiteral("--log-error=") + FDir.filePath(QStringLiteral("error.log"))});
    // Tells only that the program was launched. Whether it accepts connections is found out by
    // WaitUntilAnswering.
    if (!FProcess->waitForStarted(30000)) {
        FError = QStringLiteral("mariadbd did not start: ") + FProcess->errorString();
        FProcess.reset();
        return false;
    }
    return WaitUntilAnswering();
}

bool TThrowawayMariaDb::WaitUntilAnswering()
{
    // A loaded machine may take long; this is a wait for readiness, not a measurement.
    QDeadlineTimer deadline(120000);
    // The deadline is looked at between attempts, and one attempt may take 30 seconds, so the wait
    // can run somewhat past two minutes.
    while (!deadline.hasExpired()) {
        // A server that has ended will not answer, so the wait stops early and hands on its error
        // log as the reason.
        if (!Running()) {
            QFile log(FDir.filePath(QStringLiteral("error.log")));
            log.open(QIODevice::ReadOnly);
            FError = QStringLiteral("mariadbd ended: ") + QString::fromLocal8Bit(log.readAll());
            return false;
        }
        QProcess ping;
        ping.start(QStringLiteral("mariadb"), {QStringLiteral("--socket=") + FServer.socket, QStringLiteral("-uroot"),
                                               QStringLiteral("-e"), QStringLiteral("select 1")});
        if (ping.waitForFinished(30000) && ping.exitStatus() == QProcess::NormalExit && ping.exitCode() == 0) return true;
        QThread::msleep(250);
    }
    // The process is left running here; Stop or the destructor ends it.
    FError = QStringLiteral("mariadbd did not answer");
    return false;
}

// The client stops at the first statement that fails, so earlier statements of the same text stay
// in effect although false is returned.
bool TThrowawayMariaDb::RunClient(const QString &sql)
{
    QProcess client;
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--socket=") + FServer.socket, QStringLiteral("-uroot"), QStringLiteral("-e"), sql});
    if (!client.waitForFinished(60000) || client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0) {
        FError = QStringLiteral("mariadb client failed: ") + Output(client);
        return false;
    }
    return true;
}

void TThrowawayMariaDb::Stop()
{
    if (!FProcess) return;
    if (FProcess->state() != QProcess::NotRunning) {
        // Asks for an orderly shutdown, so that the data directory is fit for a later Start.
        // Killing is the last resort after a minute.
        FProcess->terminate();
        if (!FProcess->waitForFinished(60000)) {
            FProcess->kill();
            FProcess->waitForFinished(10000);
        }
    }
    // Start makes a new QProcess each time, and a null pointer is what marks the server as
    // stopped.
    FProcess.reset();
}

bool TThrowawayMariaDb::Running() const { return FProcess && FProcess->state() != QProcess::NotRunning; }

}  // namespace testenv
