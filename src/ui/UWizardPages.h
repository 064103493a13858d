#pragma once
// The page forms of the import wizards: the workbook Source page, the Target page, the Summary page
// with preview, the Convert page, and the "Select Convert Type" dialog. Every control carries the
// component name its package looks for.
#include "ui/UWizardDlg.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QRadioButton;
class QGroupBox;
class QSpinBox;
class QTableWidget;
class QToolButton;
class TFileNameEdit;

class TOpenExcelDlg : public TWizardDlg {
public:
    explicit TOpenExcelDlg(QWidget *parent = nullptr);
};

// The folder page of a folder import; the first page of its wizard, so it has no Back button.
class TOpenFolderDlg : public TWizardDlg {
public:
    explicit TOpenFolderDlg(QWidget *parent = nullptr);
    // The filter list becomes the masks split at ";" (a double quote quotes); the first is chosen.
    void SetFileMasks(const QString &masks);
    static QStringList SplitMasks(const QString &masks);
};

class TSetTableDlg : public TWizardDlg {
public:
    explicit TSetTableDlg(QWidget *parent = nullptr);
};

class TPreviewSummaryDlg : public TSummaryDlg {
public:
    explicit TPreviewSummaryDlg(QWidget *parent = nullptr, bool withPreview = true);
    // "From : <source>", a line break, "To : <destination>".
    void ShowSession(TConvertSession &session) override;

private:
    QPlainTextEdit *memSummary;
};

class TSimpleSummaryDlg : public TPreviewSummaryDlg {
public:
    explicit TSimpleSummaryDlg(QWidget *parent = nullptr) : TPreviewSummaryDlg(parent, false) {}
};

class TOutputDlg : public TConvertDlg {
public:
    explicit TOutputDlg(QWidget *parent = nullptr);
    void BeginRun() override;
    void EndRun() override;

    QPushButton *btnStop;
    QPushButton *btnClose;
    QPushButton *btnSaveConfig;
    QPushButton *btnView;
    QPlainTextEdit *memOutput;
    bool Running() const { return FRunning; }

protected:
    // Escape and the close box: nothing while a run is on (the page holds its progress and Stop);
    // otherwise they are the Close button, which may offer to save the session.
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Stop();
    void CloseClick();
    void SetRunning(bool running);

    bool FRunning = false;
};

// The Convert page of a folder import: the items' progress below the progress of the current item.
class TOutputAllDlg : public TOutputDlg {
public:
    explicit TOutputAllDlg(QWidget *parent = nullptr);
};

// The width a window needs for the window manager to show its whole title with the title bar's
// icon and buttons.
int TitleBarWidth(const QWidget *window);

// Asked before a new one-workbook wizard: the workbook comes from a file or from a URL.
class TSelectSourceFileTypeDlg : public TWizardDlg {
public:
    explicit TSelectSourceFileTypeDlg(QWidget *parent = nullptr);
    // "File" or "Url".
    QString SourceFrom() const;
    bool OK = false;

    QGroupBox *rgSourceFormat;
    QRadioButton *rbFile;
    QRadioButton *rbUrl;
};
