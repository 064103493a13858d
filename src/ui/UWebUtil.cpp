/*
 * Finds the web service's base address, fetches text over HTTP and cuts file names out of URLs.
 * The fetch looks synchronous to its caller, but runs a local event loop until the reply finishes.
 */
#include "ui/UWebUtil.h"

#include "frame/base/UException.h"
#include "frame/base/URegUtil.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

QString WebServiceUrl()
{
    QString url = qEnvironmentVariable("RONDELO_SERVICE_URL").trimmed();
    // Trimming comes first, so a variable holding only spaces counts as unset and the registry is
    // asked.
    if (url.isEmpty())
        url = RegReadString(QStringLiteral("Software\\Korvanta\\Rondelo"), QStringLiteral("WebServiceUrl")).trimmed();
    if (url.isEmpty()) url = QString::fromLatin1(DefaultWebServiceUrl);
    // "host/base" becomes "host/base/", so a caller can append a relative path directly.
    if (!url.endsWith(QLatin1Char('/'))) url += QLatin1Char('/');
    return url;
}

QString HttpGetText(const QString &url, int timeoutMs)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    // Limits the time without any bytes moving, not the length of the whole transfer.
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Other events of this thread, user input included, are handled while this waits.
    loop.exec();
    // Deletion waits for an event loop, so the reply can still be read below.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A status of 0 means no HTTP answer came; a 404 also sets error(), but has a status and gives
    // empty text.
    if (status == 0 && reply->error() != QNetworkReply::NoError)
        throw Exception(QStringLiteral("HTTP GET ") + url + QStringLiteral(": ") + reply->errorString());
    return status == 200 ? QString::fromUtf8(reply->readAll()) : QString();
}

// A URL ending in "/" gives an empty name, and a query stays attached: "a/b.xlsx?x=1" gives
// "b.xlsx?x=1".
QString UrlFileName(const QString &url)
{
    const int slash = url.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? url : url.mid(slash + 1);
}
