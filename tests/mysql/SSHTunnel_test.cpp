// The SSH tunnel through the real sshd to the real MariaDB, with the host-key rules that keep an
// unattended run from trusting a server it has never met.
#include "mysql/USSHConnection.h"
#include "mysql/UMysqlDBLogonOption.h"
#include "mysql/db/TestDatabase.h"
#include "mysql/db/UUniQuery.h"

#include "support/ThrowawayMariaDb.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The file is read as an OpenSSH public key line, "type base64 comment": simplified() also folds
// the final line break away, so parts[0] is the key type and parts[1] the key itself, and a
// comment behind them is ignored. A file that can't be opened, or one with fewer than two words,
// gives an empty key.
TSSHHostKey HostKeyOf(const testenv::SshServer &ssh)
{
    QFile file(ssh.hostKeyFile);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QStringList parts = QString::fromUtf8(file.readAll()).simplified().split(u' ');
    return parts.size() >= 2 ? TSSHHostKey{parts[0], parts[1]} : TSSHHostKey{};
}

// The local addresses listening on the port, from the kernel's table ("0100007F" is 127.0.0.1).
QStringList ListeningAddresses(int port)
{
    QFile file(QStringLiteral("/proc/net/tcp"));
    QStringList addresses;
    if (!file.open(QIODevice::ReadOnly)) return addresses;
    // The first line holds the column titles, not a socket.
    file.readLine();
    while (!file.atEnd()) {
        const QStringList fields = QString::fromLatin1(file.readLine()).simplified().split(u' ');
        // The fourth column is the socket state, and 0A is LISTEN. Without this check the port's
        // established connections would be listed as well, and the comparison with a single
        // loopback address would fail once a query had run.
        if (fields.size() < 4 || fields[3] != u"0A") continue;
        const QStringList local = fields[1].split(u':');
        // The port is in hexadecimal: a local address of "0100007F:1F90" matches port 8080.
        if (local.size() == 2 && local[1].toInt(nullptr, 16) == port) addresses << local[0];
    }
    return addresses;
}

// True when no socket of any state, IPv4 or IPv6, has the port as its local port.
bool PortUnused(int port)
{
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly)) continue;
        file.readLine();
        while (!file.atEnd()) {
            const QStringList fields = QString::fromLatin1(file.readLine()).simplified().split(u' ');
            if (fields.size() < 2) continue;
            // The port is what follows the last colon, so the same line reads the 8-digit IPv4
            // addresses and the 32-digit IPv6 ones.
            if (fields[1].section(u':', -1).toInt(nullptr, 16) == port) return false;
        }
    }
    return true;
}

// A run of unused ports below the range the kernel hands out for outgoing connections and for the
// test servers' ports (bound to port 0): a port found unused there is not taken by a connection
// made meanwhile, as one inside that range may be.
int FreePortBase(int count)
{
    int ephemeralLow = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) ephemeralLow = QString::fromLatin1(range.readAll()).simplified().section(u' ', 0, 0).toInt();
    // The whole run has to end below the range: with a count of 21 and a range from 32768 the last
    // base tried is 32707, as the next one, 32804, is past the limit. A result of 0 means that no
    // run was found, so callers check for it.
    for (int base = 20000; base + count <= ephemeralLow; base += 97) {
        bool unused = true;
        // The inner loop stops at the first port in use, and the search then goes on 97 ports
        // further up.
        for (int p = base; p < base + count && unused; ++p) unused = PortUnused(p);
        if (unused) return base;
    }
    return 0;
}

// Each test calls Prepare, puts the key it needs into the known-hosts file (the right one through
// Trust, another one, or none) and only then connects. GoogleTest builds a new fixture for every
// test, so no key accepted in one test is known in the next.
class SSHTunnelTest : public ::testing::Test {
protected:
    // Sets every logon value from the servers' settings, so a test that wants a different one,
    // such as a wrong password, changes it after this call.
    void Prepare(const testenv::SshServer &ssh, const testenv::MariaDbServer &db)
    {
        FTunnel.SetKnownHostsFile(FDir.filePath(QStringLiteral("known_hosts")));
        FTunnel.Host = ssh.host;
        FTunnel.Port = ssh.port;
        FTunnel.User = ssh.user;
        FTunnel.Password = ssh.password;
        FTunnel.DestPort = db.port;
    }
    // Writes to the same file that Prepare gives the tunnel, which lets Connect pass the host-key
    // check without a confirmer.
    void Trust(const testenv::SshServer &ssh) { TSSHKnownHosts(FDir.filePath(QStringLiteral("known_hosts"))).Store(ssh.host, ssh.port, HostKeyOf(ssh)); }

