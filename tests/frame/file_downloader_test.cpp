// Downloads from the loopback fixture server: known and unknown lengths, TLS, redirects, failures
// and Stop. Nothing is saved unless the whole transfer succeeded.
#include "frame/UFileDownloader.h"
#include "frame/UProgressMonitor.h"
#include "frame/base/UException.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <functional>

namespace {

// Keeps the values it is handed in call order, so a test can compare the whole sequence of reports
// and not just the end state. ShowMessage drops its text; outcomes are judged by Statuses.
class TRecordingMonitor : public TProgressMonitor {
public:
    void SetTotal(int total) override { Totals << total; }
    void Progress(int done) override
    {
        Progress_ << done;
        // OnProgress is empty unless a test sets it, and calling an empty std::function throws
        // std::bad_function_call.
        if (OnProgress)
            OnProgress(done);
    }
    void Finish(int done) override { Finished << done; }
    void Reset() override { ++Resets; }
    void ShowMessage(const QString &text) override {}
    void ShowStatus(const QString &text) override { Statuses << text; }

    QList<int> Totals;
    QList<int> Progress_;
    QList<int> Finished;
    QStringList Statuses;
    int Resets = 0;
    // Runs inside Progress, after the value has been recorded, so a test can act while Download is
    // still on the stack.
    std::function<void(int)> OnProgress;
};

class FileDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a fixture server the certificate step is skipped, and a test that needs no
        // server can still run.
        if (auto server = testenv::http()) {
            // Trust the fixture's throwaway certificate, for this test program only.
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.addCaCertificates(QSslCertificate::fromPath(server->caFile));
            // The default configuration is process-wide and is picked up by requests made later,
            // so this has to come before any Download.
            QSslConfiguration::setDefaultConfiguration(config);
        }
        Target = Dir.filePath(QStringLiteral("book.xlsx"));
        Downloader.SetProgressMonitor(&Monitor);
    }

    QString HttpUrl(const testenv::HttpServer &server, const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(server.httpPort).arg(path);
    }
    // The scheme is a parameter so that a case can spell it in capitals.
    QString HttpsUrl(const testenv::HttpServer &server, const QString &path, const QString &scheme = QStringLiteral("https")) const
    {
        return QStringLiteral("%1://127.0.0.1:%2/%3").arg(scheme).arg(server.httpsPort).arg(path);
    }
    // A missing file and an empty one both give an empty array, so tests about absence ask
    // QFile::exists instead.
    QByteArray Saved() const
    {
        QFile file(Target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir Dir;
    QString Target;
    // Declared before Downloader, which is given its address in SetUp, so the monitor is destroyed
    // after the downloader.
    TRecordingMonitor Monitor;
    TFileDownloader Downloader;
};

TEST_F(FileDownloaderTest, SavesWholeBodiesOverHttpHttpsAndRedirects)
{
    REQUIRE_HTTP(server);
    const struct {
        QString url;
        int size;
    } cases[] = {
        {HttpUrl(server, QStringLiteral("fixed/1000")), 1000},
        {HttpsUrl(server, QStringLiteral("fixed/1000")), 1000},
        {HttpsUrl(server, QStringLiteral("fixed/1000"), QStringLiteral("HTTPS")), 1000},
        {HttpUrl(server, QStringLiteral("redirect/fixed/300")), 300},
        {HttpsUrl(server, QStringLiteral("redirect/redirect/fixed/5")), 5},
        {HttpUrl(server, QStringLiteral("fixed/0")), 0},
    };
    // Target is not removed between cases, so each save has to replace the one before. The sizes
    // end 1000, 300, 5, 0: bytes left over from a longer body would show up as a wrong size.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // Assigning a fresh recorder empties the lists and keeps the object at the address the
        // downloader was given.
        Monitor = TRecordingMonitor();
        Downloader.Download(c.url, Target);
        EXPECT_EQ(Saved().size(), c.size);
        EXPECT_EQ(Monitor.Resets, 1);
        EXPECT_EQ(Monitor.Statuses, QStringList{QStringLiteral("Download Complete.")});
    }
}

TEST_F(FileDownloaderTest, KnownLengthReportsByteCountsAndFinishesWithTheLength)
{
    REQUIRE_HTTP(server);
    Downloader.Download(HttpUrl(server, QStringLiteral("fixed/1000")), Target);
    EXPECT_EQ(Monitor.Totals, QList<int>{1000});
    // Fatal, because last() on an empty list is invalid.
    ASSERT_FALSE(Monitor.Progress_.isEmpty());
    EXPECT_EQ(Monitor.Progress_.last(), 1000);
    EXPECT_EQ(Monitor.Finished, QList<int>{1000});
}

