// Choosing files: the browse buttons of "Save Session" and "Create Batch File" with their filters,
// and where the file dialogs open (the name already given, else the folder last used, else the
// documents folder, never the working directory).
#include "UiTestSupport.h"

#include "frame/base/USystemUtil.h"
#include "ui/UBatchFileCreateDlg.h"
#include "ui/UConvertSessionUIFactory.h"
#include "ui/UFileNameEdit.h"
#include "ui/USessionSaveDlg.h"
#include "ui/UUserPrompts.h"
#include "ui/UWizardPages.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Triggers the browse action of file name edits and checks which filter is asked for and what text
// the edit ends up with. In the fixture tests, hooks in TUserPrompts record the request and return
// a prepared answer instead of opening a dialog. Another test reads the offered formats straight
// from the source pages. The last one restores the real prompts and steers an actual QFileDialog
// from a timer. The folder last used is static state, so it is forgotten around these tests.
void ClickBrowse(TFileNameEdit *edit)
{
    QAction *browse = edit->findChild<QAction *>(QStringLiteral("actBrowse"));
    ASSERT_NE(browse, nullptr) << edit->objectName().toStdString();
    browse->trigger();
}

// A file dialog asked for something: which kind, with which filter.
struct TAsked {
    // Kind is "open" or "save" according to which of the two hooks was called.
    QString Kind;
    QString Filter;
    QString DefaultSuffix;
};

class FileChoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both hooks hold the fixture's this pointer, so TearDown has to replace them before the
        // fixture is destroyed.
        TUserPrompts::OpenFileName = [this](QWidget *, const TFileDialogSetup &setup) {
            Asked.push_back({QStringLiteral("open"), setup.Filter, setup.DefaultSuffix});
            return Answer;
        };
        TUserPrompts::SaveFileName = [this](QWidget *, const TFileDialogSetup &setup) {
            Asked.push_back({QStringLiteral("save"), setup.Filter, setup.DefaultSuffix});
            return Answer;
        };
    }
    void TearDown() override
    {
        TUserPrompts::RestoreDefaults();
        TUserPrompts::ForgetLastFolder();
    }

    std::vector<TAsked> Asked;
    // The path the pretended user picks; it must be set before the click, because the hook returns
    // it as it stands.
    QString Answer;
};

}  // namespace

TEST_F(FileChoiceTest, SaveSessionBrowsesForSessionFilesOfItsKind)
{
    struct Case {
        QString ext;
        QString filter;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("xlf"), QStringLiteral("1 To 1 Excel Import Session (*.xlf)")},
        {QStringLiteral("xln"), QStringLiteral("N To 1 Excel Import Session (*.xln)")},
    };
    QTemporaryDir dir;
    for (const Case &test : cases) {
        Asked.clear();
        TSessionSaveDlg dialog;
        // Must come before the click: the extension decides the filter as well as the suffix. With
        // "xlf", an answer ending in "nightly" becomes "nightly.xlf".
        dialog.SetDefaultExt(test.ext);
        Answer = dir.filePath(QStringLiteral("nightly"));
        ClickBrowse(dialog.edtSessionFile);
        // One request per click. The ASSERT also guards the index used in the next lines.
        ASSERT_EQ(Asked.size(), 1u);
        EXPECT_EQ(Asked[0].Kind, QStringLiteral("save"));
        EXPECT_EQ(Asked[0].Filter, test.filter);
        EXPECT_EQ(dialog.edtSessionFile->text(), Answer + QLatin1Char('.') + test.ext) << "the kind's extension";
    }
}

TEST_F(FileChoiceTest, CreateBatchFileBrowsesForEachOfItsFiles)
{
    struct Case {
        const char *edit;
        QString kind;
        QString filter;
        QString answer;
        QString result;
    };
    // An answer that has its extension is kept, as /jobs/a.xln; one without gets that of its edit,
    // so /jobs/run becomes /jobs/run.log or /jobs/run.sh. The paths need not exist, since the hook
    // merely returns them.
    const std::vector<Case> cases = {
        {"edtSessionFile", QStringLiteral("open"),
         QStringLiteral("1 To 1 Excel Import Session (*.xlf);;N To 1 Excel Import Session (*.xln)"),
         QStringLiteral("/jobs/a.xln"), QStringLiteral("/jobs/a.xln")},
        {"edtLogFile", QStringLiteral("save"), QStringLiteral("Log files (*.log)"), QStringLiteral("/jobs/run"),
         QStringLiteral("/jobs/run.log")},
        {"edtBatchFile", QStringLiteral("save"), QStringLiteral("Batch files (*.sh)"), QStringLiteral("/jobs/run"),
         QStringLiteral("/jobs/run.sh")},
    };
    for (const Case &test : cases) {
        Asked.clear();
        // A new dialog for each edit, so a name chosen in one case cannot influence the next.
        TLogonBatchFileCreateDlg dialog;
        auto *edit = dialog.findChild<TFileNameEdit *>(QLatin1String(test.edit));
        ASSERT_NE(edit, nullptr) << test.edit;
        Answer = test.answer;
        ClickBrowse(edit);
        ASSERT_EQ(Asked.size(), 1u) << test.edit;
        EXPECT_EQ(Asked[0].Kind, test.kind) << test.edit;
        EXPECT_EQ(Asked[0].Filter, test.filter) << test.edit;
        EXPECT_EQ(edit->text(), test.result) << test.edit;
    }
}