    // Needs a connected tunnel. The bound parameter makes the answer depend on data sent through
    // the tunnel as well as on data coming back.
    QString QueryThroughTunnel(const testenv::MariaDbServer &db)
    {
        TUniConnection connection;
        testdb::ConfigureConnection(connection, db);
        // Server and port are replaced after ConfigureConnection, which would otherwise leave the
        // connection going straight to the database. LocalPort is read here, after the tunnel's
        // Connect, because the port search may have moved it.
        connection.SetServer(QStringLiteral("127.0.0.1"));
        connection.SetPort(FTunnel.LocalPort);
        connection.Connect();
        TUniQuery query(&connection);
        query.SetSQL(QStringLiteral("select concat('through ', :word)"));
        query.ParamByName(QStringLiteral("word")).SetAsString(QStringLiteral("the tunnel"));
        query.Open();
        return query.Fields(0).AsString();
    }

    // Declared before the tunnel and so destroyed after it: the directory with the known-hosts
    // file outlives FTunnel.
    QTemporaryDir FDir;
    TSSHConnection FTunnel;
};

TEST_F(SSHTunnelTest, CarriesQueriesToTheDatabaseOnLoopbackOnly)
{
    REQUIRE_SSH(ssh);
    REQUIRE_MARIADB(db);
    Prepare(ssh, db);
    Trust(ssh);
    FTunnel.Connect();
    ASSERT_TRUE(FTunnel.ChannelConnected());
    EXPECT_GE(FTunnel.LocalPort, TSSHConnection::FirstLocalPort);
    // The whole list is compared, so a listener on all interfaces ("00000000"), or a second one
    // beside loopback, fails the test.
    EXPECT_EQ(ListeningAddresses(FTunnel.LocalPort), QStringList{QStringLiteral("0100007F")});
    EXPECT_EQ(QueryThroughTunnel(db), QStringLiteral("through the tunnel"));
    EXPECT_EQ(QueryThroughTunnel(db), QStringLiteral("through the tunnel")) << "a second connection";

    // Reopening (as the connection check does) keeps working on the same port.
    const int port = FTunnel.LocalPort;
    FTunnel.Disconnect();
    EXPECT_FALSE(FTunnel.ChannelConnected());
    // Closing a tunnel that is closed already must do no harm.
    FTunnel.Disconnect();
    FTunnel.Connect();
    EXPECT_EQ(FTunnel.LocalPort, port);
    EXPECT_EQ(QueryThroughTunnel(db), QStringLiteral("through the tunnel"));
}

TEST_F(SSHTunnelTest, UnknownKeyIsRefusedWithoutTheWindowAndAcceptedThroughIt)
{
    REQUIRE_SSH(ssh);
    REQUIRE_MARIADB(db);
    Prepare(ssh, db);
    try {
        FTunnel.Connect();
        FAIL() << "an unknown host key was accepted unattended";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The authenticity of server can not be verified.\r\n"))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("log on once from the window"))) << e.what();
    }
    EXPECT_FALSE(FTunnel.ChannelConnected());
    // A refusal must leave no entry behind, or the next attempt would find the key known.
    EXPECT_FALSE(TSSHKnownHosts(FDir.filePath(QStringLiteral("known_hosts"))).Find(ssh.host, ssh.port));

    QString asked;
    // Declining still ends in an exception; the question is kept so that its wording can be
    // checked afterwards.
    FTunnel.SetHostKeyConfirmer([&](const QString &question) {
        asked = question;
        return false;
    });
    EXPECT_THROW(FTunnel.Connect(), Exception);
    EXPECT_TRUE(asked.startsWith(QStringLiteral("The authenticity of server can not be verified.\r\nFingerprint for the key received from server: ")));
    // Fifteen pairs with a colon and one without make a fingerprint of 16 bytes in lower-case hex.
    EXPECT_TRUE(asked.contains(QRegularExpression(QStringLiteral("([0-9a-f]{2}:){15}[0-9a-f]{2}\\.\r\nKey length: \\d+ bits\\.\r\n"))))
        << asked.toStdString();
    EXPECT_TRUE(asked.endsWith(QStringLiteral("Are you sure you want to continue connecting?")));

    FTunnel.SetHostKeyConfirmer([](const QString &) { return true; });
    FTunnel.Connect();
    EXPECT_EQ(QueryThroughTunnel(db), QStringLiteral("through the tunnel"));
    const auto stored = TSSHKnownHosts(FDir.filePath(QStringLiteral("known_hosts"))).Find(ssh.host, ssh.port);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Base64, HostKeyOf(ssh).Base64);
    EXPECT_FALSE(TSSHKnownHosts(FDir.filePath(QStringLiteral("known_hosts"))).Find(ssh.host, ssh.port + 1)) << "stored per host and port";

    // Back to the unattended state in which the first attempt was refused: only the stored key can
    // let this one through.
    FTunnel.SetHostKeyConfirmer(nullptr);
    FTunnel.Connect();  // now known: no question needed
    EXPECT_TRUE(FTunnel.ChannelConnected());
}

