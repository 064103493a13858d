/*
 * Runs an import as a chain of pages whose order in FPages is the order the user walks. Build
 * makes pages, packages, session and view configuration in turn, calling the subclass overrides
 * for the parts that differ. Next handlers check the current page's input through the
 * configuration's controllers and hand over to a later page, while Back moves to the previous
 * entry. ShowModal blocks in a local event loop until CloseOthers ends it. The conversion itself
 * starts in Run, which saves the pages into the session and then executes.
 */
#include "ui/UConvertWizard.h"

#include "frame/UConvertSession.h"
#include "frame/UConvertSessionObjectFactory.h"
#include "frame/UConvertTypeOptions.h"
#include "frame/UFileSourceOptions.h"
#include "frame/UNItemSourceSetOptions.h"
#include "frame/USourceOptions.h"
#include "frame/USourceSetOptions.h"
#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "frame/base/URttiUtil.h"
#include "ui/UConvertPartUIPackages.h"
#include "ui/UConvertSessionUIFactory.h"
#include "ui/UConvertSessionViewConfiguration.h"
#include "ui/UConvertUIPackage.h"
#include "ui/UDataConvertView.h"
#include "ui/UFieldMapController.h"
#include "ui/UNItemSourceSetController.h"
#include "ui/UNItemSourceSetUIPackage.h"
#include "ui/UOpenUrlDlg.h"
#include "ui/URoleControllers.h"

#include <QEventLoop>

TConvertWizard::TConvertWizard(std::unique_ptr<TConvertTypeOptions> options) : FOptions(std::move(options)) {}

TConvertWizard::~TConvertWizard()
{
    // The controllers hold the pages' controls; they go before the pages.
    FConfiguration.reset();
    FPackage.reset();
    // The session goes after the configuration and the packages because the controllers hold plain
    // pointers to its option objects.
    FSession.reset();
}

void TConvertWizard::Build()
{
    // Each step needs the ones before it: packages are installed on existing pages, and the
    // configuration binds the finished session to the finished packages.
    CreatePages();
    FPackage = TConvertSessionUIFactory::NewConvertUIPackage(*FOptions);
    BeforeInstall();
    InstallUIPackages();
    // The session gets its own copy because the wizard goes on reading FOptions, for example when
    // FillSteps asks whether the source is a URL.
    FSession = TConvertSessionUIFactory::SessionFactory().NewSession(FOptions->Clone());
    AfterSessionCreated();
    FConfiguration = TConvertSessionUIFactory::NewViewConfiguration(FSession.get(), FPackage.get());
    FSteps.clear();
    FillSteps();
    // The page index doubles as the step index, so FillSteps must add exactly one step per page,
    // in page order. In a URL import, page 2 is the destination page and step 2 is "Target".
    for (int i = 0; i < static_cast<int>(FPages.size()); ++i)
        FPages[i]->SetSteps(FSteps, i);
}

TWizardDlg *TConvertWizard::AddPage(std::unique_ptr<TWizardDlg> page)
{
    FPages.push_back(std::move(page));
    return FPages.back().get();
}

void TConvertWizard::AddStep(const QString &name, const QString &comment)
{
    // A step is one "name=comment" string, such as "Target=Set Target".
    FSteps << name + QLatin1Char('=') + comment;
}

void TConvertWizard::CreatePages()
{
    AddSourcePages();
    const QString destPage = FOptions->IsNToN() ? QStringLiteral("DestSet") : QStringLiteral("Dest");
    FDestPage = AddPage(TConvertSessionUIFactory::NewDialog(FOptions->DestType, destPage));
    AddExtraPages();
    // The cast is unchecked, so the factory must return a TSummaryDlg for "Summary"; the same
    // holds for TConvertDlg and "Convert" below.
    FSummaryPage = static_cast<TSummaryDlg *>(
        AddPage(TConvertSessionUIFactory::NewDialog(FOptions->DestType, QStringLiteral("Summary"))));
    FConvertPage = static_cast<TConvertDlg *>(
        AddPage(TConvertSessionUIFactory::NewDialog(FOptions->SourceType, QStringLiteral("Convert"))));
    FDestPage->OnNext = [this](TWizardDlg *) { DestNext(); };
    FSummaryPage->OnNext = [this](TWizardDlg *) { GoConvert(); };
    // This loop comes after the last AddPage, so the pages added by the subclass get Back and
    // Close handlers too. The handlers read FConfiguration only when they fire, as it is still
    // null at this point.
    for (const auto &page : FPages) {
        page->OnBack = [this](TWizardDlg *sender) { Back(sender); };
        page->OnClose = [this](TWizardDlg *sender) { CloseOthers(sender); };
    }
    FConvertPage->OnStop = [this](TWizardDlg *) {
        FConfiguration->Stop();
        SetStoppedMark(true);
    };
    FConvertPage->OnSaveSession = [this](TWizardDlg *) { FConfiguration->Save(); };
    FConvertPage->OnCloseQuery = [this](TWizardDlg *) { return FConfiguration->AskSave(); };
    FConvertPage->OnView = [this](TWizardDlg *) { FConfiguration->ViewDestData(); };
}