TEST(SourceFilters, TheWorkbookPagesOfferOnlyFormatsThisProgramReads)
{
    TOpenExcelDlg source;
    auto *dataFile = source.findChild<TFileNameEdit *>(QStringLiteral("edtDataFile"));
    ASSERT_NE(dataFile, nullptr);
    EXPECT_EQ(dataFile->Filter(), QStringLiteral("Excel files (*.xls *.xlsx *.xlsm)"));

    std::unique_ptr<TWizardDlg> folder = TConvertSessionUIFactory::NewDialog(QStringLiteral("ExcelSet"), QStringLiteral("SourceSet"));
    auto *filter = folder->findChild<QComboBox *>(QStringLiteral("cbbFilter"));
    ASSERT_NE(filter, nullptr);
    QStringList masks;
    for (int i = 0; i < filter->count(); ++i)
        masks << filter->itemText(i);
    // An exact list in order: a mask added to the page, such as *.xlsb, would fail here.
    EXPECT_EQ(masks, (QStringList{"*.xls", "*.xlsx", "*.xlsm", "*.*"}));
}

// The real file dialog: where it opens, and that a choice there becomes the next start.
TEST(FileDialogStart, OpensAtTheGivenNameElseTheLastFolderElseTheDocuments)
{
    // Without a fixture, the test itself makes sure that the real dialog is used and no folder is
    // remembered.
    TUserPrompts::RestoreDefaults();
    TUserPrompts::ForgetLastFolder();
    // The dialog can open only in a folder that exists, and a test account may have no documents
    // folder yet.
    ASSERT_TRUE(QDir().mkpath(GetDocumentsFolder()));
    // Two separate folders, so that the one last used and the one of the given name cannot be
    // mistaken for each other.
    QTemporaryDir chosenDir, givenDir;
    const QString chosen = chosenDir.filePath(QStringLiteral("book.xlsx"));
    const QString given = givenDir.filePath(QStringLiteral("old.xlsx"));
    // Both files are really created, because a dialog for opening does not accept a missing file.
    for (const QString &file : {chosen, given}) {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }

    struct Step {
        QString current;     // the edit's text before Browse
        QString startsIn;    // where the dialog must open
        QString pick;        // the file chosen there
    };
    // The steps depend on their order. The first picks a file in chosenDir, which the second and
    // fourth then expect as the folder last used; the third is cancelled, so givenDir does not
    // replace it. In the fourth the name's folder does not exist, so the remembered one is used.
    const std::vector<Step> steps = {
        {QString(), GetDocumentsFolder(), chosen},           // nothing used yet: the documents
        {QString(), chosenDir.path(), QString()},            // the folder last used (the dialog is cancelled)
        {given, givenDir.path(), QString()},                 // a name already given opens its folder
        {QStringLiteral("/no/such/folder/x.xlsx"), chosenDir.path(), QString()},
    };
    for (const Step &step : steps) {
        TFileNameEdit edit;
        edit.SetFilter(QStringLiteral("Excel files (*.xls *.xlsx *.xlsm)"));
        edit.setText(step.current);
        QString openedIn;
        // Browse blocks in the dialog's own event loop. The timer is queued beforehand and fires
        // inside that loop, when the dialog is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            openedIn = dialog->directory().absolutePath();
            if (step.pick.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(step.pick);
            // QFileDialog declares accept() protected; through QDialog it is public, and the
            // virtual call still reaches the file dialog's version.
            static_cast<QDialog *>(dialog)->accept();  // what its Open button does
        });
        edit.Browse();
        EXPECT_EQ(openedIn, QDir(step.startsIn).absolutePath()) << step.current.toStdString();
        // A cancelled dialog must leave the edit's text as it was.
        EXPECT_EQ(edit.text(), step.pick.isEmpty() ? step.current : step.pick);
    }
    TUserPrompts::ForgetLastFolder();
}