TEST_F(SSHTunnelTest, ChangedKeyIsRefusedShowingBothFingerprints)
{
    REQUIRE_SSH(ssh);
    REQUIRE_MARIADB(db);
    Prepare(ssh, db);
    // Another server's key stored for this host and port.
    const TSSHHostKey other{QStringLiteral("ssh-ed25519"), QStringLiteral("AAAAC3NzaC1lZDI1NTE5AAAAIBQ2ld1h0hF0SYYgmJ9jDz8zvbsiMNkdLiGq6b2GwlWj")};
    TSSHKnownHosts(FDir.filePath(QStringLiteral("known_hosts"))).Store(ssh.host, ssh.port, other);
    bool asked = false;
    // The confirmer would say yes, so if a changed key were put to the user, the connection would
    // succeed and reach FAIL.
    FTunnel.SetHostKeyConfirmer([&](const QString &) { return asked = true; });
    try {
        FTunnel.Connect();
        FAIL() << "a changed host key was accepted";
    } catch (const Exception &e) {
        EXPECT_FALSE(asked) << "a changed key is never offered for acceptance";
        EXPECT_TRUE(e.Message().contains(QStringLiteral("has changed"))) << e.what();
        // Two matches: the fingerprint of the stored key and that of the key received.
        EXPECT_EQ(e.Message().count(QRegularExpression(QStringLiteral("([0-9a-f]{2}:){15}[0-9a-f]{2}"))), 2) << e.what();
    }
    // The refusal must not replace the stored key with the new one.
    EXPECT_EQ(TSSHKnownHosts(FDir.filePath(QStringLiteral("known_hosts"))).Find(ssh.host, ssh.port)->Base64, other.Base64);
}

TEST_F(SSHTunnelTest, WrongPasswordIsReported)
{
    REQUIRE_SSH(ssh);
    REQUIRE_MARIADB(db);
    Prepare(ssh, db);
    // With the host key known, the logon gets as far as the password, so the error comes from
    // authentication and not from the key check.
    Trust(ssh);
    FTunnel.Password = QStringLiteral("wrong");
    try {
        FTunnel.Connect();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("authentication failed"))) << e.what();
    }
    EXPECT_FALSE(FTunnel.ChannelConnected());
}

TEST_F(SSHTunnelTest, LocalPortSearchTriesTwentyPorts)
{
    REQUIRE_SSH(ssh);
    REQUIRE_MARIADB(db);
    Prepare(ssh, db);
    Trust(ssh);
    // One port more than the search tries: the port after the last candidate is free too, so the
    // final failure shows that the search stops at its limit and not that it ran out of free
    // ports.
    const int base = FreePortBase(TSSHConnection::LocalPortCandidates + 1);
    ASSERT_GT(base, 0);
    std::vector<int> sockets;
    auto occupy = [&](int port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        // Bound on all interfaces, which also blocks the loopback address that the tunnel listens
        // on.
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0) << port;
        ::listen(fd, 1);
        sockets.push_back(fd);
    };
    FTunnel.LocalPort = base;
    FTunnel.Connect();
    EXPECT_EQ(FTunnel.LocalPort, base) << "a free first port is taken at once";
    FTunnel.Disconnect();

    // Takes all candidates but the last: with a base of 20000 and twenty candidates, 20000 to
    // 20018 are occupied and the tunnel has to end up on 20019.
    for (int p = base; p < base + TSSHConnection::LocalPortCandidates - 1; ++p) occupy(p);
    FTunnel.Connect();
    EXPECT_EQ(FTunnel.LocalPort, base + TSSHConnection::LocalPortCandidates - 1) << "the twentieth port is still tried";
    FTunnel.Disconnect();

    // The search starts at LocalPort, which the last Connect moved to the final candidate. Without
    // this reset it would go on from there to ports that are free.
    FTunnel.LocalPort = base;
    occupy(base + TSSHConnection::LocalPortCandidates - 1);
    try {
        FTunnel.Connect();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Can not use SSH tunneling: bing listen port error."));
    }
    for (int fd : sockets) ::close(fd);
}

