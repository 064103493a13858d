#pragma once
// The logon dialog as the logon driver sees it. The window itself belongs to the window library,
// which derives its form from this class and registers it by name ("UMysqlLogonForm.TMysqlLogonForm");
// what does not touch a control lives here, so it works and is tested without a display.
//
// The window library also decides about unknown SSH server keys: when it is given the tunnel
// (SetTunnel) it sets the tunnel's host-key confirmer, so only the windowed run ever asks.
#include "mysql/UFormUseMode.h"

#include <QString>
#include <QStringList>
#include <exception>

class TUniConnection;
class TSSHConnection;
class TDBLogonOption;

class TDBLogonForm {
public:
    virtual ~TDBLogonForm() = default;

    TUniConnection *Connection() const { return FConnection; }
    // Stores the connection and (re)loads the recent logons: InitForm.
    void SetConnection(TUniConnection *connection);
    TFormUseMode FormUseMode() const { return FFormUseMode; }
    virtual void SetFormUseMode(TFormUseMode mode) { FFormUseMode = mode; }
    virtual void SetTunnel(TSSHConnection *tunnel) { FTunnel = tunnel; }
    virtual void SetLogonOption(TDBLogonOption *option) { FLogonOption = option; }
    TSSHConnection *Tunnel() const { return FTunnel; }
    TDBLogonOption *LogonOption() const { return FLogonOption; }

    // Shows the dialog modally until it is closed.
    virtual void ShowModal() = 0;

    virtual void InitForm() = 0;
    virtual bool ValidateForm() = 0;
    virtual void BeforeConnect() {}
    virtual QString GetErrorHint() const { return QString(); }
    virtual void LoadFromOption(TDBLogonOption &option) = 0;
    virtual void SaveToOption(TDBLogonOption &option) = 0;

    // Through the tunnel when the option says so (the connection then points at its local port),
    // then the connection itself.
    virtual void DoConnect();
    // The connect button's work between the checks and the status text: the controls into the
    // option, connect, and on success remember the logon under its connection title as the last
    // one. Raises what the connection raised.
    void ConnectAndRemember();

    // The recent logon to show first: the last one used when it is listed, else the first.
    static QString ChooseRecentLogon(const QStringList &recent, const QString &lastServer);
    // The schema a connection without one starts in: the first that is not a system schema, else
    // the first of all, else none.
    static QString ChooseDefaultSchema(const QStringList &schemas);

    // What a failed connect means and what the user should check, for a plain message: the server's
    // or tunnel's own text between a line saying what happened and a line saying what to check (the
    // user name and password for a refused logon; whether a server runs at server:port for one that
    // never answered). server and port are the MySQL server's as typed on the form.
    static QString ConnectFailureText(const std::exception &error, const QString &server, int port, bool throughSSH);

protected:
    TUniConnection *FConnection = nullptr;
    TSSHConnection *FTunnel = nullptr;
    TDBLogonOption *FLogonOption = nullptr;
    TFormUseMode FFormUseMode = fumSingleLogon;
};
