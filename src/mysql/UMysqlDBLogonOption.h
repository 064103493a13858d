#pragma once
// The MySQL logon: server, port and database besides the user, and the connection set-up after a
// logon (a larger packet limit where the user may set it).
#include "mysql/UDBLogonOption.h"

class TMysqlDBLogonOption : public TDBLogonOption {
public:
    // The packet limit a logon asks the server for: rows with large texts need it.
    static constexpr qint64 WantedMaxAllowedPacket = 524288000;

    QString Server;
    QString Database;
    QString Port;

    bool Validate() override;
    void LoadRegistry(const QString &logonName) override;
    void SaveRegistry(const QString &logonName) override;
    void LoadIni(const QString &fileName, const QString &section) override;
    void SaveIni(const QString &fileName, const QString &section) override;
    void LoadFromCmdParams(const QStringList &params) override;
    QString GetCmdParamsText() const override;
    QStringList GetCmdParamNames() const override;
    void LoadFromConnection(const TUniConnection &connection) override;
    void ApplyToConnection(TUniConnection &connection) const override;
    QString GetDBType() const override { return QStringLiteral("Mysql"); }
    void LoadFromConnectionWithSSH(const TUniConnection &connection, const TSSHConnection &tunnel) override;
    void AfterConnect(TUniConnection &connection) override;
    QString GetConnectionTitle(const TUniConnection &connection) const override;

    // The port as a number; 3306 when it is not one.
    int PortNumber() const;

private:
    // True when the global limit was raised, so that only a new session sees it.
    bool RaisePacketLimit(TUniConnection &connection);
};
