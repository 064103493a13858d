/*
 * Runs a download from start to finish: Download resets the state, hands a QSaveFile to the
 * registered transfer, and replaces the target only by the commit at the end. While it runs, the
 * transfer reports through TransferBegun and TransferProgress, which drive the monitor, and Stop
 * may cut in through FStopRequested and FAbort. WorkEnd closes the report for a stopped or
 * completed run, while a failed one resets the monitor itself and throws.
 */
#include "frame/UFileDownloader.h"

#include "frame/UProgressMonitor.h"
#include "frame/base/UException.h"
#include "frame/base/UProgramFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSaveFile>
#include <algorithm>
#include <climits>
#include <dlfcn.h>

namespace {

TFileDownloader::TTransfer &RegisteredTransfer()
{
    // A function-local static is set up on first use, so a library registering during its own
    // static initialisation finds it ready.
    static TFileDownloader::TTransfer transfer = nullptr;
    return transfer;
}

// The registered transfer; else the program's network library is opened, which
// registers its transfer as it loads, and stays loaded until the process ends.
TFileDownloader::TTransfer Transfer()
{
    if (RegisteredTransfer())
        return RegisteredTransfer();
    const QString module = QString::fromStdString(ProgramModulePath("rondelo_download.so"));
    if (!::dlopen(module.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL))
        throw Exception(QStringLiteral("Can not load the download library: ") + QString::fromLocal8Bit(::dlerror()));
    // A library can load and still register nothing; without this test a null pointer would be
    // called.
    if (!RegisteredTransfer())
        throw Exception(QStringLiteral("Can not load the download library: ") + module + QStringLiteral(" has no transfer"));
    return RegisteredTransfer();
}

} // namespace

TFileDownloader::TFileDownloader() = default;

TFileDownloader::~TFileDownloader() = default;

void TFileDownloader::SetTransfer(TTransfer transfer)
{
    RegisteredTransfer() = transfer;
}

void TFileDownloader::Download(const QString &url, const QString &fileName)
{
    // State left by an earlier run is cleared first, so the same object can download again.
    FStopRequested = false;
    FWorkEnded = false;
    FStep = 0;
    FContentLength = 0;
    FLengthKnown = false;
    if (FMonitor)
        FMonitor->Reset();

    const TTransfer transfer = Transfer();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Cannot create file ") + fileName + QStringLiteral(": ") + file.errorString());
    QString failure = transfer(*this, url, file);
    // The callback belongs to the transfer that has just returned, so a later Stop must not call
    // it.
    FAbort = nullptr;

    // Tested before the failure text, so that a transfer cut short by Stop ends quietly instead of
    // raising an error.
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
    // Set before WorkEnd, which picks the "Stopped" message by this flag.
    FStopRequested = true;
    WorkEnd();
    if (FAbort)
        FAbort();
}

void TFileDownloader::TransferBegun(qint64 contentLength, bool chunked)
{
    FContentLength = contentLength;
    FLengthKnown = !chunked && FContentLength > 0;
    if (!FMonitor)
        return;
    // The monitor counts in int, so 3000000000 bytes become 2147483647; Work caps its values the
    // same way.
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
    // Without a length the bar runs 5, 10 and so on to 95, then repeats 85, 90, 95, staying below
    // the total of 100 until Finish.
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
