// The one-workbook wizard whose workbook comes from the web: the Url page's checks, its download
// from the local HTTP fixture server, and the hand-over of the saved file to the Source page.
#include "WizardFixture.h"

#include "frame/UConvertSession.h"
#include "frame/USourceOptions.h"
#include "frame/USourceSetOptions.h"
#include "frame/base/USystemUtil.h"
#include "ui/UConvertSessionViewConfiguration.h"
#include "ui/UOpenUrlDlg.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// Each test builds its wizard with NewUrlWizard, works the Url page through its controls and then
// looks at three things: the page now visible, the messages in Catcher and the bytes of the local
// file.
class UrlWizardTest : public uitest::WizardTest {
protected:
    // Returns void because ASSERT_NE leaves the function with a plain return. A test may call it
    // repeatedly; each call replaces the wizard.
    void NewUrlWizard()
    {
        auto options = TConvertTypeOptions::CreateFromConvertType(QStringLiteral("ExcelToTable"));
        // Set before the wizard is built, which takes its pages from the options: this value puts
        // the Url page ahead of the Source page.
        options->SourceStoreType = QStringLiteral("Url");
        Wizard = std::make_unique<T1To1Wizard>(std::move(options));
        Wizard->ShowFirstPage();
        UrlPage = Wizard->UrlPage();
        ASSERT_NE(UrlPage, nullptr);
    }

    // A workbook of tests/data served by the fixture server.
    static QString BookUrl(int port)
    {
        return QStringLiteral("http://127.0.0.1:%1/data/spreadsheet/xlsx/ssconvert.xlsx").arg(port);
    }

    // A file that cannot be opened reads as empty, so a missing download differs from any workbook
    // that has content.
    static QByteArray Content(const QString &fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void Overwrite(const QString &fileName, const QByteArray &content)
    {
        // The file object closes at the end of the function, so the whole content is on disk when
        // the caller goes on.
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // Belongs to the wizard that NewUrlWizard built last. After Wizard is replaced in another way,
    // ask the new wizard for its page.
    TOpenUrlDlg *UrlPage = nullptr;
};

}  // namespace

TEST_F(UrlWizardTest, ADownloadedWorkbookOpensOnTheSourcePage)
{
    REQUIRE_HTTP(http);
    NewUrlWizard();
    QStringList captions;
    for (const auto &page : Wizard->Pages())
        captions << page->windowTitle();
    EXPECT_EQ(captions, (QStringList{"Url", "Source", "Target", "Summary", "Convert"}));
    EXPECT_EQ(UrlPage->StepList()->item(0)->text(), QStringLiteral("Url\nOpen Url"));
    // isVisibleTo tells whether the button would show together with its page. That also works for
    // the Source page, which is not on screen yet and for which isVisible would be false.
    EXPECT_FALSE(UrlPage->findChild<QPushButton *>(QStringLiteral("btnBack"))->isVisibleTo(UrlPage));
    EXPECT_TRUE(Wizard->SourcePage()->findChild<QPushButton *>(QStringLiteral("btnBack"))->isVisibleTo(
        Wizard->SourcePage()));

    const QString url = BookUrl(http.httpPort);
    UrlPage->edtUrl->setText(url);
    const QString saveTo = UrlPage->GetSaveToFileName();
    // The local name is the URL's base name with the ending .xls, although the URL names an .xlsx
    // file. The bytes are stored as served, whatever the ending.
    EXPECT_EQ(saveTo, GetAppDataSubFolder(QStringLiteral("Rondelo")) + QStringLiteral("ssconvert.xls"));
    // The click returns only when the download has ended, so the file and the buttons can be
    // checked right after it.
    UrlPage->btnSaveFile->click();
    EXPECT_TRUE(Catcher.Messages.isEmpty()) << Catcher.Messages.join(QLatin1Char('|')).toStdString();
    const QByteArray served = Content(testenv::testDataDir() + QStringLiteral("/spreadsheet/xlsx/ssconvert.xlsx"));
    ASSERT_EQ(Content(saveTo), served);
    EXPECT_EQ(UrlPage->pgSaveFile->value(), UrlPage->pgSaveFile->maximum());
    EXPECT_TRUE(UrlPage->btnSaveFile->isEnabled());
    EXPECT_FALSE(UrlPage->btnStopSave->isEnabled());

    // A finished download is not fetched again by Next: the local file keeps what it holds now.
    Find<QPushButton>(UrlPage, "btnNext")->click();
    TWizardDlg *source = Wizard->SourcePage();
    ASSERT_EQ(Wizard->VisiblePage(), source) << Catcher.Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Find<QLineEdit>(source, "edtDataFile")->text(), saveTo);
    EXPECT_GT(Find<QComboBox>(source, "cbbSheet")->count(), 1) << "the workbook's sheets are listed";
    EXPECT_EQ(Wizard->Session()->GetSourceSetOptions()->GetItemOptions()->GetParam(QStringLiteral("Url")), url);

