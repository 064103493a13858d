#pragma once
// The error report: the error with a capture of the active window, the debug log and advice;
// "Send Report" posts all of it to the web service as a multipart form, and the service's reply
// is shown as a web page.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TExceptionReportDlg : public QDialog {
public:
    // The screenshot file (empty for none) is shown and offered for sending.
    TExceptionReportDlg(const QString &message, const QString &screenshotPath, QWidget *parent = nullptr);

    // The heading for a message: "Assertion failure", "Memory Error", "Database Error" or the
    // message itself.
    static QString Heading(const QString &message);

    // Sets a form field; an empty value removes it.
    void SetField(const QString &name, const QString &value);
    QString Field(const QString &name) const;
    const QStringList &Fields() const { return FFields; }
    const QString &Reply() const { return FReply; }
    bool HasAdvice() const { return !Field(QStringLiteral("keyword")).isEmpty(); }

    // Completes the fields from the check boxes and posts them; the reply (as far as it came)
    // becomes Reply. A failure shows its message.
    void SendReport();

    void OKBtnClick();
    void lblNotifyClick();
    void imgScreenshotClick();

    QLabel *lblMessage;
    QLabel *lblNotify;
    QLabel *imgScreenshot;
    QCheckBox *chkScreenshot;
    QCheckBox *chkLog;
    QPlainTextEdit *memLog;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillFields();
    void FindAdvice();

    QString FMessage;
    QString FScreenshotPath;
    QStringList FFields;
    QString FReply;
};

// The path of the last screen capture of an error report; empty when none was taken.
QString LastScreenshotPath();
// Shows the error report for the message (the windowed run's handler of the program's faults).
void ShowExceptionReport(const QString &message);
// Shows an error the user can act on in a plain message box over the active window.
void ShowErrorMessage(const QString &message);
// Posts the "name=value" fields to the service's "report_exception.php" as a multipart form; a
// field whose name contains "screenshot" sends the file at its path. Answers the reply as far as
// it came; a failure sets error to its message.
QString PostReportFields(const QStringList &fields, QString &error);
