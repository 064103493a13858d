// The folder wizard end to end: the folder page counts the workbooks of a folder, the next page
// shows the first of them, and the run stores the rows of every workbook in one MariaDB table.
#include "WizardFixture.h"

#include "frame/UConvertSession.h"
#include "frame/USessionManager.h"
#include "mysql/UConvertSessionCmdHandler.h"
#include "ui/UFolderChoiceView.h"
#include "ui/UConvertSessionViewConfiguration.h"
#include "ui/UConvertSessionSaveLoadAgent.h"
#include "ui/UWindowClassInit.h"
#include "ui/UWizardEntryPoints.h"
#include "ui/UWizardPages.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

namespace {

// Drives the folder wizard over real workbooks and checks its pages, its messages and the rows
// that arrive in MariaDB. Python scripts write the workbooks, the folder page gets its folder and
// mask, and Next leads from page to page until Next on the Summary page runs the import. Errors
// shown to the user are collected in Catcher.Messages. Reopening a session with LoadSession blocks
// until the wizard is closed, so the steps to take meanwhile are queued on a zero timer before the
// call.
void Click(QWidget *page, const char *button)
{
    auto *control = page->findChild<QPushButton *>(QString::fromLatin1(button));
    ASSERT_NE(control, nullptr) << button;
    // click() on a disabled button does nothing, and the test would then fail later at a place
    // that does not show why.
    ASSERT_TRUE(control->isEnabled()) << button;
    control->click();
}

// Rows "id, label" under a header in a sheet named `sheet`; ids start at `first`.
QString OpenpyxlRows(const QString &sheet, int first, int count)
{
    // Python's range leaves out its end, hence first + count: first 1 and count 3 give range(1,
    // 4), so ids 1, 2 and 3. QString::arg replaces numbered markers and leaves Python's %d alone.
    return QStringLiteral("ws = wb.active\nws.title = '%1'\nws.append(['id', 'label'])\n"
                          "for i in range(%2, %3):\n    ws.append([i, 'row %d' % i])\n")
        .arg(sheet)
        .arg(first)
        .arg(first + count);
}

class FolderWizardTest : public uitest::WizardTest {
protected:
    void TearDown() override
    {
        // The wizard goes first, while what the base class set up for it is still there.
        FolderWizard.reset();
        WizardTest::TearDown();
    }

    // Creates the folder below the test's temporary directory and returns its full path, while
    // WriteWorkbook is given paths relative to that directory.
    QString MakeFolder(const QString &name)
    {
        QDir(Dir.path()).mkpath(name);
        return Dir.filePath(name);
    }

    // An .xls written by xlwt, rows as OpenpyxlRows.
    void WriteXls(const QString &path, const QString &sheet, int first, int count)
    {
        // xlwt counts rows from 0. The header takes row 0, so the item with index n goes to row n
        // + 1: for ids from 100, id 100 lands in row 1 and id 101 in row 2.
        const QString script =
            QStringLiteral("import xlwt\nwb = xlwt.Workbook()\nws = wb.add_sheet('%1')\nws.write(0, 0, 'id')\n"
                           "ws.write(0, 1, 'label')\nfor n, i in enumerate(range(%2, %3)):\n"
                           "    ws.write(n + 1, 0, i)\n    ws.write(n + 1, 1, 'row %d' % i)\nwb.save(%4)\n")
                .arg(sheet)
                .arg(first)
                .arg(first + count)
                .arg(PythonText(path));
        QProcess python;
        python.start(testenv::systemPython(), {QStringLiteral("-c"), script});
        python.waitForFinished(30000);
        // On failure Python's own error text is printed, for instance when xlwt is not installed.
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    }

    // ShowFirstPage returns with the folder page visible, so the test can go on driving it
    // directly, unlike LoadSession, which waits for the wizard to close.
    void NewFolderWizard()
    {
        auto options = TConvertTypeOptions::CreateFromConvertType(QStringLiteral("ExcelSetToTable"));
        FolderWizard = std::make_unique<TNTo1Wizard>(std::move(options));
        FolderWizard->ShowFirstPage();
    }

