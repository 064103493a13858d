/*
 * Shows an error to the user and, on request, posts it with system details, log and screenshot to
 * the web service. ShowExceptionReport captures the active window first, then runs the dialog,
 * then shows the server's reply as a page. The dialog keeps the report as "name=value" strings in
 * FFields: the constructor fills the fixed ones, and SendReport adds the log and screenshot
 * according to the boxes at that moment. PostReportFields turns the list into a multipart form and
 * waits for the answer.
 */
#include "ui/UExceptionReportDlg.h"

#include "frame/UApp.h"
#include "frame/base/UDebugHelper.h"
#include "frame/base/UException.h"
#include "frame/base/USystemUtil.h"
#include "ui/UCaptureScreen.h"
#include "ui/UDataConvertView.h"
#include "ui/UHyperLink.h"
#include "ui/UOfficeVersionSolution.h"
#include "ui/UUserPrompts.h"
#include "ui/UWebBrowserForm.h"
#include "ui/UWebUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHttpMultiPart>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

// A transfer that moves no data for 60 seconds is aborted; the reply then finishes with an error,
// which ends the wait in PostReportFields.
constexpr int ReportTimeoutMs = 60000;
// Lets the screen settle after the capture before the report window covers it.
constexpr int CaptureSettleMs = 300;

// One path for the whole process, set by ShowExceptionReport and read by LastScreenshotPath. It is
// empty when the last report had no active window or its capture failed.
QString &ScreenshotPath()
{
    static QString path;
    return path;
}

// Both helpers split at the first "=", so a value may contain more of them: "msg=a=b" gives the
// name "msg" and the value "a=b". A name must therefore never contain "=".
QString FieldName(const QString &entry) { return entry.left(entry.indexOf(QLatin1Char('='))); }
QString FieldValue(const QString &entry) { return entry.mid(entry.indexOf(QLatin1Char('=')) + 1); }

QString PictureContentType(const QString &path)
{
    const QString lower = path.toLower();
    if (lower.contains(QLatin1String("jpg"))) return QStringLiteral("mime/jpeg");
    if (lower.contains(QLatin1String("gif"))) return QStringLiteral("mime/gif");
    if (lower.contains(QLatin1String("png"))) return QStringLiteral("mime/png");
    return QStringLiteral("application/octet-stream");
}

// Inner quotes are escaped so that one in a file name does not end the header parameter early: a"b
// becomes "a\"b" with its outer quotes.
QString Quoted(const QString &text) { return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\\\"")) + QLatin1Char('"'); }

}  // namespace

QString LastScreenshotPath() { return ScreenshotPath(); }

