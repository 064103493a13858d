#pragma once
// A relay on 127.0.0.1 between a client and a MariaDB server that shows a test each whole packet
// the client sends (3-byte length, sequence, payload) and lets it decide what becomes of the packet
// and its connection; the server's bytes pass as they come. Pulled, it stands for a server gone for
// good: every connection is cut and every new one closed at once.
#include <QByteArray>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace writertest {

class TMysqlRelay {
public:
    explicit TMysqlRelay(int serverPort) : FServerPort(serverPort)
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

    virtual ~TMysqlRelay() { Stop(); }

    int Port() const { return FPort; }
    void Pull() { FPulled = true; }

protected:
    // What becomes of a client's packet, and of its connection.
    enum TVerdict {
        vPass,
        vCut,             // the connection is cut before the server sees the packet
        vPassHideAnswer,  // the packet goes, and the connection is cut when the server answers
        vHold,            // the client's side is cut now; the packet reaches the server HoldMs() later
    };

    // Runs on the relay thread of the packet's connection; connections are relayed side by side.
    virtual TVerdict OnClientPacket(const QByteArray &packet) = 0;
    // After a packet given vPassHideAnswer went to the server, whose session id is threadId.
    virtual void AnswerHidden(unsigned long /*threadId*/) {}
    virtual int HoldMs() const { return 0; }

    // A derived relay stops before its own members go: its threads call it.
    void Stop()
    {
        if (FStop.exchange(true))
            return;
        ::shutdown(FListener, SHUT_RDWR);
        ::close(FListener);
        FAcceptor.join();
        for (std::thread &relay : FRelays)
            relay.join();
    }

    static bool IsCommit(const QByteArray &packet)
    {
        return packet.size() > 5 && packet.at(4) == 0x03 &&
               packet.mid(5).trimmed().compare("COMMIT", Qt::CaseInsensitive) == 0;
    }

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

    // The session id in the server's greeting: after the protocol version and the NUL-ended
    // server version, 4 bytes little-endian; 0 until the greeting is whole.
    static unsigned long GreetingThreadId(const QByteArray &greeting)
    {
        const qsizetype end = greeting.indexOf('\0', 5);
        if (greeting.size() < 5 || end < 0 || greeting.size() < end + 5)
            return 0;
        const auto *id = reinterpret_cast<const unsigned char *>(greeting.constData() + end + 1);
        return id[0] | (id[1] << 8) | (id[2] << 16) | (static_cast<unsigned long>(id[3]) << 24);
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

    struct TLink {
        int Client = -1;
        int Server = -1;
        QByteArray Greeting;
        unsigned long ThreadId = 0;
        bool WaitingForAnswer = false;
        QByteArray Held;
    };

    void Relay(int client)
    {
        TLink link;
        link.Client = client;
        link.Server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(FServerPort);
        if (::connect(link.Server, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
            Pass(link);
        if (link.Client >= 0)
            ::close(link.Client);
        if (!link.Held.isEmpty())
            DeliverHeld(link);
        ::close(link.Server);
    }

    // Relays until the connection ends or is cut.
    void Pass(TLink &link)
    {
        QByteArray fromClient;
        char buffer[65536];
        for (;;) {
            pollfd fds[2] = {{link.Client, POLLIN, 0}, {link.Server, POLLIN, 0}};
            if (::poll(fds, 2, 200) < 0 || FStop || FPulled)
                return;
            if (fds[1].revents) {
                const ssize_t got = ::recv(link.Server, buffer, sizeof buffer, 0);
                if (got > 0 && link.ThreadId == 0) {
                    link.Greeting.append(buffer, got);
                    link.ThreadId = GreetingThreadId(link.Greeting);
                }
                // The answer to a packet whose answer is hidden arrived: the client must not learn it.
                if (got <= 0 || link.WaitingForAnswer || !SendAll(link.Client, buffer, got))
                    return;
            }
            if (fds[0].revents) {
                const ssize_t got = ::recv(link.Client, buffer, sizeof buffer, 0);
                if (got <= 0)
                    return;
                fromClient.append(buffer, got);
                if (!PassPackets(link, fromClient))
                    return;
            }
        }
    }

    // Forwards the complete packets in `pending`; false when the connection is to be cut now.
    bool PassPackets(TLink &link, QByteArray &pending)
    {
        while (pending.size() >= 4) {
            const auto *bytes = reinterpret_cast<const unsigned char *>(pending.constData());
            const qsizetype size = 4 + (bytes[0] | (bytes[1] << 8) | (bytes[2] << 16));
            if (pending.size() < size)
                return true;
            const QByteArray packet = pending.left(size);
            pending.remove(0, size);
            const TVerdict verdict = OnClientPacket(packet);
            if (verdict == vCut)
                return false;
            if (verdict == vHold) {
                link.Held = packet;
                return false;
            }
            if (!SendAll(link.Server, packet.constData(), packet.size()))
                return false;
            if (verdict == vPassHideAnswer) {
                link.WaitingForAnswer = true;
                AnswerHidden(link.ThreadId);
            }
        }
        return true;
    }

    // The client is gone already; its held packet reaches the server late, and its answer is
    // waited for (a few seconds at most) before the server's side is closed.
    void DeliverHeld(TLink &link)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(HoldMs());
        while (!FStop && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!SendAll(link.Server, link.Held.constData(), link.Held.size()))
            return;
        pollfd answer{link.Server, POLLIN, 0};
        ::poll(&answer, 1, 5000);
    }

    int FServerPort;
    int FListener = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FPulled{false};
    std::thread FAcceptor;
    std::vector<std::thread> FRelays;
};

}  // namespace writertest