TWizardDlg *TConvertWizard::VisiblePage() const
{
    for (const auto &page : FPages)
        if (page->isVisible())
            return page.get();
    return nullptr;
}

void TConvertWizard::HandOver(TWizardDlg *from, TWizardDlg *to)
{
    // The next page takes the place and size the user gave the one it replaces.
    if (from && from != to && from->isVisible()) {
        // A maximized page passes on only its state, as its geometry is that of the full screen.
        // Otherwise the flag is cleared first, so a target left maximized earlier takes the normal
        // size.
        if (from->isMaximized()) {
            to->setWindowState(to->windowState() | Qt::WindowMaximized);
        } else {
            to->setWindowState(to->windowState() & ~Qt::WindowMaximized);
            to->setGeometry(from->geometry());
        }
    }
    // The new page appears before the old one is hidden, so the wizard is never without a window
    // in between.
    to->show();
    to->raise();
    to->activateWindow();
    if (from)
        from->hide();
}

void TConvertWizard::Back(TWizardDlg *page)
{
    // Starts at 1 because the first page has no predecessor: Back on it does nothing. Going back
    // validates nothing.
    for (size_t i = 1; i < FPages.size(); ++i) {
        if (FPages[i].get() == page) {
            HandOver(page, FPages[i - 1].get());
            return;
        }
    }
}

void TConvertWizard::CloseOthers(TWizardDlg *page)
{
    // Closing another page can raise its OnClose, which leads back here; the flag stops that
    // nested call.
    if (FClosing)
        return;
    FClosing = true;
    for (const auto &other : FPages)
        if (other.get() != page)
            other->ClosePage();
    FClosing = false;
    // There is no loop to end when the pages were shown through ShowFirstPage.
    if (FLoop)
        FLoop->quit();
}

void TConvertWizard::ShowFirstPage()
{
    HandOver(nullptr, FPages.front().get());
}

void TConvertWizard::ShowModal(TWizardDlg *page)
{
    // Qt applies a changed modality only when a window is next shown, so all pages get it before
    // the first one appears.
    for (const auto &each : FPages)
        each->setWindowModality(Qt::ApplicationModal);
    HandOver(nullptr, page);
    QEventLoop loop;
    FLoop = &loop;
    loop.exec();
    // The loop lives on this stack frame, so the pointer is cleared before a later close could use
    // it.
    FLoop = nullptr;
}

void TConvertWizard::Execute()
{
    ShowModal(FPages.front().get());
}

void TConvertWizard::LoadSession(const QString &fileName)
{
    TLog::GetGlobalLogger()->Debug(QStringLiteral("Load session file: ") + fileName);
    FConfiguration->Load(fileName);
    ShowLoadedSession();
}

void TConvertWizard::ShowLoadedSession()
{
    // A loaded session opens at the summary, skipping the source and destination pages; they
    // remain reachable through Back.
    FSummaryPage->ShowSession(*FSession);
    ShowModal(FSummaryPage);
}

void TConvertWizard::DestNext()
{
    // The destination is checked first, and if it fails the field map is not checked at all.
    // Either failure leaves the user on this page.
    if (!FConfiguration->DestSetController()->Validate() || !FConfiguration->FieldMapController()->Validate())
        return;
    // Committed before ShowSession, so the summary is filled after the field map has been taken
    // over.
    FConfiguration->FieldMapController()->Commit();
    FSummaryPage->ShowSession(*FSession);
    HandOver(FDestPage, FSummaryPage);
}

void TConvertWizard::GoConvert()
{
    HandOver(FSummaryPage, FConvertPage);
    Run();
}

void TConvertWizard::SetStoppedMark(bool stopped)
{
    for (const auto &page : FPages)
        page->SetStoppedMark(stopped);
}