    // One extra byte makes a second download visible, because fetching again would bring back
    // exactly the served bytes.
    Overwrite(saveTo, served + "x");
    Find<QPushButton>(source, "btnBack")->click();
    ASSERT_EQ(Wizard->VisiblePage(), UrlPage);
    EXPECT_EQ(UrlPage->GetUrl(), url) << "the Url page keeps its fields";
    EXPECT_EQ(UrlPage->GetSaveToFileName(), saveTo);
    Find<QPushButton>(UrlPage, "btnNext")->click();
    EXPECT_EQ(Wizard->VisiblePage(), source);
    EXPECT_EQ(Content(saveTo), served + "x") << "no second download";

    // A saved URL session opens at its Url page with the URL and the file filled in.
    Overwrite(saveTo, served);
    Wizard->Configuration()->SaveAll();
    const QString sessionFile = Dir.filePath(QStringLiteral("url.xlf"));
    Wizard->Session()->SaveToFile(sessionFile);
    auto options = TConvertTypeOptions::CreateFromConvertType(QStringLiteral("ExcelToTable"));
    // The store type is read from the file first, since the wizard built from these options needs
    // its Url page before LoadSession can fill it.
    options->LoadSourceStoreType(sessionFile);
    ASSERT_EQ(options->SourceStoreType, QStringLiteral("Url"));
    Wizard = std::make_unique<T1To1Wizard>(std::move(options));
    TWizardDlg *shownFirst = nullptr;
    QString loadedUrl;
    QString loadedFile;
    // Loading may download (and so process events) before the page shows: wait for the page.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        shownFirst = Wizard->VisiblePage();
        if (!shownFirst)
            return;
        // Stopped before the page is read and closed, so that no further timeout can run these
        // steps twice.
        poll.stop();
        loadedUrl = Wizard->UrlPage()->GetUrl();
        loadedFile = Wizard->UrlPage()->GetSaveToFileName();
        shownFirst->ClosePage();
    });
    poll.start(10);
    // The timer has to be running by now, because it fires from the events processed inside this
    // call. The values it copied are all that is checked afterwards.
    Wizard->LoadSession(sessionFile);
    EXPECT_EQ(shownFirst, Wizard->UrlPage());
    EXPECT_EQ(loadedUrl, url);
    EXPECT_EQ(loadedFile, saveTo);
}

TEST_F(UrlWizardTest, AFileFromBeforeIsFetchedAgainWhenNoDownloadFinished)
{
    REQUIRE_HTTP(http);
    NewUrlWizard();
    UrlPage->edtUrl->setText(BookUrl(http.httpPort));
    const QString saveTo = UrlPage->GetSaveToFileName();
    // The file exists, but this wizard has not downloaded it. Next must therefore fetch it, unlike
    // in the test above, where a finished download was kept.
    Overwrite(saveTo, "left over from an earlier run");
    Find<QPushButton>(UrlPage, "btnNext")->click();
    EXPECT_EQ(Wizard->VisiblePage(), Wizard->SourcePage()) << Catcher.Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Content(saveTo), Content(testenv::testDataDir() + QStringLiteral("/spreadsheet/xlsx/ssconvert.xlsx")));
}