class AfterConnectTest : public ::testing::Test {};

TEST_F(AfterConnectTest, ReopensTheSessionOnlyForARaisedLimitAndNeverFailsTheLogon)
{
    // A server of the test's own: it starts at the server's default limit, below the wanted one,
    // and no other test raises it meanwhile.
    testenv::TThrowawayMariaDb own;
    RONDELO_REQUIRE_OWN_MARIADB(own);
    const testenv::MariaDbServer &db = own.Server();
    // A user who may not change global settings: the logon goes through all the same.
    const QString user = QStringLiteral("rondelo_np");
    TUniConnection admin;
    testdb::ConfigureConnection(admin, db);
    admin.Connect();
    admin.ExecSQL(QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY 'Np-Pw-1'").arg(user));
    // The server prefers the more specific host when it matches accounts, so on a local connection
    // an anonymous account for localhost, where one exists, would win over the '%' entry.
    admin.ExecSQL(QStringLiteral("CREATE USER IF NOT EXISTS '%1'@'localhost' IDENTIFIED BY 'Np-Pw-1'").arg(user));
    // Reads the global value, not the session's: a session takes its max_allowed_packet from the
    // global one when it connects, so a raised limit reaches only sessions opened later.
    const auto globalPacket = [](TUniConnection &connection) {
        TUniQuery packet(&connection);
        packet.SetSQL(QStringLiteral("select @@global.max_allowed_packet"));
        packet.Open();
        return packet.Fields(0).AsLargeInt();
    };
    const qint64 globalBefore = globalPacket(admin);
    // The second case needs something to raise; with the limit at the wanted value already, no
    // session would be reopened.
    ASSERT_LT(globalBefore, TMysqlDBLogonOption::WantedMaxAllowedPacket);

    // Only a raised limit needs a new session; otherwise the logon's own session is kept, with
    // what was set in it. In this order: the limit stays below the wanted one until the second case.
    const struct {
        const char *name;
        bool privileged;
        bool reopened;
        qint64 globalAfter;
    } cases[] = {
        {"a user who may not raise the limit", false, false, globalBefore},
        {"a user who may, the limit below the wanted one", true, true, TMysqlDBLogonOption::WantedMaxAllowedPacket},
        {"a user who may, the limit raised already", true, false, TMysqlDBLogonOption::WantedMaxAllowedPacket},
    };
    // Option and connection are new for each case, so only the server's global limit carries over
    // from one to the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TMysqlDBLogonOption option;
        TUniConnection connection;
        testdb::ConfigureConnection(connection, db);
        if (!c.privileged) {
            connection.SetUsername(user);
            connection.SetPassword(QStringLiteral("Np-Pw-1"));
        }
        connection.Connect();
        // A user variable lives as long as its session. After a reopening it reads as NULL, which
        // coalesce turns into 0; in a kept session it is still 7.
        connection.ExecSQL(QStringLiteral("set @logon_marker = 7"));
        // Taken before AfterConnect, since the reopened session has another id.
        const unsigned long firstSession = connection.ThreadId();
        EXPECT_NO_THROW(option.AfterConnect(connection));
        EXPECT_TRUE(connection.Connected());
        EXPECT_EQ(connection.ThreadId() != firstSession, c.reopened);
        TUniQuery marker(&connection);
        marker.SetSQL(QStringLiteral("select coalesce(@logon_marker, 0)"));
        marker.Open();
        EXPECT_EQ(marker.Fields(0).AsLargeInt(), c.reopened ? 0 : 7);
        EXPECT_EQ(globalPacket(connection), c.globalAfter);
    }

    // A connection that was never opened is left closed, without an error.
    TMysqlDBLogonOption option;
    TUniConnection closed;
    EXPECT_NO_THROW(option.AfterConnect(closed));
    EXPECT_FALSE(closed.Connected());
}

}  // namespace
