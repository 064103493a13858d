#pragma once
// Fetches a URL over HTTP or HTTPS into a local file and reports progress to a monitor. The
// transfer runs in a local event loop, so the windows stay live and a Stop button works.
#include "frame/base/UObject.h"

#include <QString>
#include <QtGlobal>

class TProgressMonitor;
class QNetworkReply;

class TFileDownloader : public TObject {
public:
    // The pseudo-progress total when the length is not announced.
    static constexpr int UnknownLengthTotal = 100;
    // Redirects followed before the download is refused.
    static constexpr int MaxRedirects = 10;

    TFileDownloader();
    ~TFileDownloader() override;

    void SetProgressMonitor(TProgressMonitor *monitor) { FMonitor = monitor; }
    // Saves the body to fileName (created or replaced) only when the whole transfer succeeded;
    // raises with the network's message otherwise. Redirects are followed, except from HTTPS to
    // plain HTTP; a status of 400 or above is a failure.
    void Download(const QString &url, const QString &fileName);
    // Ends the transfer; the monitor shows "Download Stopped." and nothing is saved.
    void Stop();

    bool IsStopRequested() const { return FStopRequested; }

private:
    void WorkBegin(QNetworkReply *reply);
    void Work(qint64 bytesSoFar);
    void WorkEnd();

    TProgressMonitor *FMonitor = nullptr;
    QNetworkReply *FReply = nullptr;
    qint64 FContentLength = 0;
    bool FLengthKnown = false;
    int FStep = 0;
    bool FStopRequested = false;
    bool FWorkEnded = false;
};
