#include "frame/UFileDownloader.h"

#include "frame/UProgressMonitor.h"
#include "frame/base/UException.h"

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>
#include <climits>

namespace {

const QByteArray UserAgent = QByteArrayLiteral("\tMozilla/5.0 (X11; Linux x86_64; rv:60.0) Gecko/20100101 Firefox/60.0");

} // namespace

TFileDownloader::TFileDownloader() = default;

TFileDownloader::~TFileDownloader() = default;

void TFileDownloader::Download(const QString &url, const QString &fileName)
{
    FStopRequested = false;
    FWorkEnded = false;
    FStep = 0;
    FContentLength = 0;
    FLengthKnown = false;
    if (FMonitor)
        FMonitor->Reset();

    QString failure;
    QSaveFile file(fileName);
    {
        QNetworkAccessManager manager;
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent);
        // Follows redirects, but never from HTTPS down to plain HTTP.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(MaxRedirects);

        if (!file.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Cannot create file ") + fileName + QStringLiteral(": ") + file.errorString());

        QNetworkReply *reply = manager.get(request);
        FReply = reply;
        QEventLoop loop;
        bool begun = false;
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
            if (!begun && reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isNull()) {
                begun = true;
                WorkBegin(reply);
            }
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status >= 300)
                return;  // a redirect's or an error's own body is not the file
            if (file.write(reply->readAll()) < 0 && failure.isEmpty()) {
                failure = file.errorString();
                reply->abort();
            }
        });
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64) {
            if (begun && !FStopRequested)
                Work(received);
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();

        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (failure.isEmpty() && !FStopRequested) {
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
        FReply = nullptr;
        delete reply;
    }

    if (FStopRequested) {
        file.cancelWriting();
        WorkEnd();
        return;
    }
    if (failure.isEmpty() && !file.commit())
        failure = QStringLiteral("Cannot write file ") + fileName + QStringLiteral(": ") + file.errorString();
    if (!failure.isEmpty()) {
        file.cancelWriting();
        if (FMonitor) {
            FMonitor->Progress(0);
            FMonitor->ShowStatus(QStringLiteral("Download Failed."));
        }
        throw Exception(failure);
    }
    WorkEnd();
}

void TFileDownloader::Stop()
{
    FStopRequested = true;
    WorkEnd();
    if (FReply)
        FReply->abort();
}

void TFileDownloader::WorkBegin(QNetworkReply *reply)
{
    FContentLength = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    const QByteArray encoding = reply->rawHeader("Transfer-Encoding").toLower();
    FLengthKnown = !encoding.contains("chunked") && FContentLength > 0;
    if (!FMonitor)
        return;
    FMonitor->SetTotal(FLengthKnown ? static_cast<int>(std::min<qint64>(FContentLength, INT_MAX)) : UnknownLengthTotal);
    FMonitor->StartTick = static_cast<double>(QDateTime::currentMSecsSinceEpoch());
}

void TFileDownloader::Work(qint64 bytesSoFar)
{
    if (!FMonitor)
        return;
    if (FLengthKnown) {
        FMonitor->Progress(static_cast<int>(std::min<qint64>(bytesSoFar, INT_MAX)));
        return;
    }
    if (FStep > 90)
        FStep = 80;
    FStep += 5;
    FMonitor->Progress(FStep);
}

void TFileDownloader::WorkEnd()
{
    // Stop reports at once; the transfer's own end then adds nothing.
    if (FWorkEnded)
        return;
    FWorkEnded = true;
    if (!FMonitor)
        return;
    if (FStopRequested) {
        FMonitor->Progress(0);
        FMonitor->ShowStatus(QStringLiteral("Download Stopped."));
    } else {
        FMonitor->Finish(FLengthKnown ? static_cast<int>(std::min<qint64>(FContentLength, INT_MAX)) : UnknownLengthTotal);
        FMonitor->ShowStatus(QStringLiteral("Download Complete."));
    }
}
