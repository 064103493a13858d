#pragma once
// A relay on 127.0.0.1 between a client and the MariaDB test server that cuts the connection at
// one chosen COMMIT: before the server sees it (the rows are not stored) or after the server has
// answered it (the rows are stored, but the client never hears so). Every other byte passes as
// it is, and every later connection passes untouched, so the client can reconnect through it.
// Pulled, it stands for a server gone for good: every connection is cut and every new one closed
// at once.
#include <QByteArray>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace writertest {

class TCommitCutter {
public:
    enum TMode { cmBeforeCommit, cmAfterAnswer };

    // Cuts at the `cutAt`-th COMMIT (1-based) that passes through.
    TCommitCutter(int serverPort, TMode mode, int cutAt) : FServerPort(serverPort), FMode(mode), FCutAt(cutAt)
    {
        FListener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof address;
        ::bind(FListener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(FListener, 8);
        ::getsockname(FListener, reinterpret_cast<sockaddr *>(&address), &length);
        FPort = ntohs(address.sin_port);
        FAcceptor = std::thread([this] { Accept(); });
    }

    ~TCommitCutter()
    {
        FStop = true;
        ::shutdown(FListener, SHUT_RDWR);
        ::close(FListener);
        FAcceptor.join();
        for (std::thread &relay : FRelays)
            relay.join();
    }

    int Port() const { return FPort; }
    bool HasCut() const { return FCut; }
    void Pull() { FPulled = true; }

private:
    static sockaddr_in Loopback(int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(quint16(port));
        return address;
    }

    static bool SendAll(int fd, const char *data, qsizetype size)
    {
        while (size > 0) {
            const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data += sent;
            size -= sent;
        }
        return true;
    }

    void Accept()
    {
        while (!FStop) {
            const int client = ::accept(FListener, nullptr, nullptr);
            if (client < 0)
                return;
            if (FPulled) {
                ::close(client);
                continue;
            }
            FRelays.emplace_back([this, client] { Relay(client); });
        }
    }

    // One client connection: whole packets from the client (3-byte length, sequence, payload) are
    // looked at for COM_QUERY "COMMIT"; the server's bytes pass as they come.
    void Relay(int client)
    {
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(FServerPort);
        if (::connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(client);
            ::close(server);
            return;
        }
        QByteArray fromClient;
        bool waitingForAnswer = false;
        char buffer[65536];
        for (;;) {
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(fds, 2, 200) < 0 || FStop || FPulled)
                break;
            if (fds[1].revents) {
                const ssize_t got = ::recv(server, buffer, sizeof buffer, 0);
                // The answer to the chosen COMMIT arrived: the server has committed, the client
                // must not learn it.
                if (got <= 0 || waitingForAnswer || !SendAll(client, buffer, got))
                    break;
            }
            if (fds[0].revents) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                fromClient.append(buffer, got);
                if (!PassPackets(server, fromClient, waitingForAnswer))
                    break;
            }
        }
        ::close(client);
        ::close(server);
    }

    // Forwards the complete packets in `pending`; false when the connection is to be cut now.
    bool PassPackets(int server, QByteArray &pending, bool &waitingForAnswer)
    {
        while (pending.size() >= 4) {
            const auto *bytes = reinterpret_cast<const unsigned char *>(pending.constData());
            const qsizetype size = 4 + (bytes[0] | (bytes[1] << 8) | (bytes[2] << 16));
            if (pending.size() < size)
                return true;
            const QByteArray packet = pending.left(size);
            pending.remove(0, size);
            const bool commit = size > 5 && packet.at(4) == 0x03 &&
                                packet.mid(5).trimmed().compare("COMMIT", Qt::CaseInsensitive) == 0;
            if (commit && !FCut && ++FCommits == FCutAt) {
                FCut = true;
                if (FMode == cmBeforeCommit)
                    return false;
                waitingForAnswer = true;
            }
            if (!SendAll(server, packet.constData(), packet.size()))
                return false;
        }
        return true;
    }

    int FServerPort;
    TMode FMode;
    int FCutAt;
    int FListener = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FCut{false};
    std::atomic<bool> FPulled{false};
    std::atomic<int> FCommits{0};
    std::thread FAcceptor;
    std::vector<std::thread> FRelays;
};

}  // namespace writertest
