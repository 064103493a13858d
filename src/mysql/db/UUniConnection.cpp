#include "mysql/db/UUniConnection.h"

#include <mysql.h>

namespace {

const QString NotConnected = QStringLiteral("Not connected");

// The client library needs its process-wide state set up once before the first handle.
void EnsureLibraryInitialised()
{
    static const bool initialised = [] { return mysql_library_init(0, nullptr, nullptr) == 0; }();
    (void)initialised;
}

}  // namespace

bool TSpecificOptions::BoolValue(const QString &name, bool fallback) const
{
    if (!Has(name)) return fallback;
    const QString text = Value(name).trimmed().toLower();
    if (text == u"true" || text == u"1" || text == u"-1" || text == u"yes") return true;
    if (text == u"false" || text == u"0" || text == u"no") return false;
    return fallback;
}

TUniConnection::TUniConnection() = default;

TUniConnection::~TUniConnection()
{
    Disconnect();
}

void TUniConnection::SetDatabase(const QString &database)
{
    FDatabase = database;
    if (Connected()) ApplyDatabase();
}

void TUniConnection::ApplyDatabase()
{
    if (FDatabase.isEmpty()) return;
    const QByteArray name = FDatabase.toUtf8();
    if (mysql_select_db(FHandle, name.constData()) != 0) RaiseLastError(QStringLiteral("use ") + FDatabase);
}

void TUniConnection::Connect()
{
    if (Connected()) return;
    EnsureLibraryInitialised();
    MYSQL *handle = mysql_init(nullptr);
    if (!handle) throw EDatabaseError(QString(), QStringLiteral("Out of memory while connecting"));

    // TCP always: the client library takes "localhost" as the local socket otherwise, which would
    // bypass an SSH tunnel listening on a local port.
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(handle, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const unsigned timeout = static_cast<unsigned>(qMax(1, FConnectTimeout));
    mysql_optionsv(handle, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    const my_bool noReconnect = 0;
    mysql_optionsv(handle, MYSQL_OPT_RECONNECT, &noReconnect);

    const QByteArray host = (FServer.isEmpty() ? QStringLiteral("127.0.0.1") : FServer).toUtf8();
    const QByteArray user = FUsername.toUtf8();
    const QByteArray password = FPassword.toUtf8();
    const QByteArray database = FDatabase.toUtf8();
    const unsigned port = FPort > 0 ? static_cast<unsigned>(FPort) : 3306u;
    // No CLIENT_MULTI_STATEMENTS: scripts are split on the client, so one call never runs two
    // statements smuggled into one text.
    if (!mysql_real_connect(handle, host.constData(), user.constData(), password.constData(),
                            FDatabase.isEmpty() ? nullptr : database.constData(), port, nullptr, 0)) {
        const QString message = QString::fromUtf8(mysql_error(handle));
        const unsigned code = mysql_errno(handle);
        const QString state = QString::fromLatin1(mysql_sqlstate(handle));
        mysql_close(handle);
        throw EDatabaseError(QString(), message, code, state);
    }
    FHandle = handle;
    FInTransaction = false;
    ++FGeneration;
}

void TUniConnection::Disconnect()
{
    if (!FHandle) return;
    mysql_close(FHandle);
    FHandle = nullptr;
    FInTransaction = false;
}

bool TUniConnection::Ping()
{
    if (!FHandle) return false;
    if (mysql_ping(FHandle) == 0) return true;
    return false;
}

void TUniConnection::StartTransaction()
{
    if (FInTransaction) throw EDatabaseError(QString(), QStringLiteral("Transaction already started"));
    ExecSQL(QStringLiteral("START TRANSACTION"));
    FInTransaction = true;
}

void TUniConnection::Commit()
{
    if (!FInTransaction) return;
    FInTransaction = false;
    if (mysql_commit(Handle()) != 0) RaiseLastError(QStringLiteral("COMMIT"));
}

void TUniConnection::Rollback()
{
    if (!FInTransaction) return;
    FInTransaction = false;
    if (mysql_rollback(Handle()) != 0) RaiseLastError(QStringLiteral("ROLLBACK"));
}

qint64 TUniConnection::ExecSQL(const QString &sql)
{
    MYSQL *handle = Handle();
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(handle, text.constData(), static_cast<unsigned long>(text.size())) != 0)
        RaiseLastError(sql);
    qint64 affected = 0;
    // A statement that returns rows anyway (a SELECT run as a command) must have them read.
    if (MYSQL_RES *result = mysql_store_result(handle)) {
        affected = static_cast<qint64>(mysql_num_rows(result));
        mysql_free_result(result);
    } else if (mysql_field_count(handle) != 0) {
        RaiseLastError(sql);
    } else {
        affected = static_cast<qint64>(mysql_affected_rows(handle));
    }
    return affected;
}

QString TUniConnection::ServerVersion() const
{
    return FHandle ? QString::fromUtf8(mysql_get_server_info(FHandle)) : QString();
}

unsigned long TUniConnection::ThreadId() const
{
    return FHandle ? mysql_thread_id(FHandle) : 0;
}

st_mysql *TUniConnection::Handle() const
{
    if (!FHandle) throw EDatabaseError(QString(), NotConnected);
    return FHandle;
}

void TUniConnection::RaiseLastError(const QString &statement)
{
    MYSQL *handle = Handle();
    EDatabaseError error(statement, QString::fromUtf8(mysql_error(handle)), mysql_errno(handle),
                         QString::fromLatin1(mysql_sqlstate(handle)));
    if (error.IsConnectionLost()) Disconnect();
    throw error;
}
