#pragma once
// The base of every wizard page: the step list on the left, the page's work area and the button bar
// (Next, Cancel, Back). Pages are shown and hidden, never recreated, so each keeps its state.
#include <QDialog>
#include <QStringList>
#include <functional>

class QListWidget;
class QSplitter;
class QPushButton;
class QGridLayout;
class QHBoxLayout;
class QWidget;
class TConvertSession;

class TWizardDlg : public QDialog {
public:
    using TPageEvent = std::function<void(TWizardDlg *page)>;

    explicit TWizardDlg(QWidget *parent = nullptr, bool withBack = true);

    // Steps are "name=comment" entries; the page's own step is selected and names the page.
    void SetSteps(const QStringList &steps, int index);
    void HideBackButton();
    // The title of a page of a wizard whose run was stopped ends "— RondeloConvert Stop", so the
    // user sees which import ended early; the mark goes with the next run.
    void SetStoppedMark(bool stopped);
    // Hides the page and reports the close (its Cancel button, Escape and the close box).
    void ClosePage();

    void DoBack() { SafeCall(OnBack); }
    void DoNext() { SafeCall(OnNext); }
    // Runs a page event; an error is shown to the user and the page stays.
    void SafeCall(const TPageEvent &event);

    TPageEvent OnBack;
    TPageEvent OnNext;
    TPageEvent OnClose;

    QListWidget *StepList() const { return wimg1; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    // Adds a captioned control to the work area's next row.
    QWidget *AddRow(const QString &caption, QWidget *control);
    QWidget *AddWide(QWidget *control);
    QPushButton *AddButton(const QString &name, const QString &text);

private:
    int StepListWidth() const;
    void ShowTitle();
    void FitStepList();

protected:

    QString FStepName = QStringLiteral("Wizard Dlg");
    bool FStoppedMark = false;
    QListWidget *wimg1;
    QSplitter *FSplitter;
    QWidget *pnlRight;
    QWidget *pnlWork;
    QWidget *pnlBottom;
    QGridLayout *FWorkLayout;
    QHBoxLayout *FButtonLayout;
    QPushButton *btnNext = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnBack = nullptr;
};

// The Summary page: shows the session's description before the run.
class TSummaryDlg : public TWizardDlg {
public:
    using TWizardDlg::TWizardDlg;
    virtual void ShowSession(TConvertSession &session) = 0;
};

// The Convert page: runs the session and shows its progress.
class TConvertDlg : public TWizardDlg {
public:
    using TWizardDlg::TWizardDlg;

    virtual void BeginRun() = 0;
    virtual void EndRun() = 0;

    TPageEvent OnStop;
    TPageEvent OnSaveSession;
    // Whether the page may close.
    std::function<bool(TWizardDlg *page)> OnCloseQuery;
    TPageEvent OnView;
};