    void ChooseFolder(const QString &folder, const QString &mask)
    {
        QWidget *page = FolderWizard->SourceSetPage();
        Find<QLineEdit>(page, "edtDataFolder")->setText(folder);
        uitest::Choose(Find<QComboBox>(page, "cbbFilter"), mask);
    }

    // Next on every page from the folder page to the Convert page, which runs the import.
    void RunThroughPages()
    {
        // The order is that of the steps. The Open Source page comes first and the Convert page is
        // left out, because arriving there is the result.
        const std::initializer_list<TWizardDlg *> pages = {FolderWizard->SourceSetPage(),
                                                            FolderWizard->SourceFirstPage(), FolderWizard->DestPage(),
                                                            FolderWizard->SummaryPage()};
        for (TWizardDlg *page : pages) {
            // A page that refuses stays visible, so the next round stops here and prints the
            // message that page gave.
            ASSERT_EQ(FolderWizard->VisiblePage(), page) << Catcher.Messages.join(QLatin1Char('|')).toStdString();
            Click(page, "btnNext");
        }
        ASSERT_EQ(FolderWizard->VisiblePage(), FolderWizard->ConvertPage());
    }

    // The Summary page's preview titles after the row-number column.
    QStringList PreviewHeaders()
    {
        auto *grid = Find<QTableWidget>(FolderWizard->SummaryPage(), "grdPreview");
        QStringList titles;
        // Column 0 holds the row numbers, so the titles start at 1. A column without a header item
        // gives an empty title, which keeps the count right.
        for (int c = 1; grid && c < grid->columnCount(); ++c) {
            const QTableWidgetItem *item = grid->horizontalHeaderItem(c);
            titles << (item ? item->text() : QString());
        }
        return titles;
    }

    std::unique_ptr<TNTo1Wizard> FolderWizard;
};

}  // namespace

