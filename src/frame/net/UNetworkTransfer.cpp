// The HTTP and HTTPS transfer of TFileDownloader, over Qt Network. It registers itself when the
// program links it or opens it as the download library.
#include "frame/UFileDownloader.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

namespace {

const QByteArray UserAgent = QByteArrayLiteral("\tMozilla/5.0 (X11; Linux x86_64; rv:60.0) Gecko/20100101 Firefox/60.0");

// Runs one download to its end and returns the error text, empty on success. Qt's transfer is
// asynchronous, so a local event loop holds the caller here while the reply's signals feed the
// file and the downloader. A requested stop also leaves the text empty, unless writing had failed
// before it.
QString NetworkTransfer(TFileDownloader &downloader, const QString &url, QSaveFile &file)
{
    QString failure;
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent);
    // Follows redirects, but never from HTTPS down to plain HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(TFileDownloader::MaxRedirects);

    QNetworkReply *reply = manager.get(request);
    // The hook keeps a bare pointer to the reply, so it has to be cleared before the reply is
    // deleted.
    downloader.SetAbort([reply] { reply->abort(); });
    QEventLoop loop;
    bool begun = false;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        // Headers can be reported more than once, and for a redirect too; the two tests let
        // TransferBegun run a single time, with the length of the response that is no redirect. A
        // missing Content-Length arrives there as 0.
        if (!begun && reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isNull()) {
            begun = true;
            downloader.TransferBegun(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(),
                                     reply->rawHeader("Transfer-Encoding").toLower().contains("chunked"));
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300)
            return;  // a redirect's or an error's own body is not the file
        // The first write error is kept before abort(), because the abort gives the reply an error
        // of its own that would hide the real cause.
        if (file.write(reply->readAll()) < 0 && failure.isEmpty()) {
            failure = file.errorString();
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64) {
        if (begun && !downloader.IsStopRequested())
            downloader.TransferProgress(received);
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished has sent its signal before the loop runs, and exec() would
    // then wait for a quit that does not come again.
    if (!reply->isFinished())
        loop.exec();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // After a write error or a requested stop the reply holds just the cancellation, so its error
    // is not looked at.
    if (failure.isEmpty() && !downloader.IsStopRequested()) {
        if (reply->error() != QNetworkReply::NoError)
            failure = reply->errorString();
        else if (status >= 400)
            failure = QStringLiteral("HTTP status %1 %2")
                          .arg(status)
                          .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        else if (status >= 300)
            failure = QStringLiteral("Redirect not followed (HTTP status %1) to %2")
                          .arg(status)
                          .arg(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl().toString());
        else
            file.write(reply->readAll());
    }
    downloader.SetAbort(nullptr);
    delete reply;
    return failure;
}

// The comma expression calls SetTransfer while this constant is initialised and then yields true;
// the value itself carries no information.
const bool Registered = (TFileDownloader::SetTransfer(&NetworkTransfer), true);

} // namespace
