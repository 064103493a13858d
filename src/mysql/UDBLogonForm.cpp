/*
 * Carries out a connect for the logon dialog, picks what the dialog shows first, and words a
 * failure for the user. ConnectAndRemember moves the typed values from the form into the option
 * and from there onto the connection and the tunnel, then DoConnect opens them. The logon is
 * stored only after that succeeded, so a failed try leaves the recent logons as they were. The
 * connection, tunnel and option are plain pointers that their owner must keep alive.
 */
#include "mysql/UDBLogonForm.h"

#include "frame/base/ULog.h"
#include "mysql/UDBLogonOption.h"
#include "mysql/USSHConnection.h"
#include "mysql/db/UDatabaseError.h"
#include "mysql/db/UUniConnection.h"

#include <errmsg.h>
#include <mysqld_error.h>

void TDBLogonForm::SetConnection(TUniConnection *connection)
{
    FConnection = connection;
    InitForm();
}

void TDBLogonForm::DoConnect()
{
    if (FLogonOption && FLogonOption->UseSSH && FTunnel) {
        // The database port must be read before SetPort below replaces it with the local one. For
        // the same reason the option has to be applied to the connection again before each further
        // call.
        FTunnel->DestPort = FConnection->Port();
        FTunnel->Connect();
        FConnection->SetServer(QStringLiteral("127.0.0.1"));
        FConnection->SetPort(FTunnel->LocalPort);
    }
    FConnection->Connect();
}

void TDBLogonForm::ConnectAndRemember()
{
    SaveToOption(*FLogonOption);
    // The option, the connection and the tunnel must all have been set by now: they are
    // dereferenced even when no tunnel is wanted.
    FLogonOption->ApplyToConnectionWithSSH(*FConnection, *FTunnel);
    DoConnect();
    if (!FConnection->Connected()) return;
    const QString title = FLogonOption->GetConnectionTitle(*FConnection);
    FLogonOption->SaveRegistry(title);
    FLogonOption->SetLastServer(title);
    TLog::GetGlobalLogger()->Debug(FLogonOption->Describe());
}

QString TDBLogonForm::ChooseRecentLogon(const QStringList &recent, const QString &lastServer)
{
    if (recent.isEmpty()) return QString();
    return recent.contains(lastServer) ? lastServer : recent.first();
}

QString TDBLogonForm::ChooseDefaultSchema(const QStringList &schemas)
{
    static const QStringList systemSchemas = {QStringLiteral("information_schema"), QStringLiteral("performance_schema"),
                                              QStringLiteral("mysql")};
    // Case does not matter in the comparison: "information_schema", "MySQL", "shop" gives "shop",
    // while the first two alone give "information_schema" through the fallback below.
    for (const QString &schema : schemas)
        if (!systemSchemas.contains(schema, Qt::CaseInsensitive)) return schema;
    return schemas.isEmpty() ? QString() : schemas.first();
}

namespace {

enum class TConnectFailure { Refused, Unreachable, UnknownDatabase, Tunnel, Other };

TConnectFailure KindOf(const std::exception &error, bool throughSSH)
{
    const auto *database = dynamic_cast<const EDatabaseError *>(&error);
    // With SSH in use, an error that is not a database error is put down to the tunnel. A database
    // error is judged by its code even then, because the connection is tried only after the tunnel
    // has opened.
    if (!database) return throughSSH ? TConnectFailure::Tunnel : TConnectFailure::Other;
    switch (database->ErrorCode()) {
    case ER_ACCESS_DENIED_ERROR:
    case ER_ACCESS_DENIED_NO_PASSWORD_ERROR:
        return TConnectFailure::Refused;
    // In both cases the user name and password were accepted and only the database was turned
    // down: it does not exist, or this user has no right to it.
    case ER_BAD_DB_ERROR:
    case ER_DBACCESS_DENIED_ERROR:
        return TConnectFailure::UnknownDatabase;
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case CR_UNKNOWN_HOST:
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
        return TConnectFailure::Unreachable;
    default:
        return TConnectFailure::Other;
    }
}

} // namespace

QString TDBLogonForm::ConnectFailureText(const std::exception &error, const QString &server, int port, bool throughSSH)
{
    const auto *database = dynamic_cast<const EDatabaseError *>(&error);
    const QString reason = database ? database->ServerMessage() : QString::fromUtf8(error.what());
    // A blank server is shown as localhost, so with port 3306 the text reads "localhost:3306".
    QString address = QStringLiteral("%1:%2").arg(server.trimmed().isEmpty() ? QStringLiteral("localhost") : server.trimmed()).arg(port);
    if (throughSSH) address += QStringLiteral(" (as the SSH server sees it)");
    QString happened;
    QString check;
    switch (KindOf(error, throughSSH)) {
    case TConnectFailure::Refused:
        happened = QStringLiteral("The MySQL server at %1 refused the logon.").arg(address);
        check = QStringLiteral("Check the user name and the password.");
        break;
    case TConnectFailure::UnknownDatabase:
        happened = QStringLiteral("The MySQL server at %1 accepted the logon but not the database.").arg(address);
        check = QStringLiteral("Check the database name, or leave it empty to choose one from the list.");
        break;
    case TConnectFailure::Unreachable:
        happened = QStringLiteral("No MySQL server answered at %1.").arg(address);
        check = QStringLiteral("Check that a MySQL server runs at %1, and the host address and the port.").arg(address);
        break;
    case TConnectFailure::Tunnel:
        happened = QStringLiteral("The SSH tunnel could not be opened.");
        check = QStringLiteral("Check the SSH host address, port, user name and password on the SSH tab.");
        break;
    case TConnectFailure::Other:
        happened = QStringLiteral("Cannot connect to the MySQL server at %1.").arg(address);
        break;
    }
    QString text = happened + QStringLiteral("\n\n") + reason.trimmed();
    if (!check.isEmpty()) text += QStringLiteral("\n\n") + check;
    return text;
}
