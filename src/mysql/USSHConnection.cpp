/*
 * Carries local TCP connections through one SSH session to a port on the server's own host.
 * Connecting runs in a fixed order: open the session, check the host key, send the password, bind
 * a loopback port, then start the forwarding thread. From then on that thread alone uses the
 * session, polling the listener, the SSH socket and the client sockets in one loop. Teardown goes
 * the other way: the thread is joined and its channels are freed before the session is.
 */
#include "mysql/USSHConnection.h"

#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "frame/base/USystemUtil.h"

#include "mysql/USshLibrary.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

namespace {

QString SshError(ssh_session session)
{
    return QString::fromUtf8(Ssh().ssh_get_error(session));
}

// Reads a big-endian number and moves pos past it. With fewer than four bytes left it returns 0
// and leaves pos alone, so a truncated blob reads as empty fields.
quint32 ReadUInt32(const QByteArray &blob, int &pos)
{
    if (pos + 4 > blob.size()) return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(blob.constData() + pos);
    pos += 4;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// Reads one length-prefixed field of a key blob: 00 00 00 07 followed by "ssh-rsa" moves pos from
// 0 to 11. A length beyond the end of the blob gives an empty value.
QByteArray ReadString(const QByteArray &blob, int &pos)
{
    const quint32 length = ReadUInt32(blob, pos);
    if (length > quint32(blob.size() - pos)) return QByteArray();
    const QByteArray value = blob.mid(pos, int(length));
    pos += int(length);
    return value;
}

// Counts the significant bits of a big-endian number. Leading zero bytes are skipped, because a
// positive value whose top bit is set carries one: 257 bytes starting 00 C1 give 256 * 8 = 2048.
// For 01 00 01, 24 bits less the 7 clear top bits give 17.
int MpintBits(const QByteArray &mpint)
{
    int i = 0;
    while (i < mpint.size() && mpint[i] == 0) ++i;
    if (i == mpint.size()) return 0;
    int bits = (mpint.size() - i) * 8;
    // The loop ends because the byte at i is known to be non-zero here.
    for (unsigned char top = static_cast<unsigned char>(mpint[i]); !(top & 0x80); top <<= 1) --bits;
    return bits;
}

// The key length in bits, read from the public key blob.
int KeyBits(const QString &keyType, const QByteArray &blob)
{
    int pos = 0;
    ReadString(blob, pos);  // the type name
    if (keyType == u"ssh-rsa") {
        ReadString(blob, pos);  // e
        return MpintBits(ReadString(blob, pos));
    }
    // For this type the prime p comes directly after the type name, so no field is skipped.
    if (keyType == u"ssh-dss") return MpintBits(ReadString(blob, pos));
    // These key types have a fixed size, so the name is enough and the blob is not read further. A
    // type not listed gives 0.
    if (keyType.endsWith(u"nistp256")) return 256;
    if (keyType.endsWith(u"nistp384")) return 384;
    if (keyType.endsWith(u"nistp521")) return 521;
    if (keyType.contains(u"ed25519")) return 256;
    return 0;
}

// Returns an empty text when the hash fails. The hash and the hexadecimal text are allocated by
// the library and must go back through its own free functions.
QString Md5Fingerprint(ssh_key key)
{
    unsigned char *hash = nullptr;
    size_t length = 0;
    if (Ssh().ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_MD5, &hash, &length) != 0) return QString();
    char *hex = Ssh().ssh_get_hexa(hash, length);
    const QString text = QString::fromLatin1(hex).toLower();
    Ssh().ssh_string_free_char(hex);
    Ssh().ssh_clean_pubkey_hash(&hash);
    return text;
}

// Copies all it needs out of the key, so the caller may free the key straight afterwards.
TSSHServerKeyInfo DescribeKey(ssh_key key)
{
    TSSHServerKeyInfo info;
    char *base64 = nullptr;
    if (Ssh().ssh_pki_export_pubkey_base64(key, &base64) == SSH_OK) {
        info.Key.Base64 = QString::fromLatin1(base64);
        Ssh().ssh_string_free_char(base64);
    }
    info.Key.KeyType = QString::fromLatin1(Ssh().ssh_key_type_to_char(Ssh().ssh_key_type(key)));
    info.Fingerprint = Md5Fingerprint(key);
    info.Bits = KeyBits(info.Key.KeyType, QByteArray::fromBase64(info.Key.Base64.toLatin1()));
    return info;
}

// Used for the text of the changed-key error, so a stored key that can not be imported gives a
// placeholder instead of an exception that would hide that error.
QString FingerprintOfStored(const TSSHHostKey &stored)
{
    ssh_key key = nullptr;
    const QByteArray base64 = stored.Base64.toLatin1();
    if (Ssh().ssh_pki_import_pubkey_base64(base64.constData(), Ssh().ssh_key_type_from_name(stored.KeyType.toLatin1().constData()), &key) != SSH_OK)
        return QStringLiteral("(unreadable stored key)");
    const QString fingerprint = Md5Fingerprint(key);
    Ssh().ssh_key_free(key);
    return fingerprint;
}

// Repeats until every byte is sent, since send may take only part of the data. MSG_NOSIGNAL makes
// a closed peer an error return; without it SIGPIPE could end the whole process.
bool SendAll(int fd, const char *data, int length)
{
    while (length > 0) {
        const ssize_t sent = ::send(fd, data, size_t(length), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        data += sent;
        length -= int(sent);
    }
    return true;
}

}  // namespace

// The SSH session: connected and authenticated by the calling thread, used afterwards only by the
// forwarding thread.
class TSSHConnection::TSession {
public:
    // The handle may be null when the library can not create a session; Connect checks for that
    // before using it.
    TSession() : FSession(Ssh().ssh_new()) {}
    ~TSession()
    {
        if (Ssh().ssh_is_connected(FSession)) Ssh().ssh_disconnect(FSession);
        Ssh().ssh_free(FSession);
    }
    // The handle is lent, not given away: it is valid only while this object lives.
    ssh_session Handle() const { return FSession; }

private:
    ssh_session FSession;
};

// Accepts connections on the local port and carries each through its own forwarding channel.
class TSSHConnection::TForwarder {
public:
    // Takes over listenFd, which the destructor closes, but only borrows the session. The thread
    // starts in the body, when every member it reads has been initialised.
    TForwarder(ssh_session session, int listenFd, QString destHost, int destPort, int localPort)
        : FSession(session), FListenFd(listenFd), FStopFd(::eventfd(0, EFD_NONBLOCK)),
          FDestHost(destHost.toUtf8()), FDestPort(destPort), FLocalPort(localPort)
    {
        FThread = std::thread([this] { Run(); });
    }
    // Wakes the poll through the eventfd, then waits for the thread. The links and descriptors are
    // closed only after the join, because until then Run may still be using them.
    ~TForwarder()
    {
        const uint64_t one = 1;
        if (::write(FStopFd, &one, sizeof one) < 0) {
            // The thread also stops on its next timeout check below.
        }
        FStop = true;
        FThread.join();
        for (TLink &link : FLinks) Close(link);
        ::close(FListenFd);
        ::close(FStopFd);
    }
    bool Running() const { return !FFailed; }

private:
    struct TLink {
        int Fd = -1;
        ssh_channel Channel = nullptr;
    };

