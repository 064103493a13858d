#pragma once
// One connection to a MySQL or MariaDB server over MariaDB Connector/C. It always connects over TCP
// to Server:Port (also for "localhost", which the client library would otherwise take as the local
// socket, missing an SSH tunnel's local end) and always speaks utf8mb4. It never reconnects by itself:
// the logon driver's connection check decides when to reopen.
#include "mysql/db/UDatabaseError.h"

#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

struct st_mysql;

// Provider-specific options by name ("UseUnicode", "FetchAll", ...), kept as texts.
class TSpecificOptions {
public:
    QString Value(const QString &name) const { return FValues.value(name.toLower()); }
    bool Has(const QString &name) const { return FValues.contains(name.toLower()); }
    void SetValue(const QString &name, const QString &value) { FValues.insert(name.toLower(), value); }
    // The option read as a boolean text ("True", "true", "1", "-1" are true); `fallback` when missing
    // or not a boolean text.
    bool BoolValue(const QString &name, bool fallback = false) const;

private:
    QMap<QString, QString> FValues;
};

class TUniConnection {
public:
    TUniConnection();
    ~TUniConnection();
    TUniConnection(const TUniConnection &) = delete;
    TUniConnection &operator=(const TUniConnection &) = delete;

    QString ProviderName() const { return FProviderName; }
    void SetProviderName(const QString &name) { FProviderName = name; }
    QString Server() const { return FServer; }
    void SetServer(const QString &server) { FServer = server; }
    int Port() const { return FPort; }
    void SetPort(int port) { FPort = port; }
    QString Username() const { return FUsername; }
    void SetUsername(const QString &user) { FUsername = user; }
    QString Password() const { return FPassword; }
    void SetPassword(const QString &password) { FPassword = password; }
    // The default schema. Changing it on an open connection switches the schema at once.
    QString Database() const { return FDatabase; }
    void SetDatabase(const QString &database);
    bool LoginPrompt() const { return FLoginPrompt; }
    void SetLoginPrompt(bool prompt) { FLoginPrompt = prompt; }
    // Seconds to wait for the server on connect (default 15).
    int ConnectTimeout() const { return FConnectTimeout; }
    void SetConnectTimeout(int seconds) { FConnectTimeout = seconds; }
    TSpecificOptions &SpecificOptions() { return FSpecificOptions; }
    const TSpecificOptions &SpecificOptions() const { return FSpecificOptions; }

    // Connects with the settings above; raises EDatabaseError with the server's message.
    void Connect();
    // Closes the connection; harmless when closed. An open transaction is rolled back by the server.
    void Disconnect();
    // Closes a connection that `error` showed to be lost (EDatabaseError::IsConnectionLost) and
    // keeps that error, so that whoever connects again can say why the session had to go.
    void DropLost(const EDatabaseError &error);
    // The error that last made this connection drop its session; code 0 before any.
    const EDatabaseError &LostError() const { return FLostError; }
    void Open() { Connect(); }
    void Close() { Disconnect(); }
    bool Connected() const { return FHandle != nullptr; }
    void SetConnected(bool connected) { connected ? Connect() : Disconnect(); }
    // Asks the server whether the connection still works (false when closed or broken).
    bool Ping();

    // One transaction at a time, like the data-access components the system was shaped on.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return FInTransaction; }

    // Runs one statement without result rows through the text protocol; returns the affected rows.
    qint64 ExecSQL(const QString &sql);
    // The rows the last UPDATE found by its condition, changed or not (-1 when the server did not say).
    qint64 LastMatchedRows() const;
    // Runs a LOAD DATA LOCAL INFILE statement for the file name `fileName` and answers the server's
    // request for that file with `data` from memory; no file is ever read. Returns the affected
    // rows; `warnings` receives the statement's warning count. A request for any other file name
    // (a server asking for what it was not offered) is refused, here and on every other statement.
    qint64 LoadLocalData(const QString &sql, const QString &fileName, QByteArrayView data, unsigned *warnings);
    // The same with the data made piece by piece while the server reads it: `nextPiece` is asked
    // for the next bytes each time the server has taken the last ones, and an empty piece ends
    // the data. The server starts on the first rows instead of waiting for all of them to be
    // written out. A piece stays valid until the next call. A piece that cannot be made fails the
    // statement with the error's message; the rows before it may have reached the server, so a
    // caller loads inside a transaction it can roll back.
    using TPieceSource = std::function<QByteArrayView()>;
    qint64 LoadLocalData(const QString &sql, const QString &fileName, const TPieceSource &nextPiece, unsigned *warnings);

    QString ServerVersion() const;
    // The server's id of this session (for KILL), 0 when closed. Safe to ask from another thread
    // than the one using the session, which is where a KILL for a busy session comes from.
    unsigned long ThreadId() const { return FThreadId.load(std::memory_order_relaxed); }
    // Grows with every successful Connect: a statement prepared on an older session is stale.
    quint64 Generation() const { return FGeneration; }

    // For the access layer's own classes: the open handle, or an EDatabaseError "Not connected".
    st_mysql *Handle() const;
    // Raises the handle's last error as an EDatabaseError for `statement`; drops a lost connection
    // so that Connected() tells the truth afterwards.
    [[noreturn]] void RaiseLastError(const QString &statement);

    // The bytes offered to the server's next LOCAL INFILE request, and how far it has read them.
    struct TLocalData {
        QByteArray FileName;
        QByteArrayView Data;
        qsizetype Offset = 0;
        const TPieceSource *NextPiece = nullptr;  // asked once Data is used up; none: Data is all
    };

private:
    void ApplyDatabase();
    qint64 RunLocalDataStatement(const QString &sql, TLocalData &offered, unsigned *warnings);

    QString FProviderName;
    QString FServer;
    int FPort = 3306;
    QString FUsername;
    QString FPassword;
    QString FDatabase;
    bool FLoginPrompt = false;
    int FConnectTimeout = 15;
    TSpecificOptions FSpecificOptions;
    st_mysql *FHandle = nullptr;
    std::atomic<unsigned long> FThreadId{0};  // of FHandle's session, kept for other threads
    bool FInTransaction = false;
    quint64 FGeneration = 0;
    EDatabaseError FLostError{QString(), QString()};
    TLocalData *FLocalData = nullptr;  // set only while LoadLocalData runs; the handler reads it
};
