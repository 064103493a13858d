/*
 * Builds the download page and runs the download from it. Every change of the URL proposes a new
 * local file name, and both the Save File button and the check behind Next go through SaveFile.
 * The progress bar is more than display: DownloadComplete reads it as the one sign that a download
 * has finished. Input that is refused brings a message and moves the focus to the control that
 * needs attention.
 */
#include "ui/UOpenUrlDlg.h"

#include "frame/UFileDownloader.h"
#include "frame/base/USystemUtil.h"
#include "ui/UDataConvertView.h"
#include "ui/UFileNameEdit.h"
#include "ui/UGUIProgressMonitor.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Hands back the control with its own type, so creating, naming and storing it fit in one
// statement.
template <class T>
T *Named(T *control, const QString &name)
{
    control->setObjectName(name);
    return control;
}

}  // namespace

TOpenUrlDlg::TOpenUrlDlg(QWidget *parent)
    : TWizardDlg(parent), FMonitor(std::make_unique<TGUIProgressMonitor>()),
      FDownloader(std::make_unique<TFileDownloader>())
{
    btnNext = AddButton(QStringLiteral("btnNext"), tr("Next"));
    btnNext->setDefault(true);
    btnCancel = AddButton(QStringLiteral("btnCancel"), tr("Cancel"));
    connect(btnNext, &QPushButton::clicked, this, [this] { DoNext(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { ClosePage(); });

    edtUrl = Named(new QLineEdit(pnlWork), QStringLiteral("edtUrl"));
    AddRow(tr("Url:"), edtUrl);
    edtSaveToFileName = Named(new TFileNameEdit(pnlWork), QStringLiteral("edtSaveToFileName"));
    edtSaveToFileName->SetForSaving(true);
    AddRow(tr("Save To: "), edtSaveToFileName);
    auto *buttons = new QWidget(pnlWork);
    auto *buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    btnSaveFile = Named(new QPushButton(tr("Save File"), buttons), QStringLiteral("btnSaveFile"));
    btnStopSave = Named(new QPushButton(tr("Stop"), buttons), QStringLiteral("btnStopSave"));
    btnStopSave->setToolTip(tr("Stop Save"));
    // SaveFile enables it for the length of a download.
    btnStopSave->setEnabled(false);
    buttonLayout->addWidget(btnSaveFile);
    buttonLayout->addWidget(btnStopSave);
    buttonLayout->addStretch();
    AddWide(buttons);
    pgSaveFile = Named(new QProgressBar(pnlWork), QStringLiteral("pgSaveFile"));
    // Starting at 0 of 100 makes DownloadComplete false until the progress has reached the
    // maximum.
    pgSaveFile->setRange(0, 100);
    pgSaveFile->setValue(0);
    AddWide(pgSaveFile);
    lblPercent = Named(new QLabel(pnlWork), QStringLiteral("lblPercent"));
    lblMessage = Named(new QLabel(pnlWork), QStringLiteral("lblMessage"));
    lblNotify = Named(new QLabel(pnlWork), QStringLiteral("lblNotify"));
    AddWide(lblPercent);
    AddWide(lblMessage);
    AddWide(lblNotify);

    FMonitor->Setup(pgSaveFile, lblMessage, lblPercent, lblNotify);
    FMonitor->UnitWord = QStringLiteral("bytes");
    FDownloader->SetProgressMonitor(FMonitor.get());

    // textChanged also fires when SetUrl changes the text, which replaces the "Save To" name. A
    // caller that wants its own name has to set the item type and the URL first and the name last.
    connect(edtUrl, &QLineEdit::textChanged, this, [this] { UrlChange(); });
    // SaveFile raises on failure, and an exception must not leave a slot into Qt's event loop, so
    // it ends here as a message.
    connect(btnSaveFile, &QPushButton::clicked, this, [this] {
        try {
            SaveFile();
        } catch (const std::exception &error) {
            TDataConvertView::ShowMessage(QString::fromUtf8(error.what()));
        }
    });
    connect(btnStopSave, &QPushButton::clicked, this, [this] { StopSave(); });
}

TOpenUrlDlg::~TOpenUrlDlg()
{
    // The downloader holds only a plain pointer to the monitor, so it is detached before the
    // members are destroyed.
    FDownloader->SetProgressMonitor(nullptr);
}

QString TOpenUrlDlg::GetUrl() const { return edtUrl->text(); }
void TOpenUrlDlg::SetUrl(const QString &url) { edtUrl->setText(url); }
QString TOpenUrlDlg::GetSaveToFileName() const { return edtSaveToFileName->FileName(); }
void TOpenUrlDlg::SetSaveToFileName(const QString &fileName) { edtSaveToFileName->SetFileName(fileName); }

QString TOpenUrlDlg::UrlFileBaseName(const QString &url)
{
    // Without a "/" lastIndexOf gives -1 and the whole text is taken. "dir/book.v2.xlsx?id=3"
    // becomes "book.v2.xlsx?id=3", then "book.v2.xlsx" and finally "book.v2".
    QString name = url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
    const int query = name.indexOf(QLatin1Char('?'));
    if (query >= 0)
        name.truncate(query);
    // A URL that ends in "/" has no last segment, and the local file still needs a name.
    if (name.isEmpty())
        name = QStringLiteral("a");
    // Without its last extension; the name has no folder left after the last "/".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

void TOpenUrlDlg::UrlChange()
{
    // The workbook reader goes by the content, so any workbook is saved as ".xls".
    const QString extension = FItemType == QLatin1String("Excel") ? QStringLiteral("xls") : FItemType.toLower();
    // For the type "Excel" a URL ending in "/book.xlsx" proposes "book.xls". The name is joined on
    // directly, so the folder text has to end with a separator.
    SetSaveToFileName(GetAppDataSubFolder(QStringLiteral("Rondelo")) + UrlFileBaseName(GetUrl()) +
                      QLatin1Char('.') + extension);
}

void TOpenUrlDlg::Refuse(const QString &message, QWidget *control)
{
    TDataConvertView::ShowMessage(message);
    TDataConvertView::FocusControl(control);
}

bool TOpenUrlDlg::CheckInput()
{
    if (GetUrl().trimmed().isEmpty()) {
        Refuse(QStringLiteral("Please enter URL."), edtUrl);
        return false;
    }
    if (GetSaveToFileName().trimmed().isEmpty()) {
        Refuse(QStringLiteral("Please enter \"Save To\" filename."), edtSaveToFileName);
        return false;
    }
    return true;
}

void TOpenUrlDlg::SaveFile()
{
    if (!CheckInput())
        return;
    btnSaveFile->setEnabled(false);
    btnStopSave->setEnabled(true);
    // The destructor sets the buttons back on every way out, including an exception from Download.
    struct TRestore {
        TOpenUrlDlg *Page;
        ~TRestore()
        {
            Page->btnSaveFile->setEnabled(true);
            Page->btnStopSave->setEnabled(false);
        }
    } restore{this};
    THourglass hourglass;
    FDownloader->Download(GetUrl().trimmed(), GetSaveToFileName().trimmed());
}

void TOpenUrlDlg::StopSave()
{
    FDownloader->Stop();
}

bool TOpenUrlDlg::DownloadComplete() const
{
    return pgSaveFile->value() >= pgSaveFile->maximum();
}

bool TOpenUrlDlg::CheckDownload()
{
    if (!CheckInput())
        return false;
    const QString fileName = GetSaveToFileName().trimmed();
    // A missing file is refused, not fetched: the user is sent to the Save File button to start
    // the download.
    if (!QFileInfo::exists(fileName)) {
        Refuse(QStringLiteral("File %1 not exists.").arg(fileName), btnSaveFile);
        return false;
    }
    // A file left from an earlier session exists while the bar still stands at 0, so it is fetched
    // again. An exception from SaveFile passes on to the caller here.
    if (!DownloadComplete())
        SaveFile();
    // A normal return from SaveFile is not taken as success; the bar is asked again.
    if (DownloadComplete())
        return true;
    Refuse(QStringLiteral("Download not complete, please try again."), btnSaveFile);
    return false;
}
