// The web helpers against a small HTTP server of the test's own on 127.0.0.1, and the JPEG writer.
#include "frame/base/UException.h"
#include "ui/UCaptureScreen.h"
#include "ui/UWebUtil.h"

#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Answers every request with one fixed status and body, and keeps the request lines.
class TFixedReplyServer {
public:
    // Port 0 lets the system pick a free port, which Url then reads back. The handlers run on the
    // thread that made the server, so a reply goes out only while the code under test processes
    // events.
    TFixedReplyServer(int status, const QByteArray &body) : FStatus(status), FBody(body)
    {
        FServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&FServer, &QTcpServer::newConnection, &FServer, [this] {
            QTcpSocket *socket = FServer.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // One readyRead is taken as one whole request, which suits the short GET requests
                // without a body that are sent here.
                const QByteArray request = socket->readAll();
                RequestLines << QString::fromUtf8(request.left(request.indexOf("\r\n")));
                // The length counts bytes, not characters: "Grüße" has five characters but seven
                // bytes in UTF-8.
                socket->write("HTTP/1.1 " + QByteArray::number(FStatus) + " X\r\nContent-Length: " +
                              QByteArray::number(FBody.size()) + "\r\nConnection: close\r\n\r\n" + FBody);
                // Qt sends what is still waiting to be written before it closes the connection.
                socket->disconnectFromHost();
            });
        });
    }
    QString Url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(FServer.serverPort()).arg(path);
    }
    QStringList RequestLines;

private:
    QTcpServer FServer;
    int FStatus;
    QByteArray FBody;
};

struct GetCase {
    int status;
    QByteArray body;
    QString expected;
};

class HttpGetTextTest : public ::testing::TestWithParam<GetCase> {};

// An error status gives an empty text and no exception, and the single request line shows that the
// call does not try again.
TEST_P(HttpGetTextTest, AnswersTheBodyOnlyForStatus200)
{
    TFixedReplyServer server(GetParam().status, GetParam().body);
    EXPECT_EQ(HttpGetText(server.Url(QStringLiteral("versioncheck.php?product=Rondelo"))), GetParam().expected);
    ASSERT_EQ(server.RequestLines.size(), 1);
    EXPECT_EQ(server.RequestLines[0], QStringLiteral("GET /versioncheck.php?product=Rondelo HTTP/1.1"));
}

// The literal is split before the last "e" because a hex escape takes in every hex digit that
// follows, and "e" is one.
INSTANTIATE_TEST_SUITE_P(Cases, HttpGetTextTest,
                         ::testing::Values(GetCase{200, "3.8", QStringLiteral("3.8")},
                                           GetCase{200, "Gr\xC3\xBC\xC3\x9F" "e", QStringLiteral("Grüße")},
                                           GetCase{404, "not here", QString()},
                                           GetCase{500, "broken", QString()}));

TEST(HttpGetTextFailureTest, ANetworkFailureRaises)
{
    // Listening and closing again yields a port where nobody answers. A failed connection raises,
    // unlike the error statuses above.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_THROW(HttpGetText(QStringLiteral("http://127.0.0.1:%1/x").arg(port)), Exception);
}

// The extension stays, and an address ending in a slash gives an empty name.
TEST(UrlFileNameTest, TakesWhatFollowsTheLastSlash)
{
    const QList<QPair<QString, QString>> cases{{QStringLiteral("http://h/a/b/c.xlsx"), QStringLiteral("c.xlsx")},
                                               {QStringLiteral("a/b/c.xlsx"), QStringLiteral("c.xlsx")},
                                               {QStringLiteral("plain.xls"), QStringLiteral("plain.xls")},
                                               {QStringLiteral("http://h/dir/"), QString()}};
    for (const auto &[url, expected] : cases) EXPECT_EQ(UrlFileName(url), expected) << url.toStdString();
}

TEST(CaptureScreenTest, WritesAJpegThatReadsBackAtItsSize)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("screenshot.jpg"));
    QImage image(64, 32, QImage::Format_ARGB32);
    image.fill(Qt::red);
    SaveImageAsJpeg(image, fileName, 70);
    QImage back(fileName, "JPEG");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(64, 32));
    // JPEG does not keep colours exactly, so the red is only required to be strong, not to be 255.
    EXPECT_GT(qRed(back.pixel(10, 10)), 200);
    // The folder "missing" was never made: the writer raises instead of creating it.
    EXPECT_THROW(SaveImageAsJpeg(image, dir.filePath(QStringLiteral("missing/x.jpg")), 70), Exception);
}

} // namespace

TEST(WebServiceUrlTest, TheEnvironmentChoosesTheServiceAndTheAddressEndsInASlash)
{
    // The environment is shared by the whole process, so the value is kept here and written back
    // at the end.
    const QByteArray previous = qgetenv("RONDELO_SERVICE_URL");
    // The blanks at both ends must be cut off before the slash is added, or the address would end
    // in a blank and a slash.
    qputenv("RONDELO_SERVICE_URL", " http://127.0.0.1:8/base ");
    EXPECT_EQ(WebServiceUrl(), QStringLiteral("http://127.0.0.1:8/base/"));
    qunsetenv("RONDELO_SERVICE_URL");
    EXPECT_EQ(WebServiceUrl(), QString::fromLatin1(DefaultWebServiceUrl)) << "no override: the maker's service";
    qputenv("RONDELO_SERVICE_URL", previous);
}
