#pragma once
// The store of SSH server keys this user has accepted, one line per server and port:
// "[host]:port key-type base64" (the layout OpenSSH uses, so the file can be read with its tools).
// Kept in the per-user application-data folder, readable by the user only.
#include <QString>
#include <optional>

struct TSSHHostKey {
    QString KeyType;  // "ssh-ed25519", "ssh-rsa", ...
    QString Base64;   // the public key blob
};

class TSSHKnownHosts {
public:
    explicit TSSHKnownHosts(QString fileName = DefaultFileName());

    // "ssh_known_hosts" in the application-data folder "Rondelo".
    static QString DefaultFileName();
    // "[host]:port", host in lower case.
    static QString HostId(const QString &host, int port);

    const QString &FileName() const { return FFileName; }
    std::optional<TSSHHostKey> Find(const QString &host, int port) const;
    // Adds the key, replacing an older key of the same host and port. Raises EInOutError when the
    // file cannot be written.
    void Store(const QString &host, int port, const TSSHHostKey &key);

private:
    QString FFileName;
};
