#pragma once
// Fetches a URL over HTTP or HTTPS into a local file and reports progress to a monitor. The
// transfer runs in a local event loop, so the windows stay live and a Stop button works. The
// transfer itself lives in a library of its own (frame/net), opened on the first download, so
// that a run which downloads nothing does not load the network libraries at start.
#include "frame/base/UObject.h"

#include <QString>
#include <QtGlobal>
#include <functional>

class TProgressMonitor;
class QSaveFile;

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

    // Fetches `url` into `file` (open for writing) for `downloader`, which it tells through
    // TransferBegun, TransferProgress and SetAbort; answers the failure text, empty when the whole
    // body was written.
    using TTransfer = QString (*)(TFileDownloader &downloader, const QString &url, QSaveFile &file);
    // The network library registers its transfer when it is loaded or linked.
    static void SetTransfer(TTransfer transfer);

    // For the transfer: the answer's headers have come (the length, 0 when not announced).
    void TransferBegun(qint64 contentLength, bool chunked);
    // For the transfer: the body's bytes received so far.
    void TransferProgress(qint64 bytesSoFar) { Work(bytesSoFar); }
    // For the transfer: what Stop calls to end it; empty once it has ended.
    void SetAbort(std::function<void()> abort) { FAbort = std::move(abort); }

private:
    void Work(qint64 bytesSoFar);
    void WorkEnd();

    TProgressMonitor *FMonitor = nullptr;
    std::function<void()> FAbort;
    qint64 FContentLength = 0;
    bool FLengthKnown = false;
    int FStep = 0;
    bool FStopRequested = false;
    bool FWorkEnded = false;
};
