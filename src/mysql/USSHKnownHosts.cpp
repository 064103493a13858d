/*
 * Looks up and replaces server keys in a small text file. Nothing is cached: each lookup reads the
 * file again, and each store rewrites it whole. Both go through the same host id, so a key is
 * found however the host name was capitalised.
 */
#include "mysql/USSHKnownHosts.h"

#include "frame/base/UException.h"
#include "frame/base/USystemUtil.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

TSSHKnownHosts::TSSHKnownHosts(QString fileName) : FFileName(std::move(fileName)) {}

QString TSSHKnownHosts::DefaultFileName()
{
    // The name is appended without a separator, so the folder text has to end with one.
    return GetAppDataSubFolderForReading(QStringLiteral("Rondelo")) + QStringLiteral("ssh_known_hosts");
}

QString TSSHKnownHosts::HostId(const QString &host, int port)
{
    // " DB.Local " with port 22 becomes "[db.local]:22".
    return QStringLiteral("[%1]:%2").arg(host.trimmed().toLower()).arg(port);
}

std::optional<TSSHHostKey> TSSHKnownHosts::Find(const QString &host, int port) const
{
    QFile file(FFileName);
    // A file that can not be opened counts as holding no keys, so the host is unknown.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    const QString id = HostId(host, port);
    while (!file.atEnd()) {
        const QStringList parts = QString::fromUtf8(file.readLine()).simplified().split(u' ');
        // The first matching line wins; shorter lines are skipped and words after the third
        // ignored.
        if (parts.size() >= 3 && parts[0] == id) return TSSHHostKey{parts[1], parts[2]};
    }
    return std::nullopt;
}

void TSSHKnownHosts::Store(const QString &host, int port, const TSSHHostKey &key)
{
    const QString id = HostId(host, port);
    QStringList lines;
    QFile existing(FFileName);
    if (existing.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!existing.atEnd()) {
            const QString line = QString::fromUtf8(existing.readLine()).trimmed();
            // Drops every older line of this host and port, keeping the others in order.
            if (!line.isEmpty() && line.section(u' ', 0, 0) != id) lines << line;
        }
        existing.close();
    }
    lines << id + u' ' + key.KeyType + u' ' + key.Base64;
    // Writes to a temporary file that replaces the old one only on commit, so a failure keeps the
    // earlier keys.
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw EInOutError(QStringLiteral("Unable to write to %1").arg(FFileName));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write((lines.join(u'\n') + u'\n').toUtf8());
    if (!file.commit()) throw EInOutError(QStringLiteral("Unable to write to %1").arg(FFileName));
}