TEST_F(FileDownloaderTest, ChunkedReplyShowsPseudoProgressThatWrapsBelowTheTop)
{
    REQUIRE_HTTP(server);
    Downloader.Download(HttpUrl(server, QStringLiteral("chunked/40/50")), Target);
    EXPECT_EQ(Saved().size(), 2000);
    // With no length to announce, the total is a fixed 100 and Finish reports the same 100,
    // although 40 times 50 = 2000 bytes were saved.
    EXPECT_EQ(Monitor.Totals, QList<int>{100});
    EXPECT_EQ(Monitor.Finished, QList<int>{100});
    ASSERT_GE(Monitor.Progress_.size(), 2);
    // 5, 10, ... 95, then 85, 90, 95, 85, ...
    int expected = 0;
    // Follows the expected values step by step: 90 is not above 90, so 95 comes next; 95 is, so
    // the counter drops to 80 and gives 85. The value 100 is not reached before Finish.
    for (int i = 0; i < Monitor.Progress_.size(); ++i) {
        if (expected > 90)
            expected = 80;
        expected += 5;
        ASSERT_EQ(Monitor.Progress_[i], expected) << "event " << i;
    }
}

TEST_F(FileDownloaderTest, FailuresSaveNothingAndSayDownloadFailed)
{
    REQUIRE_HTTP(server);
    const QString cases[] = {
        HttpUrl(server, QStringLiteral("status/404")),
        HttpUrl(server, QStringLiteral("status/500")),
        HttpUrl(server, QStringLiteral("redirect/status/403")),
        // A downgrade from HTTPS to plain HTTP is not followed.
        HttpsUrl(server, QStringLiteral("to-http/fixed/10")),
        // A plain-HTTP client talking to the TLS port.
        QStringLiteral("http://127.0.0.1:%1/fixed/10").arg(server.httpsPort),
    };
    for (const QString &url : cases) {
        SCOPED_TRACE(url.toStdString());
        // Clears the target so that the check for absence speaks for this case alone.
        QFile::remove(Target);
        Monitor = TRecordingMonitor();
        EXPECT_THROW(Downloader.Download(url, Target), Exception);
        EXPECT_FALSE(QFile::exists(Target));
        // A failure is reported twice, by the exception and by exactly one status text.
        EXPECT_EQ(Monitor.Statuses, QStringList{QStringLiteral("Download Failed.")});
        ASSERT_FALSE(Monitor.Progress_.isEmpty());
        // The last report is 0, so a failed transfer leaves the progress display back at its
        // start.
        EXPECT_EQ(Monitor.Progress_.last(), 0);
    }
}

TEST_F(FileDownloaderTest, FailedDownloadKeepsThePreviousFile)
{
    REQUIRE_HTTP(server);
    Downloader.Download(HttpUrl(server, QStringLiteral("fixed/7")), Target);
    EXPECT_THROW(Downloader.Download(HttpUrl(server, QStringLiteral("status/404")), Target), Exception);
    // The first download left seven bytes counting up from 0; the 404 reply must not truncate or
    // replace them.
    EXPECT_EQ(Saved(), QByteArray("0123456"));
}

TEST_F(FileDownloaderTest, StopEndsTheTransferAndSavesNothing)
{
    REQUIRE_HTTP(server);
    // Called from within Download. Reports of 0 are passed over, so the stop comes once data has
    // arrived, and the IsStopRequested check keeps later reports from asking again.
    Monitor.OnProgress = [this](int done) {
        if (done > 0 && !Downloader.IsStopRequested())
            Downloader.Stop();
    };
    QElapsedTimer timer;
    timer.start();
    // Stopping is not a failure: the call returns normally, and an exception here would fail the
    // test.
    Downloader.Download(HttpUrl(server, QStringLiteral("slow/200")), Target);
    // Five seconds is half the length of the full reply, which leaves room for a slow machine and
    // still proves the cut.
    EXPECT_LT(timer.elapsed(), 5000) << "the 10-second reply was cut off";
    EXPECT_FALSE(QFile::exists(Target));
    EXPECT_EQ(Monitor.Statuses, QStringList{QStringLiteral("Download Stopped.")});
    EXPECT_EQ(Monitor.Progress_.last(), 0);
    EXPECT_TRUE(Monitor.Finished.isEmpty());
}

// Has no REQUIRE_HTTP, as it wants a refused connection and not a reply.
TEST_F(FileDownloaderTest, UnreachableServerIsAFailure)
{
    // A port nobody listens on (the fixture's own port range is not needed).
    EXPECT_THROW(Downloader.Download(QStringLiteral("http://127.0.0.1:1/x.xlsx"), Target), Exception);
    EXPECT_EQ(Monitor.Statuses, QStringList{QStringLiteral("Download Failed.")});
}

} // namespace
