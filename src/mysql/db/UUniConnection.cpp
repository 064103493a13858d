/*
 * Carries one client library handle from login to close and runs statements on it. Connect
 * publishes the handle in FHandle only after the login succeeded; statements fetch it through
 * Handle, which raises when there is none. A failed statement goes to RaiseLastError, which closes
 * the session first if the connection is lost. Bulk loads add a second path: RunLocalDataStatement
 * puts a buffer in FLocalData, and the callbacks registered by Connect feed it to the server while
 * the statement runs.
 */
#include "mysql/db/UUniConnection.h"

#include <mysql.h>

#include <cstring>
#include <exception>

namespace {

const QString NotConnected = QStringLiteral("Not connected");

// The client library needs its process-wide state set up once before the first handle.
void EnsureLibraryInitialised()
{
    // A function-local static is initialised exactly once, even when several threads connect at
    // the same moment.
    static const bool initialised = [] { return mysql_library_init(0, nullptr, nullptr) == 0; }();
    (void)initialised;
}

// LOCAL INFILE requests are answered from the buffer LoadLocalData offers, never from a file: a
// request for a name that was not offered, or while nothing is offered, is refused.
struct TLocalReader {
    // Stays null when the request was refused, which makes LocalRead fail.
    TUniConnection::TLocalData *Data = nullptr;
    QByteArray Error;
};

// `userData` is the address of the connection's FLocalData slot, not its content. One registration
// at connect therefore sees whatever is offered at the time of each request, or null between
// loads.
int LocalInit(void **state, const char *fileName, void *userData)
{
    // Handed over before any check, so that after a refusal LocalError can still find the message
    // and LocalEnd has the object to free.
    auto *reader = new TLocalReader;
    *state = reader;
    auto **offered = static_cast<TUniConnection::TLocalData **>(userData);
    TUniConnection::TLocalData *data = offered ? *offered : nullptr;
    if (!data || !fileName || data->FileName != QByteArray(fileName)) {
        reader->Error = QByteArrayLiteral("The server asked for a local file this client did not offer");
        return 1;
    }
    reader->Data = data;
    return 0;
}

// Returns the number of bytes copied, 0 at the end of the data and -1 on failure. With a piece of
// 10 bytes and a `length` of 4, the calls return 4, 4 and 2, and the one after that asks for the
// next piece.
int LocalRead(void *state, char *buffer, unsigned int length)
{
    auto *reader = static_cast<TLocalReader *>(state);
    if (!reader->Data) return -1;
    TUniConnection::TLocalData &data = *reader->Data;
    // Nothing may be thrown through the client library: a piece that cannot be made ends the
    // statement with an error that carries the message.
    while (data.Offset == data.Data.size() && data.NextPiece) {
        try {
            data.Data = (*data.NextPiece)();
        } catch (const std::exception &error) {
            reader->Error = QByteArray("The rows to load could not be written out: ") + error.what();
            return -1;
        } catch (...) {
            reader->Error = QByteArrayLiteral("The rows to load could not be written out");
            return -1;
        }
        data.Offset = 0;
        // An empty piece would satisfy the loop condition again (0 == 0); dropping the source ends
        // the loop and keeps later reads from calling it once more.
        if (data.Data.isEmpty()) data.NextPiece = nullptr;
    }
    const qsizetype count = qMin<qsizetype>(length, data.Data.size() - data.Offset);
    // An empty view may hold a null pointer, which memcpy must not be given.
    if (count > 0) std::memcpy(buffer, data.Data.data() + data.Offset, size_t(count));
    data.Offset += count;
    return int(count);
}

void LocalEnd(void *state)
{
    delete static_cast<TLocalReader *>(state);
}

int LocalError(void *state, char *message, unsigned int length)
{
    auto *reader = static_cast<TLocalReader *>(state);
    const QByteArray text = reader && !reader->Error.isEmpty() ? reader->Error : QByteArrayLiteral("Local data unreadable");
    if (length > 0) {
        // One byte is kept for the terminator, so a long message is cut to length - 1 bytes.
        const size_t count = qMin<size_t>(size_t(text.size()), size_t(length) - 1);
        std::memcpy(message, text.constData(), count);
        message[count] = 0;
    }
    return 2000;  // CR_UNKNOWN_ERROR
}

}  // namespace