TExceptionReportDlg::TExceptionReportDlg(const QString &message, const QString &screenshotPath, QWidget *parent)
    : QDialog(parent), FMessage(message), FScreenshotPath(screenshotPath)
{
    setObjectName(QStringLiteral("ExceptionReportDlg"));
    setWindowTitle(QStringLiteral("Error Message"));
    resize(560, 480);
    auto *layout = new QVBoxLayout(this);
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblNotify = new QLabel(QStringLiteral("Report error and search the solution"), this);
    lblNotify->setObjectName(QStringLiteral("lblNotify"));
    lblNotify->setWordWrap(true);
    lblNotify->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so clicks on this label and on the picture are caught in
    // eventFilter.
    lblNotify->installEventFilter(this);
    imgScreenshot = new QLabel(this);
    imgScreenshot->setObjectName(QStringLiteral("imgScreenshot"));
    imgScreenshot->setCursor(Qt::PointingHandCursor);
    imgScreenshot->setMinimumHeight(120);
    imgScreenshot->setAlignment(Qt::AlignCenter);
    imgScreenshot->installEventFilter(this);
    chkScreenshot = new QCheckBox(QStringLiteral("Include Screenshot"), this);
    chkScreenshot->setObjectName(QStringLiteral("chkScreenshot"));
    chkLog = new QCheckBox(QStringLiteral("Include Log"), this);
    chkLog->setObjectName(QStringLiteral("chkLog"));
    chkLog->setChecked(true);
    memLog = new QPlainTextEdit(this);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setReadOnly(true);
    memLog->setPlainText(TDebugHelper::GetLogText());
    // The report holds the user's log and a picture of the screen: it leaves only on a click of its
    // own, never on an Enter meant to close the box.
    OKBtn = new QPushButton(QStringLiteral("Send Report"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setAutoDefault(false);
    CancelBtn = new QPushButton(QStringLiteral("Close"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(chkScreenshot, &QCheckBox::toggled, imgScreenshot, &QWidget::setVisible);
    connect(chkLog, &QCheckBox::toggled, memLog, &QWidget::setVisible);

    auto *boxes = new QHBoxLayout;
    boxes->addWidget(chkScreenshot);
    boxes->addWidget(chkLog);
    boxes->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addWidget(lblMessage);
    layout->addWidget(lblNotify);
    layout->addWidget(imgScreenshot, 1);
    layout->addLayout(boxes);
    layout->addWidget(memLog, 1);
    layout->addLayout(buttons);

    const QPixmap picture = FScreenshotPath.isEmpty() ? QPixmap() : QPixmap(FScreenshotPath);
    // The picture is fitted into 320 x 200 without distortion: a 1920 x 1080 capture is shown as
    // 320 x 180.
    if (!picture.isNull())
        imgScreenshot->setPixmap(picture.scaled(320, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The box starts unchecked, so setting it to false below emits no toggled signal; the empty
    // picture label has to be hidden by hand.
    if (FScreenshotPath.isEmpty()) imgScreenshot->hide();
    chkScreenshot->setChecked(!FScreenshotPath.isEmpty());

    const QString heading = Heading(message);
    lblMessage->setText(heading);
    lblMessage->setToolTip(heading);
    // The fields are filled before the advice search, which may add a "keyword" entry to them.
    FillFields();
    FindAdvice();
}

// Shortens known kinds of error to a plain heading: a message starting with "Access violation"
// shows as "Memory Error". A message that matches no case is shown whole. The report itself still
// carries the full FMessage.
QString TExceptionReportDlg::Heading(const QString &message)
{
    if (message.startsWith(QLatin1String("Assertion failure"))) return QStringLiteral("Assertion failure");
    if (message.startsWith(QLatin1String("Access violation"))) return QStringLiteral("Memory Error");
    if (message.contains(QLatin1String("UniDAC"))) return QStringLiteral("Database Error");
    return message;
}

void TExceptionReportDlg::SetField(const QString &name, const QString &value)
{
    // Each name has at most one entry: a new value replaces the old one in place, and an empty
    // value removes the entry. This lets SendReport drop the log or screenshot simply by setting
    // it to an empty string.
    const auto found = std::find_if(FFields.begin(), FFields.end(),
                                     [&name](const QString &entry) { return FieldName(entry) == name; });
    if (value.isEmpty()) {
        if (found != FFields.end()) FFields.erase(found);
        return;
    }
    const QString entry = name + QLatin1Char('=') + value;
    if (found != FFields.end()) *found = entry;
    else FFields << entry;
}

QString TExceptionReportDlg::Field(const QString &name) const
{
    for (const QString &entry : FFields)
        if (FieldName(entry) == name) return FieldValue(entry);
    // An absent field reads as empty; the two cases need no distinction because SetField stores no
    // empty values.
    return QString();
}

void TExceptionReportDlg::FillFields()
{
    const QString pair = QStringLiteral("%1 (%2)");
    // The report can be built before the application object exists; the system info is then left
    // blank.
    const QString systemInfo = GApp ? GApp->GetSystemInfo() : QString();
    SetField(QStringLiteral("app_name"), QStringLiteral("Rondelo"));
    SetField(QStringLiteral("os_version"), GetOSVersionText());
    // The version text names this build's own architecture already.
    SetField(QStringLiteral("app_version"), GetAppVersionText());
    SetField(QStringLiteral("access_version"), pair.arg(GetAccessVersion(), GetAccessArchitecture()));
    SetField(QStringLiteral("excel_version"), pair.arg(GetExcelVersion(), GetExcelArchitecture()));
    SetField(QStringLiteral("info"), QStringLiteral("Exception: ") + FMessage + QStringLiteral("\r\n\r\nSystem Info: ")
                                         + systemInfo);
    SetField(QStringLiteral("msg"), FMessage);
}

void TExceptionReportDlg::FindAdvice()
{
    TOfficeVersionSolution solution;
    // The log is searched only when the message itself gives no match. With no match in either,
    // the label keeps its default text and no keyword is sent.
    if (!solution.Analyze(FMessage) && !solution.Analyze(TDebugHelper::GetLogText())) return;
    lblNotify->setText(solution.Advice);
    lblNotify->setToolTip(solution.Advice);
    SetField(QStringLiteral("keyword"), solution.Keyword);
}

void TExceptionReportDlg::SendReport()
{
    // The field holds the picture's path, not its data; PostReportFields opens the file when it
    // builds the form.
    SetField(QStringLiteral("screenshot"), chkScreenshot->isChecked() ? FScreenshotPath : QString());
    if (chkLog->isChecked()) {
        // The log is copied into the field before it is cleared, so the order of these two lines
        // matters.
        SetField(QStringLiteral("log"), TDebugHelper::GetLogText());
        TDebugHelper::ClearLog();
    } else {
        SetField(QStringLiteral("log"), QString());
    }
    QString error;
    // The reply text is kept because ShowExceptionReport reads it after the dialog has closed.
    FReply = PostReportFields(FFields, error);
    if (!error.isEmpty()) TUserPrompts::ShowMessage(this, error);
}

void TExceptionReportDlg::OKBtnClick()
{
    SendReport();
    accept();
}

void TExceptionReportDlg::lblNotifyClick()
{
    {
        // The inner block ends the hourglass before the dialog closes.
        THourglass hourglass;
        SendReport();
    }
    accept();
}

void TExceptionReportDlg::imgScreenshotClick()
{
    if (!FScreenshotPath.isEmpty()) THyperLink::ShellOpen(FScreenshotPath);
}

bool TExceptionReportDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Only the release of the left button counts as a click. Returning true ends the event here;
    // everything else goes on to QDialog.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == lblNotify) {
            lblNotifyClick();
            return true;
        }
        if (watched == imgScreenshot) {
            imgScreenshotClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Sends the "name=value" entries as one form and returns the response body, with error left empty
// on success. The call returns only when the request is finished, but its local event loop keeps
// handling window events meanwhile, so other code of the program can run during the wait.
QString PostReportFields(const QStringList &fields, QString &error)
{
    error.clear();
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const QString &entry : fields) {
        const QString name = FieldName(entry);
        const QString value = FieldValue(entry);
        QHttpPart part;
        if (name.toLower().contains(QLatin1String("screenshot"))) {
            // The file is read while the form is being sent, so it must outlive this loop; as a
            // child of the form it is freed together with it.
            auto *file = new QFile(value, form);
            if (!file->open(QIODevice::ReadOnly)) {
                error = QStringLiteral("Cannot open \"") + value + QStringLiteral("\": ") + file->errorString();
                // One unreadable screenshot stops the whole report: nothing is posted, and
                // deleting the form also frees the files attached so far.
                delete form;
                return QString();
            }
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=%1; filename=%2")
                               .arg(Quoted(name), Quoted(QFileInfo(value).fileName())));
            part.setHeader(QNetworkRequest::ContentTypeHeader, PictureContentType(value));
            part.setBodyDevice(file);
        } else {
            part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=%1").arg(Quoted(name)));
            part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain; charset=UTF-8"));
            part.setRawHeader("Content-Transfer-Encoding", "8bit");
            part.setBody(value.toUtf8());
        }
        form->append(part);
    }
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(WebServiceUrl() + QStringLiteral("report_exception.php"))};
    request.setTransferTimeout(ReportTimeoutMs);
    QNetworkReply *reply = manager.post(request, form);
    // The form must live as long as the request reads from it. Owned by the reply, it goes away
    // with the delete below, as do its files.
    form->setParent(reply);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // The body is read even after a failure, so the caller may get both a text and an error.
    const QString text = QString::fromUtf8(reply->readAll());
    if (reply->error() != QNetworkReply::NoError)
        error = QStringLiteral("POST ") + request.url().toString() + QStringLiteral(": ") + reply->errorString();
    delete reply;
    return text;
}

void ShowExceptionReport(const QString &message)
{
    // The old path is cleared first so that a failed capture cannot attach the picture of an
    // earlier error.
    ScreenshotPath().clear();
    if (QWidget *active = QApplication::activeWindow()) {
        const QRect frame = active->frameGeometry();
        try {
            const QString path = GetAppDataSubFolder(QStringLiteral("Rondelo")) + QStringLiteral("screenshot.jpg");
            // QRect's right and bottom are the last pixels inside the frame, hence the + 1: a
            // frame at left 100 and 800 wide has right 899, and 900 is passed as the edge.
            CaptureScreenToJpeg(frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1, path);
            // The path is stored only after the capture returned without an exception, so a
            // non-empty path means a picture was taken for this error.
            ScreenshotPath() = path;
        } catch (const Exception &) {
            // Without a picture the report still goes out; the box starts unchecked.
        }
    }
    QThread::msleep(CaptureSettleMs);
    TExceptionReportDlg dialog(message, ScreenshotPath());
    TUserPrompts::ExecDialog(dialog);
    // The reply is empty when the user closed the box without sending or the server returned no
    // text; no page opens then.
    if (!dialog.Reply().isEmpty()) ShowHtmlPage(dialog.Reply(), dialog.HasAdvice());
}

void ShowErrorMessage(const QString &message)
{
    TUserPrompts::ShowError(QApplication::activeWindow(), QStringLiteral("Error"), message);
}
