/*
 * Takes a logon from its settings to an open connection and reopens it when it has gone away. The
 * session-file and command-line logons first close what was open, fill the option, copy it onto
 * the connection and the tunnel, and then connect; the dialog leaves those steps to the form. Once
 * a tunnel is in use, the connection knows only the tunnel's local end, so FConnectedThroughTunnel
 * and FTunnelServerPort hold what a reconnect and the address shown to the user need.
 */
#include "mysql/UDBLogon.h"

#include "frame/base/ULog.h"
#include "frame/base/URttiUtil.h"
#include "mysql/UDBHelper.h"
#include "mysql/UDBLogonForm.h"
#include "mysql/UDBLogonOption.h"
#include "mysql/UDBObjectFactory.h"
#include "mysql/UDBUtil.h"
#include "mysql/USSHConnection.h"
#include "mysql/UUniProvider.h"
#include "mysql/db/UUniQuery.h"

namespace {

// Builds the name under which the provider class is looked up, unit and class joined by a dot: the
// kind "Mysql" gives "MySQLUniProvider.TMySQLUniProvider". A kind not listed here goes in
// unchanged.
QString ProviderComponentName(const QString &dbType)
{
    QString provider = ProviderToDBType(dbType);
    if (provider == u"Postgres") provider = QStringLiteral("PostgreSQL");
    else if (provider == u"Mysql") provider = QStringLiteral("MySQL");
    else if (provider == u"MsSql") provider = QStringLiteral("SQLServer");
    else if (provider == u"Sqlite") provider = QStringLiteral("SQLite");
    else if (provider == u"Dbf") provider = QStringLiteral("DBF");
    return provider + QStringLiteral("UniProvider.T") + provider + QStringLiteral("UniProvider");
}

}  // namespace

TDBLogon::TDBLogon(const QString &dbType)
    : FDBType(dbType),
      FProvider(TRttiUtil::CreateObject<TUniProvider>(ProviderComponentName(dbType))),
      FConnection(TDBObjectFactory::CreateConnection(dbType)),
      FTunnel(std::make_unique<TSSHConnection>()),
      FLogonOption(TDBObjectFactory::CreateLogonOption(dbType))
{
    // The logon form is a window: it is made on the first LogonByDialog, never here, so the
    // application object of a command-line run makes no widget.
    FLogonOption->Init(*FConnection);
}

TDBLogon::~TDBLogon()
{
    // The form goes first because it holds plain pointers to the option, the tunnel and the
    // connection.
    FLogonForm.reset();
    FLogonOption.reset();
    FTunnel->Disconnect();
    FTunnel.reset();
    FProvider.reset();
    FConnection.reset();
}

QString TDBLogon::GetConnectionTitle() const
{
    return FLogonOption->GetConnectionTitle(*FConnection);
}

// FTunnelServerPort must hold the database port before this runs, since the connection's own port
// is overwritten here with the tunnel's local port.
void TDBLogon::OpenTunnelForConnection()
{
    FTunnel->DestPort = FTunnelServerPort;
    FTunnel->Connect();
    FConnection->SetServer(QStringLiteral("127.0.0.1"));
    FConnection->SetPort(FTunnel->LocalPort);
}

bool TDBLogon::LogonByIni(const QString &fileName, const QString &section)
{
    Logoff();
    FLogonOption->LoadIni(fileName, section);
    FLogonOption->ApplyToConnectionWithSSH(*FConnection, *FTunnel);
    FConnectedThroughTunnel = false;
    if (FLogonOption->UseSSH) {
        // Taken before the tunnel opens, because OpenTunnelForConnection replaces both values on
        // the connection. If the connection has port 3307, then 3307 is kept here for later
        // reconnects while the connection gets the local port.
        FTunnelServer = FConnection->Server();
        FTunnelServerPort = FConnection->Port();
        try {
            OpenTunnelForConnection();
        } catch (const Exception &e) {
            throw Exception(QStringLiteral("Can not via ini login database %1. At SSH connect: %2").arg(FConnection->Database(), e.Message()));
        }
        FConnectedThroughTunnel = true;
    }
    try {
        FConnection->Connect();
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Can not via ini login database %1. %2").arg(FConnection->Database(), e.Message()));
    }
    // Read before AfterConnect, so the answer describes the connect itself, whatever that hook
    // does to the connection.
    const bool connected = FConnection->Connected();
    FLogonOption->AfterConnect(*FConnection);
    return connected;
}

