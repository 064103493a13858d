#pragma once
// Drives the pages of one import: builds them from the factory, installs the packages on them,
// makes the session and its view configuration, and handles Back, Next and Close. Closing any
// page closes the whole wizard.
#include "ui/UWizardDlg.h"

#include <QStringList>
#include <memory>
#include <vector>

class QEventLoop;
class TOpenUrlDlg;
class TConvertTypeOptions;
class TConvertSession;
class TConvertUIPackage;
class TConvertSessionViewConfiguration;

class TConvertWizard {
public:
    virtual ~TConvertWizard();

    // Shows the first page and returns when the pages are closed.
    void Execute();
    // Loads the session file into the session and every page, then shows where it starts.
    void LoadSession(const QString &fileName);

    TConvertSession *Session() const { return FSession.get(); }
    TConvertSessionViewConfiguration *Configuration() const { return FConfiguration.get(); }
    TConvertUIPackage *Package() const { return FPackage.get(); }
    const std::vector<std::unique_ptr<TWizardDlg>> &Pages() const { return FPages; }
    TWizardDlg *DestPage() const { return FDestPage; }
    TSummaryDlg *SummaryPage() const { return FSummaryPage; }
    TConvertDlg *ConvertPage() const { return FConvertPage; }
    const QStringList &Steps() const { return FSteps; }
    // The page that is showing, or null.
    TWizardDlg *VisiblePage() const;

    // The page steps (shown without waiting, for callers that run their own event loop).
    void ShowFirstPage();
    void GoConvert();
    void DestNext();
    void Back(TWizardDlg *page);
    void CloseOthers(TWizardDlg *page);

protected:
    explicit TConvertWizard(std::unique_ptr<TConvertTypeOptions> options);
    // The construction; subclasses call it at the end of their constructor, when their overrides answer.
    void Build();

    virtual void AddSourcePages() = 0;
    virtual void AddExtraPages() {}
    virtual void FillSteps() = 0;
    virtual void InstallUIPackages() = 0;
    virtual void AfterSessionCreated() {}
    virtual void BeforeInstall() {}
    virtual void ShowLoadedSession();

    TWizardDlg *AddPage(std::unique_ptr<TWizardDlg> page);
    void AddStep(const QString &name, const QString &comment);
    // Shows the page in front, in the place and size of the one it replaces, then hides that one.
    void HandOver(TWizardDlg *from, TWizardDlg *to);
    void ShowModal(TWizardDlg *page);

    std::unique_ptr<TConvertTypeOptions> FOptions;
    std::vector<std::unique_ptr<TWizardDlg>> FPages;
    std::unique_ptr<TConvertSession> FSession;
    std::unique_ptr<TConvertUIPackage> FPackage;
    std::unique_ptr<TConvertSessionViewConfiguration> FConfiguration;
    TWizardDlg *FDestPage = nullptr;
    TSummaryDlg *FSummaryPage = nullptr;
    TConvertDlg *FConvertPage = nullptr;
    QStringList FSteps;

private:
    void CreatePages();
    void Run();
    void SetStoppedMark(bool stopped);

    bool FClosing = false;
    QEventLoop *FLoop = nullptr;
};

// One workbook into one table ("ExcelToTable"): the Source page, then Target, Summary and Convert.
class T1To1Wizard : public TConvertWizard {
public:
    explicit T1To1Wizard(std::unique_ptr<TConvertTypeOptions> options);
    TWizardDlg *SourcePage() const { return FSourcePage; }
    // Null unless the workbook comes from a URL.
    TOpenUrlDlg *UrlPage() const { return FUrlPage; }

protected:
    void AddSourcePages() override;
    void FillSteps() override;
    void InstallUIPackages() override;
    void ShowLoadedSession() override;

private:
    void UrlNext();
    void SourceNext();
    bool FromUrl() const;

    TOpenUrlDlg *FUrlPage = nullptr;
    TWizardDlg *FSourcePage = nullptr;
};

// Every workbook of a folder into one table ("ExcelSetToTable"): the folder page, the page of the
// folder's first workbook (for file items), then Target, Summary and Convert.
class TNTo1Wizard : public TConvertWizard {
public:
    explicit TNTo1Wizard(std::unique_ptr<TConvertTypeOptions> options);
    TWizardDlg *SourceSetPage() const { return FSourceSetPage; }
    // Null when the set's items are not files.
    TWizardDlg *SourceFirstPage() const { return FSourceFirstPage; }

protected:
    void AddSourcePages() override;
    void FillSteps() override;
    void InstallUIPackages() override;
    // Also names the workbooks that did not read when the session was loaded.
    void ShowLoadedSession() override;

private:
    void ShowUnreadFiles();
    void SourceSetNext();
    void SourceFirstNext();
    // The page after the folder page.
    TWizardDlg *PageAfterSourceSet() const;

    bool FHasFirstFilePage = false;
    TWizardDlg *FSourceSetPage = nullptr;
    TWizardDlg *FSourceFirstPage = nullptr;
};