    // May be called twice on one link, as each handle is reset once released. The Fd of -1 it
    // leaves is also the mark by which Run removes the link.
    void Close(TLink &link)
    {
        if (link.Channel) {
            Ssh().ssh_channel_close(link.Channel);
            Ssh().ssh_channel_free(link.Channel);
            link.Channel = nullptr;
        }
        if (link.Fd >= 0) {
            ::close(link.Fd);
            link.Fd = -1;
        }
    }

    // A connection whose channel can not be opened is logged and closed by itself; the listener
    // and the other links go on.
    void Accept()
    {
        const int fd = ::accept(FListenFd, nullptr, nullptr);
        if (fd < 0) return;
        ssh_channel channel = Ssh().ssh_channel_new(FSession);
        if (!channel || Ssh().ssh_channel_open_forward(channel, FDestHost.constData(), FDestPort, "127.0.0.1", FLocalPort) != SSH_OK) {
            TLog::GetGlobalLogger()->Error(QStringLiteral("SSH tunnel: can not open the forwarding channel to %1:%2: %3")
                                               .arg(QString::fromUtf8(FDestHost)).arg(FDestPort).arg(SshError(FSession)));
            if (channel) Ssh().ssh_channel_free(channel);
            ::close(fd);
            return;
        }
        FLinks.push_back({fd, channel});
    }

