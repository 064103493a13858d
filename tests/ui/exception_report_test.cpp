// The error report: its heading, the information it sends, the advice for Access files, the
// multipart post to a local web service and the reply page.
#include "LocalHttpServer.h"
#include "UiTestSupport.h"

#include "frame/base/UDebugHelper.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogger.h"
#include "ui/UCaptureScreen.h"
#include "ui/UExceptionReportDlg.h"
#include "ui/UHyperLink.h"
#include "ui/UOfficeVersionSolution.h"
#include "ui/UUserPrompts.h"
#include "ui/UWebBrowserForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

// Builds error report dialogs from sample messages and checks their heading, fields, advice,
// multipart post and reply page. Lines written to the global log end up in the dialog, so SetUp
// clears that log before each fixture test. Posts reach a local server through a URL override,
// which has to be in place when the report is sent. Prompts and modal dialogs run through
// replaceable TUserPrompts hooks, which the tests swap for lambdas that act as the user and which
// are put back afterwards.
QStringList FieldNames(const QStringList &fields)
{
    QStringList names;
    // Takes what stands before the first '=', so a value may hold more of them: "msg=a=b" gives
    // "msg".
    for (const QString &entry : fields) names << entry.section(QLatin1Char('='), 0, 0);
    return names;
}

// The part names of a multipart body, in order.
QStringList PartNames(const QByteArray &body)
{
    QStringList names;
    const QByteArray marker = "form-data; name=\"";
    // Each search resumes one byte after the last hit, and the -1 of a failed indexOf ends the
    // loop.
    for (qsizetype at = body.indexOf(marker); at >= 0; at = body.indexOf(marker, at + 1)) {
        const qsizetype start = at + marker.size();
        // The name runs from just behind the opening quote to the next quote: name="info" gives
        // info.
        names << QString::fromUtf8(body.mid(start, body.indexOf('"', start) - start));
    }
    return names;
}

class ExceptionReportTest : public ::testing::Test {
protected:
    // The log is shared by the whole process. A leftover line such as "opening sales.accdb" would
    // bring the Access advice into a later test.
    void SetUp() override { TDebugHelper::ClearLog(); }
    // The hooks are static and the lambdas capture test locals or the fixture, so they must not
    // survive the test.
    void TearDown() override { TUserPrompts::RestoreDefaults(); }

    // Writes a real JPEG of 40 by 30 pixels into the test's own folder, because the posting test
    // compares the file's bytes with the body.
    QString Screenshot()
    {
        const QString path = Dir.filePath(QStringLiteral("screenshot.jpg"));
        QImage image(40, 30, QImage::Format_RGB888);
        image.fill(Qt::red);
        SaveImageAsJpeg(image, path, 70);
        return path;
    }

    QTemporaryDir Dir;
    QStringList Messages;
};

TEST_F(ExceptionReportTest, TheHeadingNamesTheKindOfError)
{
    // The first three begin with a known phrase and get a short heading. The fourth has similar
    // words further in and keeps its full text, as does the fifth, which fits no kind.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Assertion failure (x.cpp, line 4)"), QStringLiteral("Assertion failure")},
        {QStringLiteral("Access violation at address 0"), QStringLiteral("Memory Error")},
        {QStringLiteral("UniDAC: lost connection"), QStringLiteral("Database Error")},
        {QStringLiteral("the access violation was elsewhere"), QStringLiteral("the access violation was elsewhere")},
        {QStringLiteral("Cannot open file \"a.xlsx\""), QStringLiteral("Cannot open file \"a.xlsx\"")},
    };
    for (const auto &[message, heading] : cases) {
        TExceptionReportDlg dialog(message, QString());
        EXPECT_EQ(dialog.lblMessage->text(), heading);
        EXPECT_EQ(dialog.lblMessage->toolTip(), heading);
    }
}

TEST_F(ExceptionReportTest, TheFormHoldsTheSevenInformationFieldsInOrder)
{
    // Logged before the dialog is built, so that the line can be found in memLog below.
    TLog::GetGlobalLogger()->Info(QStringLiteral("reading sheet 3"));
    TExceptionReportDlg dialog(QStringLiteral("Division by zero"), QString());
    // The exact list also shows that a plain message brings no "keyword" field; that one belongs
    // to the advice tests.
    EXPECT_EQ(FieldNames(dialog.Fields()),
              (QStringList{"app_name", "os_version", "app_version", "access_version", "excel_version", "info", "msg"}));
    EXPECT_EQ(dialog.Field(QStringLiteral("app_name")), QStringLiteral("Rondelo"));
    EXPECT_EQ(dialog.Field(QStringLiteral("msg")), QStringLiteral("Division by zero"));
    EXPECT_TRUE(dialog.Field(QStringLiteral("info")).startsWith(QStringLiteral("Exception: Division by zero\r\n\r\nSystem Info: ")));
    // The screenshot box follows whether a picture path was given, here an empty one, while the
    // log box is ticked in either case.
    EXPECT_FALSE(dialog.chkScreenshot->isChecked()) << "no picture was taken";
    EXPECT_TRUE(dialog.chkLog->isChecked());
    EXPECT_TRUE(dialog.memLog->toPlainText().contains(QStringLiteral("reading sheet 3")));
    EXPECT_EQ(dialog.lblNotify->text(), QStringLiteral("Report error and search the solution"));
}

