#pragma once
// The SSH settings of one logon and their storage in the registry and in session files.
#include "frame/base/UObject.h"

#include <QString>

class TSSHConnection;

class TSSHConnectionOption : public TObject {
public:
    QString SSHHost;
    int SSHPort = 0;
    QString SSHUserName;
    bool SSHSavePassword = false;
    QString SSHPassword;
    bool SSHPasswordEncrypted = false;

    void LoadFromConnection(const TSSHConnection &tunnel);
    void ApplyToConnection(TSSHConnection &tunnel) const;

    // A damaged or missing value takes its default (port 22, nothing saved); reading never creates.
    void LoadRegistry(const QString &key);
    void SaveRegistry(const QString &key) const;
    // A stored password that is not hexadecimal raises "Error: not a Hex String".
    void LoadIni(const QString &fileName, const QString &section);
    void SaveIni(const QString &fileName, const QString &section) const;
};