    // Moves what is waiting in both directions; false when the link has ended.
    bool Pump(TLink &link, bool clientReadable)
    {
        char buffer[16384];
        // The client socket is blocking, so recv is called only when poll reported something;
        // otherwise one silent client would stall every link.
        if (clientReadable) {
            const ssize_t received = ::recv(link.Fd, buffer, sizeof buffer, 0);
            if (received <= 0) return false;
            if (Ssh().ssh_channel_write(link.Channel, buffer, uint32_t(received)) == SSH_ERROR) return false;
        }
        // The channel is drained on every pass, whatever poll said: reading the session for one
        // channel can leave data for another buffered inside the library, where the socket no
        // longer shows it.
        for (;;) {
            const int read = Ssh().ssh_channel_read_nonblocking(link.Channel, buffer, sizeof buffer, 0);
            if (read == SSH_ERROR) return false;
            if (read <= 0) break;
            if (!SendAll(link.Fd, buffer, read)) return false;
        }
        // The end of the channel is tested after the drain, so that the server's last bytes reach
        // the client first.
        return !Ssh().ssh_channel_is_eof(link.Channel) && !Ssh().ssh_channel_is_closed(link.Channel);
    }

    void Run()
    {
        while (!FStop) {
            // The list is rebuilt on each pass in a fixed order: 0 the stop event, 1 the listener,
            // 2 the SSH socket, and from 3 on the links, so link i sits at i + 3.
            std::vector<pollfd> fds;
            fds.push_back({FStopFd, POLLIN, 0});
            fds.push_back({FListenFd, POLLIN, 0});
            fds.push_back({Ssh().ssh_get_fd(FSession), POLLIN, 0});
            for (const TLink &link : FLinks) fds.push_back({link.Fd, POLLIN, 0});
            // The 50 ms limit lets data already buffered in the library be delivered without new
            // socket activity, and lets FStop be seen even if the wake-up write failed.
            if (::poll(fds.data(), fds.size(), 50) < 0 && errno != EINTR) break;
            if (fds[0].revents) break;
            if (fds[1].revents & POLLIN) Accept();
            for (size_t i = 0; i < FLinks.size(); ++i) {
                // A link that Accept has just added has no entry in fds. With two polled links fds
                // holds 5 entries; the new link has i = 2, and 2 + 3 is not below 5, so its events
                // are 0.
                const short events = i + 3 < fds.size() ? fds[i + 3].revents : 0;
                // Hang-up and error count as readable, so that recv runs and reports the end of
                // the link.
                if (!Pump(FLinks[i], (events & (POLLIN | POLLHUP | POLLERR)) != 0)) Close(FLinks[i]);
            }
            // Ended links are erased only after the loop, since erasing inside it would shift the
            // links against their fds entries.
            std::erase_if(FLinks, [](const TLink &link) { return link.Fd < 0; });
            if (!Ssh().ssh_is_connected(FSession)) {
                FFailed = true;
                break;
            }
        }
    }

    ssh_session FSession;
    int FListenFd;
    int FStopFd;
    QByteArray FDestHost;
    int FDestPort;
    int FLocalPort;
    std::vector<TLink> FLinks;
    // Both flags are atomic because one thread sets them while another reads them.
    std::atomic<bool> FStop{false};
    std::atomic<bool> FFailed{false};
    // Declared last, so that the members above it exist before the thread can start.
    std::thread FThread;
};

TSSHConnection::TSSHConnection() = default;

TSSHConnection::~TSSHConnection()
{
    Disconnect();
}

// Turns false by itself when the forwarding thread finds the session lost; the objects stay until
// Disconnect or the next Connect.
bool TSSHConnection::ChannelConnected() const
{
    return FForwarder && FForwarder->Running();
}

QString TSSHConnection::UnknownKeyQuestion(const TSSHServerKeyInfo &key)
{
    return QStringLiteral("The authenticity of server can not be verified.\r\nFingerprint for the key received from server: ") +
           key.Fingerprint + QStringLiteral(".\r\n") + QStringLiteral("Key length: ") + QString::number(key.Bits) +
           QStringLiteral(" bits.\r\n") + QStringLiteral("Are you sure you want to continue connecting?");
}

// Returns only when the key may be used; every refusal is an exception, which stops Connect before
// the password is sent.
void TSSHConnection::VerifyHostKey(const TSSHServerKeyInfo &received)
{
    const std::optional<TSSHHostKey> stored = FKnownHosts.Find(Host, Port);
    if (stored) {
        // Type and blob must both match the stored line.
        if (stored->KeyType == received.Key.KeyType && stored->Base64 == received.Key.Base64) return;
        throw Exception(QStringLiteral("The key of the SSH server %1 has changed; the connection is refused.\r\n"
                                       "Stored key fingerprint: %2.\r\nFingerprint for the key received from server: %3.\r\n"
                                       "If the server's key was replaced on purpose, remove its line from %4.")
                            .arg(TSSHKnownHosts::HostId(Host, Port), FingerprintOfStored(*stored), received.Fingerprint,
                                 FKnownHosts.FileName()));
    }
    if (!FConfirmer) {
        throw Exception(QStringLiteral("The authenticity of server can not be verified.\r\nFingerprint for the key received from server: ") +
                        received.Fingerprint + QStringLiteral(".\r\n") +
                        QStringLiteral("An unattended run does not accept the key of an SSH server it has not met: "
                                       "log on once from the window to accept the key of %1.")
                            .arg(TSSHKnownHosts::HostId(Host, Port)));
    }
    if (!FConfirmer(UnknownKeyQuestion(received)))
        throw Exception(QStringLiteral("The key of the SSH server %1 was not accepted.").arg(TSSHKnownHosts::HostId(Host, Port)));
    // Reached only after a yes. If the store can not be written, the exception also ends this
    // connection attempt.
    FKnownHosts.Store(Host, Port, received.Key);
}

// Returns a listening socket that the caller owns, and records its port in LocalPort. Starting at
// 4217 it tries up to 4236; starting at 65530 it stops after 65535.
int TSSHConnection::ListenOnFreeLocalPort()
{
    for (int port = LocalPort; port < LocalPort + LocalPortCandidates && port <= 65535; ++port) {
        if (IsPortListening(port)) continue;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Failing to create a socket does not depend on the port, so the search ends here, whereas
        // a failed bind moves on to the next port.
        if (fd < 0) break;
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        // Only this machine may use the tunnel: the database behind it trusts whoever comes through.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && ::listen(fd, 8) == 0) {
            LocalPort = port;
            return fd;
        }
        ::close(fd);
    }
    throw Exception(QStringLiteral("Can not use SSH tunneling: bing listen port error."));
}