TEST_F(ExceptionReportTest, AnAccessFileOnAMachineWithoutAccessGetsTheEngineAdvice)
{
    // The .accdb name in the message is what calls for the advice; an .mdb name or an ODBC
    // message, tried below, must not.
    TExceptionReportDlg dialog(QStringLiteral("Cannot open C:\\data\\orders.accdb"), QString());
    EXPECT_TRUE(dialog.lblNotify->text().startsWith(QStringLiteral("If you can not open Office 2007 and above file")));
    EXPECT_EQ(dialog.Field(QStringLiteral("keyword")), QStringLiteral("office_engine"));

    TOfficeVersionSolution solution;
    for (const QString &text : {QStringLiteral("Cannot open orders.mdb"), QStringLiteral("Cannot create ODBC alias")})
        EXPECT_FALSE(solution.Analyze(text)) << text.toStdString();
    // The major version is the number between the "v" and the first dot: "v12.0.6606" gives 12.
    // Text without a number there, or no text, gives 0.
    const std::pair<QString, int> versions[] = {{QStringLiteral("v12.0.6606"), 12}, {QStringLiteral("v9.0"), 9},
                                                {QStringLiteral("vX.1"), 0}, {QString(), 0}};
    for (const auto &[version, major] : versions)
        EXPECT_EQ(TOfficeVersionSolution::AccessMajorVersion(version), major) << version.toStdString();
}

TEST_F(ExceptionReportTest, TheLogGivesTheAdviceWhenTheMessageDoesNot)
{
    TLog::GetGlobalLogger()->Info(QStringLiteral("opening sales.accdb"));
    // This message says nothing about Access, so the keyword can come only from the log line
    // above.
    TExceptionReportDlg dialog(QStringLiteral("Unspecified error"), QString());
    EXPECT_EQ(dialog.Field(QStringLiteral("keyword")), QStringLiteral("office_engine"));
}

TEST_F(ExceptionReportTest, SendingWithBothBoxesUncheckedPostsNoFileAndNoLog)
{
    webtest::TLocalHttpServer server;
    server.Route(QStringLiteral("report_exception.php"), 200, "<p>thanks</p>");
    webtest::TServiceUrlOverride url(server.BaseUrl());
    TLog::GetGlobalLogger()->Info(QStringLiteral("kept in the log"));
    // There is a picture and a log line to send, so their absence from the body is due to the
    // unchecked boxes and not to a lack of material.
    TExceptionReportDlg dialog(QStringLiteral("Division by zero"), Screenshot());
    dialog.chkScreenshot->setChecked(false);
    dialog.chkLog->setChecked(false);
    dialog.SendReport();

    // An ASSERT, because the next line indexes the first request.
    ASSERT_EQ(server.Requests.size(), 1);
    const webtest::TRequest &request = server.Requests[0];
    EXPECT_EQ(request.Line, QStringLiteral("POST /report_exception.php HTTP/1.1"));
    EXPECT_TRUE(request.Headers.contains("multipart/form-data"));
    // Seven parts and nothing after them: neither "screenshot" nor "log".
    EXPECT_EQ(PartNames(request.Body),
              (QStringList{"app_name", "os_version", "app_version", "access_version", "excel_version", "info", "msg"}));
    EXPECT_TRUE(request.Body.contains("Content-Transfer-Encoding: 8bit"));
    EXPECT_TRUE(request.Body.contains("charset=UTF-8"));
    EXPECT_EQ(dialog.Reply(), QStringLiteral("<p>thanks</p>"));
    // A log that was not sent must be kept; the next test shows the opposite case.
    EXPECT_TRUE(TDebugHelper::GetLogText().contains(QStringLiteral("kept in the log")));
}