bool TDBLogon::LogonByCmdParams(const QStringList &params)
{
    Logoff();
    FLogonOption->LoadFromCmdParams(params);
    FLogonOption->ApplyToConnectionWithSSH(*FConnection, *FTunnel);
    FConnectedThroughTunnel = false;  // the command line never uses the tunnel
    try {
        FConnection->Connect();
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Can not via cmd login database %1. %2").arg(FConnection->Database(), e.Message()));
    }
    const bool connected = FConnection->Connected();
    FLogonOption->AfterConnect(*FConnection);
    return connected;
}

bool TDBLogon::LogonByDialog()
{
    if (!FLogonForm) {
        FLogonForm = TDBObjectFactory::CreateLogonForm(FDBType);
        // The tunnel and the option are set before SetConnection below, which runs InitForm at
        // once and may need them.
        FLogonForm->SetTunnel(FTunnel.get());
        FLogonForm->SetLogonOption(FLogonOption.get());
    }
    FLogonForm->SetConnection(FConnection.get());
    FLogonForm->SetFormUseMode(fumSingleLogon);
    FLogonForm->ShowModal();
    const bool connected = FConnection->Connected();
    FConnectedThroughTunnel = connected && FLogonOption->UseSSH;
    // The connection now carries the local port, so the database port is taken from the tunnel,
    // where the form's DoConnect stored it.
    if (FConnectedThroughTunnel) FTunnelServerPort = FTunnel->DestPort;
    FLogonOption->AfterConnect(*FConnection);
    return connected;
}

void TDBLogon::Logoff()
{
    // The connection closes before the tunnel that carries it, so that its closing traffic still
    // has a path to the server.
    FConnection->Disconnect();
    FTunnel->Disconnect();
}

bool TDBLogon::IsConnected() const
{
    return FConnection->Connected();
}

bool TDBLogon::CheckConnection()
{
    QString testSql;
    try {
        testSql = TDBObjectFactory::CreateDBHelper(FConnection->ProviderName())->GetTestSql();
    } catch (const Exception &e) {
        TLog::GetGlobalLogger()->Debug(QStringLiteral("TDBLogon.CheckConnection: %1").arg(e.Message()));
    }
    bool alive = false;
    // The text is also empty when no dialect object could be made; then only the connection's own
    // state is left to judge by. Otherwise a query that opens without an error is the proof that
    // the server still answers.
    if (testSql.isEmpty()) {
        alive = FConnection->Connected();
    } else {
        try {
            TUniQuery query(FConnection.get());
            query.SetSQL(testSql);
            query.Open();
            alive = true;
        } catch (const Exception &) {
            alive = false;
        }
    }
    if (alive) return true;
    try {
        FConnection->Disconnect();
        // A connection that went through the tunnel needs the tunnel first: its end point is gone
        // when the SSH session broke.
        if (FConnectedThroughTunnel) OpenTunnelForConnection();
        FConnection->Connect();
    } catch (const Exception &e) {
        // The server's own text often names no port, and through a tunnel it names the tunnel's
        // local end; the user needs to know which logon went away.
        const QString message = e.Message() + QStringLiteral("\nServer: %1, port %2").arg(LogonServer()).arg(LogonPort());
        if (FMessageHandler) FMessageHandler(message);
        else TLog::GetGlobalLogger()->Error(message);
    }
    return FConnection->Connected();
}

QString TDBLogon::LogonServer() const
{
    if (FConnectedThroughTunnel) return FTunnel->Host;
    return FConnection->Server().isEmpty() ? QStringLiteral("127.0.0.1") : FConnection->Server();
}

int TDBLogon::LogonPort() const
{
    if (FConnectedThroughTunnel) return FTunnelServerPort;
    // A port that is not set, zero or less, is reported as 3306, the MySQL default.
    return FConnection->Port() > 0 ? FConnection->Port() : 3306;
}