TEST_F(FolderWizardTest, EveryWorkbookOfTheFolderGoesIntoOneTable)
{
    // The unique name serves both as table and as sheet name; the Target page later comes up with
    // this table although the test never chooses it.
    const QString table =
        CreateTable(uitest::UniqueName(QStringLiteral("wzf")), QStringLiteral("(id int, label varchar(40))"));
    const QString folder = MakeFolder(QStringLiteral("books"));
    WriteWorkbook(QStringLiteral("books/a.xlsx"), OpenpyxlRows(table, 1, 3));
    // The id ranges lie apart, 1 to 3, 100 to 101 and 200 to 203, so a missing or doubled row
    // shows which workbook it belongs to.
    WriteXls(folder + QStringLiteral("/b.xls"), table, 100, 2);
    WriteWorkbook(QStringLiteral("books/c.xlsx"), OpenpyxlRows(table, 200, 4));

    NewFolderWizard();
    QStringList captions;
    for (const auto &page : FolderWizard->Pages())
        captions << page->windowTitle();
    EXPECT_EQ(captions, (QStringList{"Open Source", "Source Config", "Target", "Summary", "Convert"}));
    EXPECT_EQ(FolderWizard->Pages().front()->StepList()->count(), 5);
    QWidget *folderPage = FolderWizard->SourceSetPage();
    ASSERT_EQ(FolderWizard->VisiblePage(), folderPage);
    // The first page has nowhere to go back to, so the button does not exist at all.
    EXPECT_EQ(folderPage->findChild<QPushButton *>(QStringLiteral("btnBack")), nullptr);
    EXPECT_EQ(Find<QComboBox>(folderPage, "cbbFilter")->currentText(), QStringLiteral("*.xls"))
        << "the first of the factory's masks";

    // The mask must take both formats; the preset *.xls would not match a.xlsx and c.xlsx.
    ChooseFolder(folder, QStringLiteral("*.*"));
    EXPECT_TRUE(Find<QLabel>(folderPage, "hintPreview")->isVisibleTo(folderPage)) << "a change asks for a preview";
    // The preview takes away the hint and fills the two labels: three files match, and a.xlsx is
    // the first by name.
    Click(folderPage, "btnPreview");
    EXPECT_FALSE(Find<QLabel>(folderPage, "hintPreview")->isVisibleTo(folderPage));
    EXPECT_EQ(Find<QLabel>(folderPage, "lblFileCount")->text(), QStringLiteral("Files : 3"));
    EXPECT_EQ(Find<QLabel>(folderPage, "lblFirstFile")->text(),
              QStringLiteral("First File : ") + folder + QStringLiteral("/a.xlsx"));

    Click(folderPage, "btnNext");
    TWizardDlg *firstPage = FolderWizard->SourceFirstPage();
    ASSERT_EQ(FolderWizard->VisiblePage(), firstPage) << Catcher.Messages.join(QLatin1Char('|')).toStdString();
    auto *dataFile = Find<QLineEdit>(firstPage, "edtDataFile");
    EXPECT_FALSE(dataFile->isEnabled()) << "the file comes from the folder";
    EXPECT_EQ(dataFile->text(), folder + QStringLiteral("/a.xlsx"));
    EXPECT_EQ(Find<QComboBox>(firstPage, "cbbSheet")->currentText(), table);
    // The header line is not counted: 3 data rows under id and label.
    EXPECT_EQ(Find<QLabel>(firstPage, "lblRows")->text(), QStringLiteral("3 Rows"));

    Click(firstPage, "btnNext");
    ASSERT_EQ(FolderWizard->VisiblePage(), FolderWizard->DestPage())
        << Catcher.Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Find<QComboBox>(FolderWizard->DestPage(), "cbbDestTable")->currentText(), table);
    Click(FolderWizard->DestPage(), "btnNext");
    ASSERT_EQ(FolderWizard->VisiblePage(), FolderWizard->SummaryPage())
        << Catcher.Messages.join(QLatin1Char('|')).toStdString();

    // Next on the Summary page runs the import and returns when it is done, so the rows can be
    // read straight afterwards.
    Click(FolderWizard->SummaryPage(), "btnNext");
    TWizardDlg *convert = FolderWizard->ConvertPage();
    EXPECT_EQ(FolderWizard->VisiblePage(), convert);
    EXPECT_TRUE(Catcher.Messages.isEmpty()) << Catcher.Messages.join(QLatin1Char('|')).toStdString();
    // Nine rows, 3 + 2 + 4. The id column is an int, so 3 sorts before 100.
    EXPECT_EQ(Rows(QStringLiteral("select id, label from `%1` order by id").arg(table)),
              (QStringList{"1|row 1", "2|row 2", "3|row 3", "100|row 100", "101|row 101", "200|row 200",
                           "201|row 201", "202|row 202", "203|row 203"}));
    auto *batch = Find<QProgressBar>(convert, "pbBatch");
    EXPECT_EQ(batch->value(), batch->maximum()) << "every file counted on the items' bar";
    // This bar counts workbooks, not rows: its end is 3 although nine rows were stored.
    EXPECT_EQ(batch->maximum(), 3);
    EXPECT_TRUE(Find<QPushButton>(convert, "btnClose")->isEnabled());

    // Back from the first-file page leads to the folder page with its values kept.
    FolderWizard->Back(firstPage);
    EXPECT_EQ(FolderWizard->VisiblePage(), folderPage);
    EXPECT_EQ(Find<QLineEdit>(folderPage, "edtDataFolder")->text(), folder);

    // The saved session opens at its Summary page with every page filled.
    const QString sessionFile = Dir.filePath(QStringLiteral("folder.xln"));
    // The folder, the mask and the table must all come back from this file, as the wizard that
    // held them is replaced next.
    FolderWizard->Session()->SaveToFile(sessionFile);
    FolderWizard =
        std::make_unique<TNTo1Wizard>(TConvertTypeOptions::CreateFromConvertType(QStringLiteral("ExcelSetToTable")));
    TWizardDlg *shownFirst = nullptr;
    QString summaryText;
    // Runs inside LoadSession once its pages are up. What the page shows is copied to locals, and
    // ClosePage then ends the wait; without it LoadSession would not return.
    QTimer::singleShot(0, [&] {
        shownFirst = FolderWizard->VisiblePage();
        summaryText = Find<QPlainTextEdit>(FolderWizard->SummaryPage(), "memSummary")->toPlainText();
        FolderWizard->SummaryPage()->ClosePage();
    });
    FolderWizard->LoadSession(sessionFile);
    EXPECT_EQ(shownFirst, FolderWizard->SummaryPage());
    EXPECT_TRUE(summaryText.startsWith(QStringLiteral("From : "))) << summaryText.toStdString();
    QWidget *loadedFolderPage = FolderWizard->SourceSetPage();
    EXPECT_EQ(Find<QLineEdit>(loadedFolderPage, "edtDataFolder")->text(), folder);
    EXPECT_EQ(Find<QComboBox>(loadedFolderPage, "cbbFilter")->currentText(), QStringLiteral("*.*"));
    // The count is there without a click on Preview: loading the session looked into the folder
    // again.
    EXPECT_EQ(Find<QLabel>(loadedFolderPage, "lblFileCount")->text(), QStringLiteral("Files : 3"));
    EXPECT_EQ(Find<QLineEdit>(FolderWizard->SourceFirstPage(), "edtDataFile")->text(),
              folder + QStringLiteral("/a.xlsx"));
    EXPECT_EQ(Find<QComboBox>(FolderWizard->DestPage(), "cbbDestTable")->currentText(), table);
}

