#pragma once
// A failure of the database server or of the access layer. The message is the failing statement's
// text, CR LF and the server's message (only the server's message when no statement was involved,
// as on connect), so a log line shows what ran and why it failed. Callers that build their own text
// around a statement take ServerMessage().
#include "frame/base/UException.h"

class EDatabaseError : public Exception {
public:
    EDatabaseError(const QString &statement, const QString &serverMessage, unsigned errorCode = 0,
                   const QString &sqlState = QString());

    const QString &Statement() const { return FStatement; }
    const QString &ServerMessage() const { return FServerMessage; }
    // The server's or client library's error number (1146 for a missing table), 0 for the layer's own.
    unsigned ErrorCode() const { return FErrorCode; }
    const QString &SqlState() const { return FSqlState; }
    // True for errors that mean the connection is gone (server gone away, lost, killed), and for
    // a cluster node that is not ready (IsNodeNotReady): it refuses every statement until it
    // rejoins its cluster, so its session is as good as lost and is made again once it has.
    bool IsConnectionLost() const;
    // 1047 "WSREP has not yet prepared node for application use" and its kin: a Galera node that
    // lost the cluster's quorum, or has not yet joined.
    bool IsNodeNotReady() const;

    static QString Compose(const QString &statement, const QString &serverMessage);

private:
    QString FStatement;
    QString FServerMessage;
    unsigned FErrorCode;
    QString FSqlState;
};