TEST_F(ExceptionReportTest, SendingWithBothBoxesPostsThePictureAndTheLogAndEmptiesTheLog)
{
    webtest::TLocalHttpServer server;
    server.Route(QStringLiteral("report_exception.php"), 200, "ok");
    webtest::TServiceUrlOverride url(server.BaseUrl());
    TLog::GetGlobalLogger()->Info(QStringLiteral("step before the error"));
    const QString picture = Screenshot();
    // The ü and ß take two bytes each in UTF-8, so the search for the message's UTF-8 bytes would
    // fail if another encoding were sent.
    TExceptionReportDlg dialog(QStringLiteral("Grüße failed"), picture);
    EXPECT_TRUE(dialog.chkScreenshot->isChecked());
    // Goes through the button's handler instead of SendReport, because the handler also closes the
    // dialog with Accepted, which the last check needs.
    dialog.OKBtnClick();

    ASSERT_EQ(server.Requests.size(), 1);
    const QByteArray &body = server.Requests[0].Body;
    // The seven information fields come first, so mid(7) leaves what the two boxes add.
    EXPECT_EQ(PartNames(body).mid(7), (QStringList{"screenshot", "log"}));
    EXPECT_TRUE(body.contains("filename=\"screenshot.jpg\""));
    EXPECT_TRUE(body.contains("Content-Type: mime/jpeg"));
    // The whole file is looked up in the body, so a picture that was cut short or converted as
    // text would be noticed.
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(body.contains(file.readAll())) << "the picture's bytes are sent";
    EXPECT_TRUE(body.contains("step before the error"));
    EXPECT_TRUE(body.contains(QStringLiteral("Grüße failed").toUtf8()));
    // Once sent, the log is emptied, so the next report does not repeat these lines.
    EXPECT_FALSE(TDebugHelper::GetLogText().contains(QStringLiteral("step before the error")));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ExceptionReportTest, AFailedPostShowsItsMessage)
{
    webtest::TLocalHttpServer server;
    // Status 500 makes the post fail although the server did answer.
    server.Route(QStringLiteral("report_exception.php"), 500, "broken");
    webtest::TServiceUrlOverride url(server.BaseUrl());
    TUserPrompts::ShowMessage = [this](QWidget *, const QString &text) { Messages << text; };
    TExceptionReportDlg dialog(QStringLiteral("Division by zero"), QString());
    dialog.SendReport();
    // One message exactly, and it has to name the script that could not be reached properly.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("report_exception.php")));
}

TEST_F(ExceptionReportTest, TheReplyIsShownAsAPageMaximisedWhenAdviceWasGiven)
{
    webtest::TLocalHttpServer server;
    server.Route(QStringLiteral("report_exception.php"), 200, "  <b>Install the engine</b> ");
    webtest::TServiceUrlOverride url(server.BaseUrl());
    QString page;
    bool maximized = false;
    bool sawReport = false;
    // ShowExceptionReport hands both its dialogs to this hook: first the report, then the page
    // with the reply. The dynamic_casts tell them apart, and the captured locals stay valid
    // because the call returns before they go out of scope.
    TUserPrompts::ExecDialog = [&](QDialog &dialog) {
        if (auto *report = dynamic_cast<TExceptionReportDlg *>(&dialog)) {
            sawReport = true;
            EXPECT_FALSE(report->chkScreenshot->isChecked()) << "no active window, no picture";
            // Nobody is there to press the button, so the hook sends the report itself and returns
            // the dialog's result as a modal run would.
            report->OKBtnClick();
            return report->result();
        }
        if (auto *browser = dynamic_cast<TWebBrowserForm *>(&dialog)) {
            page = browser->WebBrowser->toPlainText();
            maximized = browser->windowState().testFlag(Qt::WindowMaximized);
        }
        return 0;
    };
    // The .accdb name brings the advice, and that is what makes the reply page open maximised.
    ShowExceptionReport(QStringLiteral("Cannot open orders.accdb"));
    EXPECT_TRUE(sawReport);
    EXPECT_TRUE(LastScreenshotPath().isEmpty());
    EXPECT_EQ(page, QStringLiteral("Install the engine"));
    EXPECT_TRUE(maximized);
    // PageText trims the text and puts "<html>" in front when it is missing, without adding a
    // closing tag; text that already starts with it stays as it is.
    EXPECT_EQ(TWebBrowserForm::PageText(QStringLiteral(" <p>x</p> ")), QStringLiteral("<html><p>x</p>"));
    EXPECT_EQ(TWebBrowserForm::PageText(QStringLiteral("<html><p>x</p></html>")), QStringLiteral("<html><p>x</p></html>"));
}