TEST_F(FolderWizardTest, TheFolderPageRefusesWhatCannotBeImported)
{
    // The folder is not empty, it just holds nothing that matches, so the message has to come from
    // the mask and not from an empty listing.
    const QString empty = MakeFolder(QStringLiteral("nothing"));
    QFile text(empty + QStringLiteral("/readme.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a workbook");
    text.close();
    const QString books = MakeFolder(QStringLiteral("books"));
    WriteWorkbook(QStringLiteral("books/a.xlsx"), OpenpyxlRows(QStringLiteral("S"), 1, 2));
    // Just a path; the folder is never created.
    const QString missing = Dir.filePath(QStringLiteral("gone"));

    // The focused member is the object name of the edit the user is sent back to, and message is
    // the exact text expected.
    struct Case {
        const char *what;
        QString folder;
        QString mask;
        bool moveFiles;
        QString moveTo;
        QString message;
        const char *focused;
    };
    // The cases with a move use a folder and mask that do match, so that the earlier checks pass
    // and the one on the Move To Folder is reached.
    const std::vector<Case> cases = {
        {"no folder", QString(), QStringLiteral("*.xls"), false, QString(),
         QStringLiteral("Please select data folder."), "edtDataFolder"},
        {"no workbook matches", empty, QStringLiteral("*.xls"), false, QString(),
         QStringLiteral("No *.xls file in this folder."), "edtDataFolder"},
        {"move without a folder", books, QStringLiteral("*.xlsx"), true, QString(),
         QStringLiteral("Please select Move To Folder."), "edtMoveToFolder"},
        {"move to a missing folder", books, QStringLiteral("*.xlsx"), true, missing,
         QStringLiteral("The Move To Folder \"%1\" not exists.").arg(missing), "edtMoveToFolder"},
        {"move into the data folder", books, QStringLiteral("*.xlsx"), true, books,
         QStringLiteral("The Move To Folder can not same to Data Folder."), "edtMoveToFolder"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        FolderWizard.reset();
        // Cleared between dropping the old wizard and making the new one, so the list holds this
        // case's messages alone.
        Catcher.Messages.clear();
        NewFolderWizard();
        QWidget *page = FolderWizard->SourceSetPage();
        ChooseFolder(test.folder, test.mask);
        Find<QCheckBox>(page, "chkMoveFiles")->setChecked(test.moveFiles);
        // The edit for the target folder is usable just when the box is ticked; setText below
        // works on a disabled edit too.
        EXPECT_EQ(Find<QLineEdit>(page, "edtMoveToFolder")->isEnabled(), test.moveFiles);
        Find<QLineEdit>(page, "edtMoveToFolder")->setText(test.moveTo);
        Click(page, "btnNext");
        // One message and no more: the page stops at the first thing it refuses.
        EXPECT_EQ(Catcher.Messages, QStringList{test.message});
        EXPECT_EQ(FolderWizard->VisiblePage(), page) << "the page stays";
        // focusWidget() of the page names the child last given the focus in it, which does not
        // depend on the window being active.
        EXPECT_EQ(page->focusWidget() ? page->focusWidget()->objectName() : QString(),
                  QString::fromLatin1(test.focused));
    }
}

TEST_F(FolderWizardTest, ImportedWorkbooksMoveToTheChosenFolder)
{
    const QString table =
        CreateTable(uitest::UniqueName(QStringLiteral("wzm")), QStringLiteral("(id int, label varchar(40))"));
    const QString folder = MakeFolder(QStringLiteral("inbox"));
    const QString done = MakeFolder(QStringLiteral("done"));
    // Both workbooks match the mask, with ids 1 to 2 and 10 to 11, so four rows must arrive.
    WriteWorkbook(QStringLiteral("inbox/a.xlsx"), OpenpyxlRows(table, 1, 2));
    WriteWorkbook(QStringLiteral("inbox/b.xlsx"), OpenpyxlRows(table, 10, 2));
    NewFolderWizard();
    QWidget *folderPage = FolderWizard->SourceSetPage();
    ChooseFolder(folder, QStringLiteral("*.xlsx"));
    Find<QCheckBox>(folderPage, "chkMoveFiles")->setChecked(true);
    Find<QLineEdit>(folderPage, "edtMoveToFolder")->setText(done);
    RunThroughPages();
    EXPECT_TRUE(Catcher.Messages.isEmpty()) << Catcher.Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from `%1`").arg(table)), QStringList{"4"});
    // Checked on both sides: the source folder has to be empty and the target must hold both files
    // under their own names, so a mere copy would fail.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(done).entryList(QDir::Files, QDir::Name), (QStringList{"a.xlsx", "b.xlsx"}));
}

TEST_F(FolderWizardTest, ADamagedWorkbookDoesNotStopTheOthers)
{
    const QString table =
        CreateTable(uitest::UniqueName(QStringLiteral("wzd")), QStringLiteral("(id int, label varchar(40))"));
    const QString folder = MakeFolder(QStringLiteral("mixed"));
    WriteWorkbook(QStringLiteral("mixed/a.xlsx"), OpenpyxlRows(table, 1, 2));
    QFile damaged(folder + QStringLiteral("/b.xlsx"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The text begins with the signature of a zip entry, as a real .xlsx does, but no archive
    // follows, so the failure comes when the content is read.
    damaged.write("PK\x03\x04 this is no zip archive");
    damaged.close();
    // The damaged file lies between two good ones, so ids 30 to 32 in the table prove that the run
    // went on after it.
    WriteWorkbook(QStringLiteral("mixed/c.xlsx"), OpenpyxlRows(table, 30, 3));
    NewFolderWizard();
    ChooseFolder(folder, QStringLiteral("*.xlsx"));
    RunThroughPages();
    EXPECT_EQ(Rows(QStringLiteral("select id from `%1` order by id").arg(table)),
              (QStringList{"1", "2", "30", "31", "32"}));
    const QString output = Find<QPlainTextEdit>(FolderWizard->ConvertPage(), "memOutput")->toPlainText();
    EXPECT_TRUE(output.contains(QStringLiteral("b.xlsx"))) << output.toStdString();
    // The page tells the user that this run, which moves nothing, leaves every workbook for the
    // next run, and counts the one that did not read as failed.
    const QStringList lines = output.split(u'\n');
    // The damaged workbook is counted here as well, as it stays in the folder like the two others.
    EXPECT_TRUE(lines.contains(QStringLiteral("This session moves no workbook: all 3 workbooks stay in the folder.")))
        << output.toStdString();
    // The 5 rows are those that were stored: 2 from a.xlsx and 3 from c.xlsx.
    EXPECT_TRUE(lines.contains(QStringLiteral("Running it again with Append stores their 5 rows again."))) << output.toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("Kept in the folder")).isEmpty()) << output.toStdString();
    // A workbook that could not be read at all counts as failed; the partly failed ones have a
    // line of their own, which must stay at 0.
    EXPECT_TRUE(lines.contains(QStringLiteral("Failed 1 files"))) << output.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Failed (partly) 0 files"))) << output.toStdString();
    // The run has ended: the items' bar is full, though one item failed.
    const QProgressBar *batch = Find<QProgressBar>(FolderWizard->ConvertPage(), "pbBatch");
    EXPECT_EQ(batch->maximum(), 3);
    // Full means that the run is over, not that each item succeeded.
    EXPECT_EQ(batch->value(), 3);
    EXPECT_TRUE(Find<QPushButton>(FolderWizard->ConvertPage(), "btnClose")->isEnabled());
}

TEST_F(FolderWizardTest, ASessionWhoseFirstWorkbookIsDamagedOpensAndRunsTheOthers)
{
    const QString table =
        CreateTable(uitest::UniqueName(QStringLiteral("wzx")), QStringLiteral("(id int, label varchar(40))"));
    const QString folder = MakeFolder(QStringLiteral("books"));
    WriteWorkbook(QStringLiteral("books/a.xlsx"), OpenpyxlRows(table, 1, 2));
    WriteWorkbook(QStringLiteral("books/b.xlsx"), OpenpyxlRows(table, 10, 2));
    WriteWorkbook(QStringLiteral("books/c.xlsx"), OpenpyxlRows(table, 20, 3));
    NewFolderWizard();
    ChooseFolder(folder, QStringLiteral("*.xlsx"));
    // The first run goes through with three good workbooks, so the session saved below is one that
    // worked.
    RunThroughPages();
    const QString sessionFile = Dir.filePath(QStringLiteral("books.xln"));
    FolderWizard->Session()->SaveToFile(sessionFile);
    // Read while a.xlsx can still be opened, to be compared with the preview after it is damaged.
    const QStringList savedHeaders = PreviewHeaders();
    ASSERT_EQ(savedHeaders, (QStringList{"id", "label"}));

    // The first workbook is damaged after the session was saved.
    QFile damaged(folder + QStringLiteral("/a.xlsx"));
    // Truncate drops the old content, so nothing of the former workbook is left to read.
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("PK\x03\x04 this is no zip archive");
    damaged.close();
    // Empties the table, so the rows checked at the end can come only from the later command line
    // run.
    Admin->ExecSQL(QStringLiteral("delete from `%1`").arg(table));
    Catcher.Messages.clear();

    FolderWizard =
        std::make_unique<TNTo1Wizard>(TConvertTypeOptions::CreateFromConvertType(QStringLiteral("ExcelSetToTable")));
    TWizardDlg *shownFirst = nullptr;
    QStringList headers;
    // The preview titles have to be collected here, while the reopened wizard still shows its
    // Summary page.
    QTimer::singleShot(0, [&] {
        shownFirst = FolderWizard->VisiblePage();
        headers = PreviewHeaders();
        FolderWizard->SummaryPage()->ClosePage();
    });
    FolderWizard->LoadSession(sessionFile);
    EXPECT_EQ(shownFirst, FolderWizard->SummaryPage()) << "the session opens";
    // A single message tells the whole story: which file is damaged, why it could not be read and
    // which one takes its place.
    ASSERT_EQ(Catcher.Messages.size(), 1) << Catcher.Messages.join(u'|').toStdString();
    const QString message = Catcher.Messages[0];
    EXPECT_TRUE(message.contains(folder + QStringLiteral("/a.xlsx")) && message.contains(QStringLiteral("not a valid ZIP file")))
        << "the damaged file and the reader's reason: " << message.toStdString();
    EXPECT_TRUE(message.contains(folder + QStringLiteral("/b.xlsx"))) << "the template: " << message.toStdString();
    // With a.xlsx unreadable, the next workbook in order serves as the one the columns are shown
    // from.
    EXPECT_EQ(Find<QLineEdit>(FolderWizard->SourceFirstPage(), "edtDataFile")->text(),
              folder + QStringLiteral("/b.xlsx"));
    EXPECT_EQ(headers, savedHeaders) << "every preview header as saved";

    // The command line runs the session as saved: the damaged workbook is named, the others go in.
    const QString log = Dir.filePath(QStringLiteral("run.log"));
    // The wizard was closed without running, so the table is still empty here. The handler loads
    // the session file itself, meets a.xlsx again and has to log it.
    TConvertSessionCmdHandler(SessionFactory.get()).RunSession(sessionFile, log);
    // Two rows from b.xlsx and three from c.xlsx; ids 1 and 2 of the damaged workbook must be
    // missing.
    EXPECT_EQ(Rows(QStringLiteral("select id from `%1` order by id").arg(table)),
              (QStringList{"10", "11", "20", "21", "22"}));
    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QString logText = QString::fromUtf8(logFile.readAll());
    EXPECT_TRUE(logText.contains(QStringLiteral("Can not read file \"%1/a.xlsx\"").arg(folder))) << logText.toStdString();
    EXPECT_FALSE(logText.contains(QStringLiteral("ConfigOne"))) << logText.toStdString();
}

// A folder session reopened, run and closed: a run changes no setting of the session, so Close
// asks nothing, though each workbook's columns were found in their own order; a setting changed
// before the run is still asked about.
TEST_F(FolderWizardTest, AReopenedFolderSessionRunAndClosedAsksOnlyAfterAChange)
{
    const QString table =
        CreateTable(uitest::UniqueName(QStringLiteral("wzr")), QStringLiteral("(id int, label varchar(40))"));
    const QString folder = MakeFolder(QStringLiteral("books"));
    WriteWorkbook(QStringLiteral("books/a.xlsx"), OpenpyxlRows(table, 1, 2));
    // The second workbook has the same columns in another order, as workbooks of a folder may.
    WriteWorkbook(QStringLiteral("books/b.xlsx"),
                  QStringLiteral("ws = wb.active\nws.title = '%1'\nws.append(['label', 'id'])\n"
                                 "for i in range(10, 13):\n    ws.append(['row %d' % i, i])\n")
                      .arg(table));
    NewFolderWizard();
    ChooseFolder(folder, QStringLiteral("*.xlsx"));
    RunThroughPages();
    const QString sessionFile = Dir.filePath(QStringLiteral("books.xln"));
    FolderWizard->Session()->SaveToFile(sessionFile);
    // The first wizard is closed before the session manager's dialogs are replaced, so it cannot
    // add to the questions counted below.
    FolderWizard.reset();

    QStringList questions;
    TSessionDialogs dialogs;
    // Records the question and answers no, so a changed setting is not saved and both cases start
    // from the same session file.
    dialogs.ConfirmYesNo = [&](const QString &text) {
        questions << text;
        return false;
    };
    TSessionManager::SetDialogs(dialogs);
    // Lives outside the loop because each wizard gets a pointer to it and is destroyed before the
    // manager is.
    TSessionManager manager;
    // The changes are stored as functions and look up FolderWizard when called, so each acts on
    // the wizard of its own round although the table is built before there is one.
    const struct {
        const char *what;
        std::function<void()> change;  // on the Summary page, before Next
        int questions;
    } cases[] = {
        {"nothing changed", [] {}, 0},
        {"the errors to allow changed",
         [&] { Find<QSpinBox>(FolderWizard->SummaryPage(), "edtErrorsToAllow")->setValue(7); }, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        questions.clear();
        // Emptied each round, so the count of 5 below, 2 + 3 rows, belongs to this run.
        Admin->ExecSQL(QStringLiteral("delete from `%1`").arg(table));
        FolderWizard = std::make_unique<TNTo1Wizard>(
            TConvertTypeOptions::CreateFromConvertType(QStringLiteral("ExcelSetToTable")));
        // Set before the session is loaded, so that closing asks through this manager and its
        // replaced dialogs.
        FolderWizard->Configuration()->SaveLoadAgent().SetSessionManager(&manager);
        QString ranOn;
        // The steps follow the user's order: change, run, close. The title is read between the run
        // and Close, since no page is visible after it, and Close is what lets LoadSession return.
        QTimer::singleShot(0, [&] {
            c.change();
            Click(FolderWizard->SummaryPage(), "btnNext");
            ranOn = FolderWizard->VisiblePage() ? FolderWizard->VisiblePage()->windowTitle() : QStringLiteral("none");
            Click(FolderWizard->ConvertPage(), "btnClose");
        });
        FolderWizard->LoadSession(sessionFile);
        EXPECT_EQ(ranOn, QStringLiteral("Convert"));
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from `%1`").arg(table)), QStringList{"5"}) << "both workbooks ran";
        // The run itself must not count as a change: 0 questions without an edit, 1 after the
        // allowed errors were set to 7.
        EXPECT_EQ(questions.size(), c.questions) << questions.join(u'|').toStdString();
        // Guarded against an empty list, as the check above is an EXPECT and does not stop the
        // test.
        if (c.questions > 0 && !questions.isEmpty())
            EXPECT_TRUE(questions[0].startsWith(QStringLiteral("Save changed session now?"))) << questions[0].toStdString();
        EXPECT_EQ(FolderWizard->VisiblePage(), nullptr) << "closed";
        FolderWizard.reset();
    }
    // The installed dialogs are static and refer to the local list of questions, so they must be
    // replaced before the test ends.
    TSessionManager::SetDialogs(TSessionDialogs());
}

TEST(FolderPage, FileMasksSplitAtSemicolonsOutsideQuotes)
{
    struct Case {
        QString masks;
        QStringList items;
    };
    // A semicolon inside quotes does not split and the quotes are dropped: "a;b";*.c gives a;b and
    // *.c. An empty text gives no item at all, not one empty item.
    const std::vector<Case> cases = {
        {QStringLiteral("*.xls;*.xlsx;*.xlsb;*.xlsm;*.*"),
         {QStringLiteral("*.xls"), QStringLiteral("*.xlsx"), QStringLiteral("*.xlsb"), QStringLiteral("*.xlsm"),
          QStringLiteral("*.*")}},
        {QStringLiteral("\"a;b\";*.c"), {QStringLiteral("a;b"), QStringLiteral("*.c")}},
        {QString(), {}},
    };
    for (const Case &test : cases)
        EXPECT_EQ(TOpenFolderDlg::SplitMasks(test.masks), test.items) << test.masks.toStdString();
}

TEST(ImportWizardInstall, TheWindowedRunGivesTheMainWindowEveryImportWizard)
{
    // A reference to the table the program itself uses, so the changes below take effect outside
    // this test until they are undone.
    TWizardEntryPoints &entries = TWizardEntryPoints::Installed();
    const TWizardEntryPoints before = entries;
    // Cleared first, so that entries found afterwards must have been set by RegisterWindowClasses
    // and not by something that ran earlier.
    entries = TWizardEntryPoints();
    RegisterWindowClasses();
    EXPECT_TRUE(entries.Run1To1 && entries.RunNTo1 && entries.OpenSession1To1 && entries.OpenSessionNTo1);
    // Puts the former entries back, whatever they were, for the tests that follow in the same
    // process.
    entries = before;
}