TEST_F(UrlWizardTest, TheUrlPageRefusesWhatItCannotDownload)
{
    REQUIRE_HTTP(http);
    const QString missingFile = GetAppDataSubFolder(QStringLiteral("Rondelo")) + QStringLiteral("never.xls");
    QFile::remove(missingFile);
    struct Case {
        const char *what;
        QString url;
        QString saveTo;  // empty: the name the URL gives
        QString message;
        const char *focused;
    };
    // Each case gets past the checks before it: first the URL, then the file name, then the file
    // itself. Blanks alone count as no input. In the last case both fields are filled but no file
    // is there, and Next answers with a message instead of downloading.
    const std::vector<Case> cases = {
        {"no URL", QStringLiteral("  "), QStringLiteral("/tmp/x.xls"), QStringLiteral("Please enter URL."), "edtUrl"},
        {"no file name", BookUrl(http.httpPort), QStringLiteral(" "),
         QStringLiteral("Please enter \"Save To\" filename."), "edtSaveToFileName"},
        {"nothing saved yet", QStringLiteral("http://127.0.0.1:%1/fixed/10").arg(http.httpPort), missingFile,
         QStringLiteral("File %1 not exists.").arg(missingFile), "btnSaveFile"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        // The old wizard goes before the messages are cleared, so nothing it reports while closing
        // can count for this case.
        Wizard.reset();
        Catcher.Messages.clear();
        NewUrlWizard();
        UrlPage->edtUrl->setText(test.url);
        // Comes after the URL, because entering a URL fills in a file name by itself.
        UrlPage->SetSaveToFileName(test.saveTo);
        Find<QPushButton>(UrlPage, "btnNext")->click();
        EXPECT_EQ(Catcher.Messages, QStringList{test.message});
        EXPECT_EQ(Wizard->VisiblePage(), UrlPage);
        EXPECT_EQ(UrlPage->focusWidget() ? UrlPage->focusWidget()->objectName() : QString(),
                  QString::fromLatin1(test.focused));
    }

    // A failed download reaches the user and leaves the page ready for another try.
    Catcher.Messages.clear();
    UrlPage->edtUrl->setText(QStringLiteral("http://127.0.0.1:%1/status/404").arg(http.httpPort));
    UrlPage->btnSaveFile->click();
    EXPECT_EQ(Catcher.Messages.size(), 1);
    EXPECT_TRUE(UrlPage->btnSaveFile->isEnabled());
    EXPECT_FALSE(UrlPage->btnStopSave->isEnabled());
    EXPECT_EQ(Wizard->VisiblePage(), UrlPage);
}

TEST_F(UrlWizardTest, StopEndsTheDownloadWithoutAFile)
{
    REQUIRE_HTTP(http);
    NewUrlWizard();
    // 400 blocks of 1 KiB, one every 50 ms: far longer than the test waits.
    UrlPage->edtUrl->setText(QStringLiteral("http://127.0.0.1:%1/slow/400").arg(http.httpPort));
    const QString saveTo = UrlPage->GetSaveToFileName();
    // Without this, a copy left by an earlier run would make the check for a missing file fail.
    QFile::remove(saveTo);
    bool stopWasEnabled = false;
    // The click on the save button below blocks until the transfer ends, so Stop has to be pressed
    // from a timer that fires while the download processes events.
    QTimer::singleShot(200, [&] {
        stopWasEnabled = UrlPage->btnStopSave->isEnabled() && !UrlPage->btnSaveFile->isEnabled();
        UrlPage->btnStopSave->click();
    });
    QElapsedTimer elapsed;
    elapsed.start();
    UrlPage->btnSaveFile->click();
    // The whole transfer would take 400 times 50 ms, that is 20 seconds, so a return within 5
    // shows that Stop cut it short.
    EXPECT_LT(elapsed.elapsed(), 5000) << "Stop ends the transfer at once";
    EXPECT_TRUE(stopWasEnabled) << "only Stop is offered while the download runs";
    EXPECT_FALSE(QFileInfo::exists(saveTo)) << "nothing is saved from a stopped download";
    EXPECT_TRUE(UrlPage->btnSaveFile->isEnabled());
    EXPECT_FALSE(UrlPage->btnStopSave->isEnabled());
    EXPECT_TRUE(Catcher.Messages.isEmpty()) << "a stop is no error";
    Find<QPushButton>(UrlPage, "btnNext")->click();
    EXPECT_EQ(Catcher.Messages, QStringList{QStringLiteral("File %1 not exists.").arg(saveTo)});
    EXPECT_EQ(Wizard->VisiblePage(), UrlPage);
}

// The query is dropped first and then the last extension: report.xlsx?x=1 gives report and
// archive.tar.gz gives archive.tar. A dot in the query does not matter, and a URL without a last
// segment gives the name "a".
TEST(UrlPage, TheLocalFileIsNamedAfterTheUrlsLastSegment)
{
    struct Case {
        QString url;
        QString name;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("http://127.0.0.1/a/report.xlsx?x=1"), QStringLiteral("report")},
        {QStringLiteral("http://127.0.0.1/"), QStringLiteral("a")},
        {QStringLiteral("http://127.0.0.1/?q=1"), QStringLiteral("a")},
        {QStringLiteral("http://127.0.0.1/get?file=x.xls"), QStringLiteral("get")},
        {QStringLiteral("http://127.0.0.1/archive.tar.gz"), QStringLiteral("archive.tar")},
    };
    for (const Case &test : cases)
        EXPECT_EQ(TOpenUrlDlg::UrlFileBaseName(test.url), test.name) << test.url.toStdString();
}