TEST_F(ExceptionReportTest, TheActiveWindowIsCapturedAndOfferedWithTheReport)
{
    QWidget window;
    window.resize(200, 120);
    window.show();
    QApplication::setActiveWindow(&window);
    // Activation is a request that a platform may ignore. With no active window there is nothing
    // to capture, so the test is skipped, not failed.
    if (QApplication::activeWindow() != &window) GTEST_SKIP() << "this platform activates no window";
    bool offered = false;
    TUserPrompts::ExecDialog = [&](QDialog &dialog) {
        auto &report = static_cast<TExceptionReportDlg &>(dialog);
        // The ticked box alone would not prove that a picture is shown, so the pixmap must have a
        // width too.
        offered = report.chkScreenshot->isChecked() && report.imgScreenshot->pixmap().width() > 0;
        return 0;  // closed without sending
    };
    ShowExceptionReport(QStringLiteral("Division by zero"));
    EXPECT_TRUE(offered);
    ASSERT_FALSE(LastScreenshotPath().isEmpty());
    EXPECT_TRUE(LastScreenshotPath().endsWith(QStringLiteral("Rondelo/screenshot.jpg"))) << LastScreenshotPath().toStdString();
    // Naming the format makes Qt decode the content as JPEG, so the suffix alone is not enough.
    const QImage picture(LastScreenshotPath(), "JPEG");
    EXPECT_FALSE(picture.isNull());
}

TEST(HyperLinkTest, FailedOpensShowTheirMessage)
{
    // Codes 2 and 31 have texts of their own; 7 has none and falls through to the general message.
    const std::pair<int, QString> cases[] = {
        {2, QStringLiteral("The specified file was not found.")},
        {31, QStringLiteral("There is no application associated with the given filename extension.")},
        {7, QStringLiteral("Unknownrror in ShellExecte.")},
    };
    for (const auto &[code, message] : cases) EXPECT_EQ(THyperLink::OpenFailureMessage(code), message);

    QStringList messages;
    QStringList opened;
    // ShellOpen is static and this test has no fixture to restore it, so the old value is saved
    // here and put back by hand below.
    const auto savedOpen = THyperLink::ShellOpen;
    TUserPrompts::ShowMessage = [&](QWidget *, const QString &text) { messages << text; };
    THyperLink::ShellOpen = [&](const QString &address) {
        opened << address;
        // By the ShellExecute convention a result above 32 is success: 33 must stay silent, 2 must
        // show its message.
        return address.contains(QStringLiteral("good")) ? 33 : 2;
    };
    THyperLink link;
    EXPECT_EQ(link.OpenURL(QStringLiteral("http://127.0.0.1/good")), 33);
    EXPECT_EQ(link.OpenURL(QStringLiteral("/no/such/file")), 2);
    THyperLink::ShellOpen = savedOpen;
    TUserPrompts::RestoreDefaults();
    // Both addresses reach the opener, yet one message appears, the one for the failed open.
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(messages, (QStringList{"The specified file was not found."}));
}

}  // namespace

namespace {

// The report holds the user's log and screen: Enter, the key that closes every other box, closes
// this one too and sends nothing; only a click on "Send Report" sends.
TEST_F(ExceptionReportTest, EnterClosesTheReportWithoutSendingAndOnlyAClickSends)
{
    webtest::TLocalHttpServer server;
    server.Route(QStringLiteral("report_exception.php"), 200, "");
    webtest::TServiceUrlOverride url(server.BaseUrl());
    // Act is what the user does in the shown dialog, Posts the number of requests that must
    // follow.
    struct TCase {
        const char *What;
        std::function<void(TExceptionReportDlg &)> Act;
        int Posts;
    };
    const TCase cases[] = {
        {"Enter", [](TExceptionReportDlg &dialog) { QTest::keyClick(&dialog, Qt::Key_Return); }, 0},
        {"Enter in the log", [](TExceptionReportDlg &dialog) { QTest::keyClick(dialog.memLog, Qt::Key_Return); }, 0},
        {"a click on Send Report", [](TExceptionReportDlg &dialog) { QTest::mouseClick(dialog.OKBtn, Qt::LeftButton); }, 1},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        // One server serves the three cases, so the earlier requests are cleared to make each
        // count its own.
        server.Requests.clear();
        bool closed = false;
        TUserPrompts::ExecDialog = [&](QDialog &dialog) {
            auto &report = static_cast<TExceptionReportDlg &>(dialog);
            // QDialog gives Enter to its default button, so this is what makes the key close the
            // box instead of sending.
            EXPECT_TRUE(report.CancelBtn->isDefault());
            EXPECT_FALSE(report.OKBtn->isDefault());
            dialog.show();
            c.Act(report);
            // Read before hide(), which would make the dialog invisible whatever the action had
            // done.
            closed = !dialog.isVisible();
            dialog.hide();
            return dialog.result();
        };
        ShowExceptionReport(QStringLiteral("Division by zero"));
        EXPECT_TRUE(closed);
        // Lets queued events run first, so that a post started late would still be counted where 0
        // is expected.
        QCoreApplication::processEvents();
        EXPECT_EQ(server.Requests.size(), c.Posts);
    }
}

}  // namespace