// Case and surrounding blanks do not matter: " Yes " is true. An unknown text such as "on" gives
// the fallback, not false.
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

// On a closed connection the name is only stored, and the next Connect passes it to the server.
void TUniConnection::SetDatabase(const QString &database)
{
    FDatabase = database;
    if (Connected()) ApplyDatabase();
}

void TUniConnection::ApplyDatabase()
{
    // There is no schema to switch to, so an open session keeps the one it has.
    if (FDatabase.isEmpty()) return;
    const QByteArray name = FDatabase.toUtf8();
    if (mysql_select_db(FHandle, name.constData()) != 0) RaiseLastError(QStringLiteral("use ") + FDatabase);
}

// Does nothing when already connected. Until the login succeeds the handle is held only in a local
// variable, so a failure leaves Connected() false and the generation unchanged.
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
    // Zero and negative settings become one second.
    const unsigned timeout = static_cast<unsigned>(qMax(1, FConnectTimeout));
    mysql_optionsv(handle, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    const my_bool noReconnect = 0;
    mysql_optionsv(handle, MYSQL_OPT_RECONNECT, &noReconnect);
    // The bulk loader sends rows as LOCAL INFILE data from memory. The handler below serves only
    // the buffer offered for the running statement, so the flag lets no server read a file.
    const unsigned localInfile = 1;
    mysql_optionsv(handle, MYSQL_OPT_LOCAL_INFILE, &localInfile);
    // The library keeps the address of FLocalData, so this object must not move while connected;
    // the deleted copy operations help to ensure that.
    mysql_set_local_infile_handler(handle, LocalInit, LocalRead, LocalEnd, LocalError, &FLocalData);

    const QByteArray host = (FServer.isEmpty() ? QStringLiteral("127.0.0.1") : FServer).toUtf8();
    const QByteArray user = FUsername.toUtf8();
    const QByteArray password = FPassword.toUtf8();
    const QByteArray database = FDatabase.toUtf8();
    const unsigned port = FPort > 0 ? static_cast<unsigned>(FPort) : 3306u;
    // No CLIENT_MULTI_STATEMENTS: scripts are split on the client, so one call never runs two
    // statements smuggled into one text.
    if (!mysql_real_connect(handle, host.constData(), user.constData(), password.constData(),
                            FDatabase.isEmpty() ? nullptr : database.constData(), port, nullptr, 0)) {
        // The error texts belong to the handle and must be copied before mysql_close frees it.
        // RaiseLastError cannot do this job, as it works on FHandle, which is not set yet.
        const QString message = QString::fromUtf8(mysql_error(handle));
        const unsigned code = mysql_errno(handle);
        const QString state = QString::fromLatin1(mysql_sqlstate(handle));
        mysql_close(handle);
        throw EDatabaseError(QString(), message, code, state);
    }
    FHandle = handle;
    // Relaxed order is enough because the id stands alone: no other data is published through it.
    FThreadId.store(mysql_thread_id(handle), std::memory_order_relaxed);
    FInTransaction = false;
    ++FGeneration;
}

void TUniConnection::Disconnect()
{
    if (!FHandle) return;
    // Cleared before the close, so a thread that asks from here on gets 0 and not the id of a
    // session that is going away.
    FThreadId.store(0, std::memory_order_relaxed);
    mysql_close(FHandle);
    FHandle = nullptr;
    FInTransaction = false;
}

void TUniConnection::DropLost(const EDatabaseError &error)
{
    // A later Connect does not clear this, so the reason can still be read after reopening.
    FLostError = error;
    Disconnect();
}

bool TUniConnection::Ping()
{
    if (!FHandle) return false;
    // A failed ping only reports: the handle stays open until someone calls Disconnect or a
    // statement fails with a lost connection.
    if (mysql_ping(FHandle) == 0) return true;
    return false;
}

