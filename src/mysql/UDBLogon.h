#pragma once
// The logon driver of one database kind: the connection, the SSH tunnel, the logon option and the
// logon dialog. Logs on from a session file's logon section, from command-line arguments or through
// the dialog, checks the connection before each run, and logs off.
#include "frame/base/UObject.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TUniConnection;
class TUniProvider;
class TSSHConnection;
class TDBLogonForm;
class TDBLogonOption;

class TDBLogon : public TObject {
public:
    explicit TDBLogon(const QString &dbType);
    ~TDBLogon() override;

    const QString &DBType() const { return FDBType; }
    TUniConnection *Connection() const { return FConnection.get(); }
    TSSHConnection *Tunnel() const { return FTunnel.get(); }
    TDBLogonOption *GetLogonOption() const { return FLogonOption.get(); }
    QString GetConnectionTitle() const;

    // Each answers whether the connection is open; failures raise "Can not via ini login database
    // ..." / "Can not via cmd login database ..." with the underlying message.
    bool LogonByIni(const QString &fileName, const QString &section);
    bool LogonByCmdParams(const QStringList &params);
    // Shows the logon dialog, made on first use (a command-line run never makes one).
    bool LogonByDialog();
    void Logoff();
    bool IsConnected() const;
    // True when the connection answers its test query; otherwise reopens it (through the tunnel
    // again when it went through one) and answers whether that worked. Never raises: a failed
    // reopen is shown through the message handler, with the logon's server and port.
    bool CheckConnection();
    // The database server as the user logged on to it: the SSH host and the database port behind
    // it when the connection goes through the tunnel.
    QString LogonServer() const;
    int LogonPort() const;

    // Where CheckConnection shows a failure; the window library sets a message box, the default
    // logs it at error level on "Global".
    using TMessageHandler = std::function<void(const QString &message)>;
    void SetMessageHandler(TMessageHandler handler) { FMessageHandler = std::move(handler); }

private:
    void OpenTunnelForConnection();

    QString FDBType;
    std::unique_ptr<TUniProvider> FProvider;
    std::unique_ptr<TUniConnection> FConnection;
    std::unique_ptr<TSSHConnection> FTunnel;
    std::unique_ptr<TDBLogonForm> FLogonForm;
    std::unique_ptr<TDBLogonOption> FLogonOption;
    TMessageHandler FMessageHandler;
    bool FConnectedThroughTunnel = false;
    QString FTunnelServer;  // the database's real address while the tunnel stands in for it
    int FTunnelServerPort = 0;
};