void TSSHConnection::Connect()
{
    Disconnect();
    // Held locally until all steps have succeeded, so an exception on the way closes the session
    // and leaves the object disconnected.
    auto session = std::make_unique<TSession>();
    ssh_session handle = session->Handle();
    if (!handle) throw Exception(QStringLiteral("Can not create an SSH session"));
    const QByteArray host = Host.toUtf8();
    const QByteArray user = User.toUtf8();
    const QByteArray knownHosts = FKnownHosts.FileName().toUtf8();
    const unsigned int port = static_cast<unsigned int>(Port > 0 ? Port : 22);
    const long timeout = TimeoutSeconds;
    // Keeps the library from applying the user's and the system's OpenSSH configuration files,
    // which could change the settings given here.
    const int noConfig = 0;
    Ssh().ssh_options_set(handle, SSH_OPTIONS_PROCESS_CONFIG, &noConfig);
    Ssh().ssh_options_set(handle, SSH_OPTIONS_HOST, host.constData());
    Ssh().ssh_options_set(handle, SSH_OPTIONS_PORT, &port);
    Ssh().ssh_options_set(handle, SSH_OPTIONS_USER, user.constData());
    Ssh().ssh_options_set(handle, SSH_OPTIONS_TIMEOUT, &timeout);
    Ssh().ssh_options_set(handle, SSH_OPTIONS_KNOWNHOSTS, knownHosts.constData());
    Ssh().ssh_options_set(handle, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, knownHosts.constData());
    if (Ssh().ssh_connect(handle) != SSH_OK)
        throw Exception(QStringLiteral("Can not connect to SSH server %1:%2: %3").arg(Host).arg(port).arg(SshError(handle)));

    ssh_key serverKey = nullptr;
    if (Ssh().ssh_get_server_publickey(handle, &serverKey) != SSH_OK)
        throw Exception(QStringLiteral("SSH server %1 sent no host key: %2").arg(Host, SshError(handle)));
    const TSSHServerKeyInfo received = DescribeKey(serverKey);
    Ssh().ssh_key_free(serverKey);
    // Must stay ahead of the password step: the password may go only to a server whose key was
    // accepted.
    VerifyHostKey(received);

    const QByteArray password = Password.toUtf8();
    if (Ssh().ssh_userauth_password(handle, nullptr, password.constData()) != SSH_AUTH_SUCCESS)
        throw Exception(QStringLiteral("SSH authentication failed for user %1 at %2:%3: %4").arg(User, Host).arg(port).arg(SshError(handle)));

    const int listenFd = ListenOnFreeLocalPort();
    FSession = std::move(session);
    // Built last, as it starts the thread that takes over the session. LocalPort already holds the
    // port found just above.
    FForwarder = std::make_unique<TForwarder>(FSession->Handle(), listenFd, Host, DestPort, LocalPort);
}

void TSSHConnection::Disconnect()
{
    // The forwarder goes first: its destructor joins the thread and frees channels that belong to
    // the session.
    FForwarder.reset();
    FSession.reset();
}