void TUniConnection::StartTransaction()
{
    if (FInTransaction) throw EDatabaseError(QString(), QStringLiteral("Transaction already started"));
    ExecSQL(QStringLiteral("START TRANSACTION"));
    // Reached only when the server accepted the statement; if ExecSQL throws, the flag stays
    // false.
    FInTransaction = true;
}

void TUniConnection::Commit()
{
    if (!FInTransaction) return;
    // Lowered before the server is asked, so InTransaction() is false even when the commit raises.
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
        // For a statement with rows the return value is the number of rows read, which are then
        // discarded.
        affected = static_cast<qint64>(mysql_num_rows(result));
        mysql_free_result(result);
    } else if (mysql_field_count(handle) != 0) {
        // No result although the statement has columns means that fetching the rows failed; zero
        // columns means there were none to fetch.
        RaiseLastError(sql);
    } else {
        affected = static_cast<qint64>(mysql_affected_rows(handle));
    }
    return affected;
}

// Describes the most recent statement on the handle, so it must be asked before another one runs.
// In the sample below, the text after "matched:" is trimmed and cut at the first blank, leaving
// "1".
qint64 TUniConnection::LastMatchedRows() const
{
    // "Rows matched: 1  Changed: 0  Warnings: 0"
    const char *info = FHandle ? mysql_info(FHandle) : nullptr;
    if (!info) return -1;
    const QByteArray text(info);
    const qsizetype at = text.indexOf("matched:");
    if (at < 0) return -1;
    bool ok = false;
    const qint64 rows = text.mid(at + 8).trimmed().split(' ').value(0).toLongLong(&ok);
    return ok ? rows : -1;
}

qint64 TUniConnection::LoadLocalData(const QString &sql, const QString &fileName, QByteArrayView data,
                                     unsigned *warnings)
{
    TLocalData offered{fileName.toUtf8(), data, 0, nullptr};
    return RunLocalDataStatement(sql, offered, warnings);
}

qint64 TUniConnection::LoadLocalData(const QString &sql, const QString &fileName, const TPieceSource &nextPiece,
                                     unsigned *warnings)
{
    // Data starts empty, so the first read finds 0 == 0 and asks for a piece at once. Only the
    // address of `nextPiece` is kept, for the length of this call.
    TLocalData offered{fileName.toUtf8(), {}, 0, &nextPiece};
    return RunLocalDataStatement(sql, offered, warnings);
}

qint64 TUniConnection::RunLocalDataStatement(const QString &sql, TLocalData &offered, unsigned *warnings)
{
    MYSQL *handle = Handle();
    FLocalData = &offered;
    // Empties the slot on every way out, exceptions included. `offered` lives in the caller's
    // frame, so a pointer left behind would dangle, and later statements could be answered from
    // it.
    struct TWithdraw {
        TLocalData *&Slot;
        ~TWithdraw() { Slot = nullptr; }
    } withdraw{FLocalData};
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(handle, text.constData(), static_cast<unsigned long>(text.size())) != 0)
        RaiseLastError(sql);
    // Written only on success; after an exception the caller's variable is unchanged.
    if (warnings) *warnings = mysql_warning_count(handle);
    return static_cast<qint64>(mysql_affected_rows(handle));
}

QString TUniConnection::ServerVersion() const
{
    return FHandle ? QString::fromUtf8(mysql_get_server_info(FHandle)) : QString();
}

st_mysql *TUniConnection::Handle() const
{
    if (!FHandle) throw EDatabaseError(QString(), NotConnected);
    return FHandle;
}

void TUniConnection::RaiseLastError(const QString &statement)
{
    MYSQL *handle = Handle();
    // Built before DropLost, because closing the handle frees the texts it is made from.
    EDatabaseError error(statement, QString::fromUtf8(mysql_error(handle)), mysql_errno(handle),
                         QString::fromLatin1(mysql_sqlstate(handle)));
    if (error.IsConnectionLost()) DropLost(error);
    throw error;
}