void TConvertWizard::Run()
{
    // A new run is no longer a stopped one.
    SetStoppedMark(false);
    FConvertPage->BeginRun();
    try {
        // Saving is inside the try, so an error while collecting page values is reported in the
        // same way as one during the run.
        FConfiguration->SaveAll();
        FConfiguration->Execute();
    } catch (const std::exception &error) {
        // The page leaves its running state before the message appears, so it does not look busy
        // while the user reads. Both exits make the same two closing calls.
        FConvertPage->EndRun();
        FConfiguration->ItemMapController()->AfterRun();
        TDataConvertView::ShowMessage(QString::fromUtf8(error.what()));
        return;
    }
    FConvertPage->EndRun();
    FConfiguration->ItemMapController()->AfterRun();
}

T1To1Wizard::T1To1Wizard(std::unique_ptr<TConvertTypeOptions> options) : TConvertWizard(std::move(options))
{
    Build();
}

bool T1To1Wizard::FromUrl() const
{
    // The comparison is case-sensitive: "url" would count as a local source.
    return FOptions->SourceStoreType == QLatin1String("Url");
}

void T1To1Wizard::AddSourcePages()
{
    if (FromUrl()) {
        auto urlPage = std::make_unique<TOpenUrlDlg>();
        urlPage->SetItemType(FOptions->SourceType);
        urlPage->HideBackButton();
        // The typed pointer is kept before ownership moves to FPages, as AddPage returns only the
        // base type.
        FUrlPage = urlPage.get();
        AddPage(std::move(urlPage));
        FUrlPage->OnNext = [this](TWizardDlg *) { UrlNext(); };
    }
    FSourcePage = AddPage(TConvertSessionUIFactory::NewDialog(FOptions->SourceType, QStringLiteral("Source")));
    FSourcePage->OnNext = [this](TWizardDlg *) { SourceNext(); };
    // Back is hidden on whichever page comes first: the URL page if there is one, otherwise this
    // one.
    if (!FromUrl())
        FSourcePage->HideBackButton();
}

void T1To1Wizard::FillSteps()
{
    // Mirrors AddSourcePages: five steps for a URL source, four without one.
    if (FromUrl()) {
        AddStep(QStringLiteral("Url"), QStringLiteral("Open Url"));
        AddStep(QStringLiteral("Source"), QStringLiteral("Config Source"));
    } else {
        AddStep(QStringLiteral("Source"), QStringLiteral("Open Source"));
    }
    AddStep(QStringLiteral("Target"), QStringLiteral("Set Target"));
    AddStep(QStringLiteral("Summary"), QStringLiteral("Summary"));
    AddStep(QStringLiteral("Convert"), QStringLiteral("Convert Data"));
}

void T1To1Wizard::InstallUIPackages()
{
    FPackage->SourceArea()->Install(FSourcePage);
    FPackage->DestArea()->Install(FDestPage);
    FPackage->FieldMap()->Install(FDestPage);
    FPackage->RowsSelect()->Install(FSummaryPage);
    FPackage->Misc()->Install(FSummaryPage);
    FPackage->Preview()->Install(FSummaryPage);
    FPackage->Execute()->Install(FConvertPage);
}

void T1To1Wizard::UrlNext()
{
    if (!FUrlPage->CheckDownload())
        return;
    HandOver(FUrlPage, FSourcePage);
    // The downloaded file becomes the data file of the source, as if the user had picked it
    // locally.
    FConfiguration->SourceSetController()->SetDataFile(FUrlPage->GetSaveToFileName().trimmed());
    // Kept under the same name that ShowLoadedSession reads to fill the URL page again.
    FSession->GetSourceSetOptions()->GetItemOptions()->SetParam(QStringLiteral("Url"), FUrlPage->GetUrl().trimmed());
}

void T1To1Wizard::ShowLoadedSession()
{
    if (!FromUrl()) {
        TConvertWizard::ShowLoadedSession();
        return;
    }
    // A URL session restarts at the URL page with its address and target file filled in, so the
    // user passes CheckDownload again before reaching the source page.
    TSourceOptions *source = FSession->GetSourceSetOptions()->GetItemOptions();
    FUrlPage->SetUrl(source->GetParam(QStringLiteral("Url")));
    FUrlPage->SetSaveToFileName(source->GetParam(QStringLiteral("DataFile")));
    ShowModal(FUrlPage);
}

void T1To1Wizard::SourceNext()
{
    if (FConfiguration->SourceSetController()->Validate())
        HandOver(FSourcePage, FDestPage);
}

TNTo1Wizard::TNTo1Wizard(std::unique_ptr<TConvertTypeOptions> options) : TConvertWizard(std::move(options))
{
    Build();
}

