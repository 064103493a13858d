/*
 * Joins statement and server message into the exception text while keeping both apart, and sorts
 * error numbers into lost connections and the rest.
 */
#include "mysql/db/UDatabaseError.h"

#include <errmsg.h>
#include <mysqld_error.h>

EDatabaseError::EDatabaseError(const QString &statement, const QString &serverMessage, unsigned errorCode,
                               const QString &sqlState)
    : Exception(Compose(statement, serverMessage)), FStatement(statement), FServerMessage(serverMessage),
      FErrorCode(errorCode), FSqlState(sqlState)
{
}

QString EDatabaseError::Compose(const QString &statement, const QString &serverMessage)
{
    if (statement.isEmpty()) return serverMessage;
    return statement + QStringLiteral("\r\n") + serverMessage;
}

bool EDatabaseError::IsConnectionLost() const
{
    switch (FErrorCode) {
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case ER_CONNECTION_KILLED:
    case ER_SERVER_SHUTDOWN:
        return true;
    default:
        // Any other number still counts as a lost connection when a cluster node reports itself
        // not ready.
        return IsNodeNotReady();
    }
}

bool EDatabaseError::IsNodeNotReady() const
{
    // 1047 is also the server's plain unknown-command error, so the message prefix must decide.
    return FErrorCode == ER_UNKNOWN_COM_ERROR && FServerMessage.startsWith(QLatin1String("WSREP"));
}
