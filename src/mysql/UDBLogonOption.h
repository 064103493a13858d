/*
 * Adds SSH settings, a user name and connection hooks to a stored logon. A concrete database kind
 * supplies its type name and copies values to and from its connection, while this class loads,
 * saves and copies the tunnel part around those calls.
 */
#pragma once
// A database logon: user, Unicode switch and the SSH tunnel settings, on top of the password.
#include "mysql/ULogonOption.h"
#include "mysql/USSHConnectionOption.h"

#include <memory>

class TUniConnection;
class TSSHConnection;

class TDBLogonOption : public TLogonOption {
public:
    TDBLogonOption();
    ~TDBLogonOption() override;

    bool UseSSH = false;
    // Neither loaded nor saved by this class itself, so that is up to a derived class.
    QString Username;
    TSSHConnectionOption &SSHOption() { return *FSSHOption; }
    const TSSHConnectionOption &SSHOption() const { return *FSSHOption; }

    QString GetRegistryKey() const override;
    void LoadRegistry(const QString &logonName) override;
    void SaveRegistry(const QString &logonName) override;
    void LoadIni(const QString &fileName, const QString &section) override;
    void SaveIni(const QString &fileName, const QString &section) override;
    QString GetTypeName() const override { return GetDBType(); }
    QString Describe() const override;

    virtual void LoadFromConnection(const TUniConnection &connection) = 0;
    virtual void ApplyToConnection(TUniConnection &connection) const = 0;
    virtual QString GetDBType() const = 0;
    virtual void LoadFromConnectionWithSSH(const TUniConnection &connection, const TSSHConnection &tunnel);
    virtual void ApplyToConnectionWithSSH(TUniConnection &connection, TSSHConnection &tunnel) const;
    virtual void Init(TUniConnection &connection) {}
    // The logon driver also calls this after a dialog that was closed without connecting, so an
    // override must test whether the connection is open.
    virtual void AfterConnect(TUniConnection &connection) {}
    virtual QString GetConnectionTitle(const TUniConnection &connection) const;

    // "True", "False" (any case) or a number, non-zero meaning true; anything else is false.
    static bool BoolTextToBool(const QString &text);

private:
    std::unique_ptr<TSSHConnectionOption> FSSHOption;
};
