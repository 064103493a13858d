#pragma once
// A small HTTP server of the test's own on 127.0.0.1: every request (line, headers and the whole
// body) is kept, and each path answers with the status and body the test set for it (404 for any
// other). It runs on the test's thread, so the code under test must spin an event loop (as the
// synchronous HTTP helpers do) or the test must process events while a worker waits.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace webtest {

struct TRequest {
    QString Line;  // "POST /report_exception.php HTTP/1.1"
    QByteArray Headers;
    QByteArray Body;
};

class TLocalHttpServer {
public:
    TLocalHttpServer()
    {
        FServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&FServer, &QTcpServer::newConnection, &FServer, [this] {
            while (QTcpSocket *socket = FServer.nextPendingConnection()) {
                auto *buffer = new QByteArray;
                QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    Answer(socket, *buffer);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // The base address ending in "/", for RONDELO_SERVICE_URL.
    QString BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(FServer.serverPort()); }
    void Route(const QString &path, int status, const QByteArray &body) { FRoutes[path] = {status, body}; }

    QList<TRequest> Requests;

private:
    struct TReply {
        int Status = 404;
        QByteArray Body = "not found";
    };

    void Answer(QTcpSocket *socket, QByteArray &buffer)
    {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) return;
        const QByteArray headers = buffer.left(headerEnd);
        qsizetype length = 0;
        for (const QByteArray &line : headers.split('\n')) {
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        }
        if (buffer.size() < headerEnd + 4 + length) return;
        TRequest request;
        request.Line = QString::fromUtf8(headers.left(headers.indexOf("\r\n")));
        request.Headers = headers;
        request.Body = buffer.mid(headerEnd + 4, length);
        buffer.clear();
        Requests << request;
        const QString target = request.Line.section(QLatin1Char(' '), 1, 1);
        const QString path = target.section(QLatin1Char('?'), 0, 0).mid(1);
        const TReply reply = FRoutes.value(path);
        socket->write("HTTP/1.1 " + QByteArray::number(reply.Status) + " X\r\nContent-Type: text/html; charset=utf-8\r\n"
                      "Content-Length: " + QByteArray::number(reply.Body.size()) + "\r\nConnection: close\r\n\r\n"
                      + reply.Body);
        socket->disconnectFromHost();
    }

    QTcpServer FServer;
    QHash<QString, TReply> FRoutes;
};

// Points the web service at the server while it lives.
class TServiceUrlOverride {
public:
    explicit TServiceUrlOverride(const QString &url) : FPrevious(qgetenv("RONDELO_SERVICE_URL"))
    {
        qputenv("RONDELO_SERVICE_URL", url.toUtf8());
    }
    ~TServiceUrlOverride() { qputenv("RONDELO_SERVICE_URL", FPrevious); }
    TServiceUrlOverride(const TServiceUrlOverride &) = delete;
    TServiceUrlOverride &operator=(const TServiceUrlOverride &) = delete;

private:
    QByteArray FPrevious;
};

}  // namespace webtest