void TNTo1Wizard::AddSourcePages()
{
    // Set before anything else because FillSteps and InstallUIPackages branch on it later, and all
    // three must agree on whether the page exists. It asks about the type of the set's items, not
    // about the set.
    FHasFirstFilePage =
        TConvertSessionObjectFactory::IsFileType(TConvertTypeOptions::GetSetItemType(FOptions->SourceType));
    FSourceSetPage = AddPage(TConvertSessionUIFactory::NewDialog(FOptions->SourceType, QStringLiteral("SourceSet")));
    FSourceSetPage->OnNext = [this](TWizardDlg *) { SourceSetNext(); };
    if (!FHasFirstFilePage)
        return;
    FSourceFirstPage =
        AddPage(TConvertSessionUIFactory::NewDialog(FOptions->SourceType, QStringLiteral("SourceFirst")));
    FSourceFirstPage->OnNext = [this](TWizardDlg *) { SourceFirstNext(); };
}

void TNTo1Wizard::FillSteps()
{
    AddStep(QStringLiteral("Open Source"), QStringLiteral("Open Source Set"));
    if (FHasFirstFilePage)
        AddStep(QStringLiteral("Source Config"), QStringLiteral("Config Source"));
    AddStep(QStringLiteral("Target"), QStringLiteral("Set Target"));
    AddStep(QStringLiteral("Summary"), QStringLiteral("Summary"));
    AddStep(QStringLiteral("Convert"), QStringLiteral("Convert Data"));
}

void TNTo1Wizard::InstallUIPackages()
{
    // The source area of a set has two halves, which go on different pages: the folder choice on
    // the first, the item's own settings on the page of the first workbook.
    auto *sourceSet = TRttiUtil::Cast<TNItemSourceSetUIPackage>(FPackage->SourceArea());
    sourceSet->FolderChoice()->Install(FSourceSetPage);
    if (FHasFirstFilePage)
        sourceSet->ItemSource()->Install(FSourceFirstPage);
    FPackage->DestArea()->Install(FDestPage);
    FPackage->FieldMap()->Install(FDestPage);
    FPackage->Misc()->Install(FSummaryPage);
    FPackage->RowsSelect()->Install(FSummaryPage);
    FPackage->Preview()->Install(FSummaryPage);
    FPackage->Execute()->Install(FConvertPage);
}

void TNTo1Wizard::ShowLoadedSession()
{
    // The message comes first, since the base method does not return until the wizard is closed.
    ShowUnreadFiles();
    TConvertWizard::ShowLoadedSession();
}

void TNTo1Wizard::ShowUnreadFiles()
{
    const auto *sourceSet = dynamic_cast<TNItemSourceSetOptions *>(FSession->GetSourceSetOptions());
    const auto *itemSource = sourceSet ? dynamic_cast<TFileSourceOptions *>(sourceSet->GetItemOptions()) : nullptr;
    // A non-null itemSource implies a non-null sourceSet, so the second test may dereference it.
    // Sets whose items are not files end here without a message.
    if (!itemSource || sourceSet->GetUnreadFiles().isEmpty())
        return;
    // Lists one file per line, then a blank line and the explanation. The arg call binds to the
    // last literal alone, so a file name containing "%1" in the list is left as it is.
    TDataConvertView::ShowMessage(sourceSet->GetUnreadFiles().join(QStringLiteral("\r\n")) +
                                  QStringLiteral("\r\n\r\nThe columns are taken from \"%1\", the first workbook "
                                                 "of the folder that reads.")
                                      .arg(itemSource->SourceFile));
}

TWizardDlg *TNTo1Wizard::PageAfterSourceSet() const
{
    // The pointer stays null when AddSourcePages made no first-workbook page, and the folder page
    // then leads straight to the destination.
    return FSourceFirstPage ? FSourceFirstPage : FDestPage;
}

void TNTo1Wizard::SourceSetNext()
{
    auto *sourceSet = TRttiUtil::Cast<TNItemSourceSetController>(FConfiguration->SourceSetController());
    // The folder choice is committed before Validate, so the check sees what the user has just
    // entered.
    sourceSet->CommitFolderChoice();
    if (!sourceSet->Validate())
        return;
    // Item 0 becomes the current item before the commit, so the next page works on the first
    // workbook of the folder.
    sourceSet->GetSourceSetOptions()->SelectItem(0);
    sourceSet->Commit();
    HandOver(FSourceSetPage, PageAfterSourceSet());
}

void TNTo1Wizard::SourceFirstNext()
{
    // The same controller was already validated when leaving the folder page; it is asked again
    // because the settings of the first workbook may have changed since.
    if (FConfiguration->SourceSetController()->Validate())
        HandOver(FSourceFirstPage, FDestPage);
}
