#pragma once
// One SSH tunnel: an SSH session to Host:Port with password authentication and a local port on
// 127.0.0.1 whose connections are forwarded through the session to Host:DestPort (the database as
// the SSH server itself sees it). The forwarding runs on a thread of its own while connected.
//
// The server's host key is checked against the known-hosts store: a known key must match; a
// changed key is refused with both fingerprints; an unknown key is shown to the host-key
// confirmer, which only the windowed run sets. Without a confirmer (command-line and scheduled
// runs) an unknown key is refused, so nobody is silently led to a stranger's server.
#include "mysql/USSHKnownHosts.h"

#include <QString>
#include <functional>
#include <memory>

struct TSSHServerKeyInfo {
    TSSHHostKey Key;
    QString Fingerprint;  // MD5, 16 lower-case hexadecimal pairs joined by ":"
    int Bits = 0;
};

class TSSHConnection {
public:
    // The first local port tried; a search tries this and the next 19.
    static constexpr int FirstLocalPort = 4217;
    static constexpr int LocalPortCandidates = 20;
    static constexpr int TimeoutSeconds = 15;

    TSSHConnection();
    ~TSSHConnection();
    TSSHConnection(const TSSHConnection &) = delete;
    TSSHConnection &operator=(const TSSHConnection &) = delete;

    QString Host;
    int Port = 0;
    QString User;
    QString Password;
    int LocalPort = FirstLocalPort;  // the last port chosen; the next search starts here
    int DestPort = 0;

    // Asked about an unknown server key with the question text; true accepts (and stores) it.
    using THostKeyConfirmer = std::function<bool(const QString &question)>;
    void SetHostKeyConfirmer(THostKeyConfirmer confirmer) { FConfirmer = std::move(confirmer); }
    bool HasHostKeyConfirmer() const { return static_cast<bool>(FConfirmer); }
    // The known-hosts store (default: the application-data folder's).
    void SetKnownHostsFile(const QString &fileName) { FKnownHosts = TSSHKnownHosts(fileName); }
    const TSSHKnownHosts &KnownHosts() const { return FKnownHosts; }

    // Opens the SSH session and the forwarding port; afterwards the database is reached at
    // 127.0.0.1:LocalPort. Reconnects when already connected. Raises Exception on any failure.
    void Connect();
    // Stops forwarding and closes the session; harmless when closed.
    void Disconnect();
    // The forwarding port is open (the Part's "channel connected").
    bool ChannelConnected() const;

    // The question shown for an unknown key (CR LF line breaks).
    static QString UnknownKeyQuestion(const TSSHServerKeyInfo &key);

private:
    class TSession;
    class TForwarder;
    void VerifyHostKey(const TSSHServerKeyInfo &received);
    int ListenOnFreeLocalPort();

    TSSHKnownHosts FKnownHosts;
    THostKeyConfirmer FConfirmer;
    std::unique_ptr<TSession> FSession;
    std::unique_ptr<TForwarder> FForwarder;
};
