#pragma once
// The Url page of a one-workbook wizard whose workbook comes from the web: the URL, the local file
// it is saved to (named after the URL in the application-data folder), and the download with its
// progress and a Stop button. Next passes only when the file has been downloaded completely.
#include "ui/UWizardDlg.h"

#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class TFileDownloader;
class TFileNameEdit;
class TGUIProgressMonitor;

class TOpenUrlDlg : public TWizardDlg {
public:
    explicit TOpenUrlDlg(QWidget *parent = nullptr);
    ~TOpenUrlDlg() override;

    // Decides the extension of the local file: "xls" for "Excel", else the type in lower case.
    void SetItemType(const QString &itemType) { FItemType = itemType; }
    QString GetUrl() const;
    void SetUrl(const QString &url);
    QString GetSaveToFileName() const;
    void SetSaveToFileName(const QString &fileName);

    // The URL and the "Save To" name are given; shows the refusal and focuses the control.
    bool CheckInput();
    // Downloads the URL into the "Save To" file (after the input check); raises on failure.
    void SaveFile();
    void StopSave();
    // Next's check: the file exists and its download is complete, fetching it again when the
    // progress shows an unfinished download.
    bool CheckDownload();

    // The local file's base name for a URL: the last path segment without query, folder and extension.
    static QString UrlFileBaseName(const QString &url);

    QLineEdit *edtUrl;
    TFileNameEdit *edtSaveToFileName;
    QPushButton *btnSaveFile;
    QPushButton *btnStopSave;
    QProgressBar *pgSaveFile;
    QLabel *lblPercent;
    QLabel *lblMessage;
    QLabel *lblNotify;

private:
    void UrlChange();
    bool DownloadComplete() const;
    void Refuse(const QString &message, QWidget *control);

    QString FItemType = QStringLiteral("Excel");
    std::unique_ptr<TGUIProgressMonitor> FMonitor;
    std::unique_ptr<TFileDownloader> FDownloader;
};
