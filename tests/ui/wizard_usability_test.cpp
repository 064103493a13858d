// The one-workbook wizard as a user handles it with keys and clicks: a path typed into the Source
// page, "View" after a run, Escape and the close box of the Convert page during a run and idle.
#include "WizardFixture.h"

#include "frame/USessionManager.h"
#include "ui/UConvertSessionSaveLoadAgent.h"
#include "ui/UConvertSessionViewConfiguration.h"
#include "ui/UFileNameEdit.h"
#include "ui/USqlForm.h"
#include "ui/UUserPrompts.h"
#include "ui/UWizardPages.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QListWidget>
#include <QScrollBar>
#include <QTableWidget>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>

using uitest::WizardTest;

namespace {

// Returns Python lines that fill a workbook object named wb, which the script running them must
// already have defined. Python's range leaves out its end, hence the + 1: rows = 3 gives the
// header and the ids 1, 2 and 3, with the names "Name 1" to "Name 3". The '%d' % i part survives
// arg(), which replaces only a percent sign followed by a digit.
QString SheetBody(const QString &sheet, int rows)
{
    return QStringLiteral("ws = wb.active\nws.title = '%1'\nws.append(['id', 'name'])\n"
                          "for i in range(1, %2 + 1):\n    ws.append([i, 'Name %d' % i])\n")
        .arg(sheet)
        .arg(rows);
}

// A failed ASSERT leaves only this helper, so the calling test goes on; callers that depend on the
// click check the visible page afterwards. click() runs directly connected slots before it
// returns, so the tests can look at the result on the next line.
void Click(QWidget *page, const char *button)
{
    auto *control = page->findChild<QPushButton *>(QString::fromLatin1(button));
    ASSERT_NE(control, nullptr) << button;
    ASSERT_TRUE(control->isEnabled()) << button;
    control->click();
}

// What the close box of the window manager does: the window system sends a close event to the
// page's window, which asks the page.
void PressCloseBox(QWidget *page)
{
    // A widget has a window handle only once its native window exists, so the page must have been
    // shown before.
    ASSERT_NE(page->windowHandle(), nullptr);
    QCloseEvent close;
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and the page has answered when this returns.
    QApplication::sendEvent(page->windowHandle(), &close);
}

// Answers the session manager's "Save changed session now?" and records the questions.
class TSaveQuestion {
public:
    // The dialogs are set for the whole process and the callback holds this object's address. The
    // destructor therefore puts empty dialogs back, and two of these objects must not be alive at
    // the same time.
    TSaveQuestion()
    {
        TSessionDialogs dialogs;
        dialogs.ConfirmYesNo = [this](const QString &text) {
            Questions << text;
            // False is the answer "No": the session is not saved and closing goes on.
            return false;
        };
        TSessionManager::SetDialogs(dialogs);
    }
    ~TSaveQuestion() { TSessionManager::SetDialogs(TSessionDialogs()); }
    // The wizard asks through this manager (a windowed run has the application's).
    void AskIn(TConvertWizard &wizard) { wizard.Configuration()->SaveLoadAgent().SetSessionManager(&Manager); }
    // Grows over the life of the object, also across several wizards, so a test using two wizards
    // expects one question and then two.
    QStringList Questions;
    TSessionManager Manager;
};

class WizardUsabilityTest : public WizardTest {
protected:
    void TearDown() override
    {
        // Tests put lambdas into the static prompts that refer to their own local variables. Those
        // are gone once the test body ends, so the hooks must be reset before anything else can
        // call them.
        TUserPrompts::RestoreDefaults();
        WizardTest::TearDown();
    }

    // A table named like the sheet, so the Target page chooses it, and its workbook.
    QString MakeBook(const QString &stem, int rows, QString *table = nullptr)
    {
        // The one name serves as table, sheet title and file name, and goes back through the
        // pointer when the caller needs it for its checks.
        const QString name = CreateTable(uitest::UniqueName(stem), QStringLiteral("(id int primary key, name varchar(40))"));
        if (table)
            *table = name;
        return WriteWorkbook(name + QStringLiteral(".xlsx"), SheetBody(name, rows));
    }

    // From the Source page to the Summary page with the workbook.
    void FillPages(const QString &book)
    {
        // Only the file is entered; the Target page is left as it stands, which works because
        // MakeBook gave the sheet the name of its table.
        uitest::EnterFileName(Find<QLineEdit>(Wizard->Pages()[0].get(), "edtDataFile"), book);
        Click(Wizard->Pages()[0].get(), "btnNext");
        Click(Wizard->DestPage(), "btnNext");
        ASSERT_EQ(Wizard->VisiblePage(), Wizard->SummaryPage())
            << (Wizard->VisiblePage() ? Wizard->VisiblePage()->windowTitle().toStdString() : std::string("none")) << " "
            << Catcher.Messages.join(u'|').toStdString();
    }

    // The list is empty until a workbook has been opened. After that it starts with "All", so a
    // book with one sheet gives two entries.
    QStringList SheetNames()
    {
        auto *sheets = Find<QComboBox>(Wizard->Pages()[0].get(), "cbbSheet");
        QStringList names;
        for (int i = 0; i < sheets->count(); ++i)
            names << sheets->itemText(i);
        return names;
    }
};

}  // namespace

TEST_F(WizardUsabilityTest, ATypedPathOpensOnlyWhenTheUserIsDoneWithIt)
{
    QString firstTable, secondTable;
    // The two books differ in their sheet name, so the sheet list tells which of them is open.
    const QString first = MakeBook(QStringLiteral("wut"), 3, &firstTable);
    const QString second = MakeBook(QStringLiteral("wuu"), 3, &secondTable);
    NewWizard();
    TWizardDlg *source = Wizard->Pages()[0].get();
    auto *edit = Find<TFileNameEdit>(source, "edtDataFile");
    // Qt gives keyboard focus only to widgets of the active window. Without this the later steps
    // that move the focus away would send no focus-out event.
    QApplication::setActiveWindow(source);
    edit->setFocus();
    QSignalSpy reported(edit, &TFileNameEdit::FileNameCommitted);

    // Typed character by character: nothing is opened and nothing complains until Enter.
    const QString missing = Dir.filePath(QStringLiteral("no such book.xlsx"));
    QTest::keyClicks(edit, missing);
    EXPECT_EQ(edit->text(), missing);
    EXPECT_TRUE(Catcher.Messages.isEmpty()) << Catcher.Messages.join(u'|').toStdString();
    EXPECT_EQ(reported.count(), 0);
    QTest::keyClick(edit, Qt::Key_Return);
    // Comparing the whole list also catches a message that is shown twice.
    EXPECT_EQ(Catcher.Messages, QStringList{QStringLiteral("Excel File: \"%1\" not exists.").arg(missing)});
    EXPECT_EQ(Wizard->VisiblePage(), source) << "Enter opens the file; it does not press Next";

    // Typed again, then the focus leaves the edit: opened once.
    Catcher.Messages.clear();
    edit->setFocus();
    // With the old text selected, the typed characters replace the missing path instead of being
    // added to it.
    edit->selectAll();
    QTest::keyClicks(edit, first);
    EXPECT_TRUE(SheetNames().isEmpty());
    Find<QComboBox>(source, "cbbSheet")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(SheetNames(), (QStringList{"All", firstTable}));
    EXPECT_TRUE(Catcher.Messages.isEmpty()) << Catcher.Messages.join(u'|').toStdString();
    // Taken after the first opening, so the second visit to the edit is measured by itself.
    const int afterLeaving = reported.count();
    edit->setFocus();
    Find<QComboBox>(source, "cbbSheet")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(reported.count(), afterLeaving) << "leaving an unchanged name does not open it again";

    // Pasted: opened once for the whole path.
    QGuiApplication::clipboard()->setText(second);
    edit->setFocus();
    edit->selectAll();
    const int beforePaste = reported.count();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    // The count rises without Enter and without leaving the edit: a paste brings the whole path in
    // one change, unlike typing.
    EXPECT_EQ(reported.count(), beforePaste + 1);
    EXPECT_EQ(SheetNames(), (QStringList{"All", secondTable}));

    // Browsed: the chosen file opens at once.
    TUserPrompts::OpenFileName = [&](QWidget *, const TFileDialogSetup &setup) {
        EXPECT_TRUE(setup.Filter.contains(QStringLiteral("*.xlsx")));
        EXPECT_FALSE(setup.Filter.contains(QStringLiteral("xlsb"))) << "this program refuses .xlsb";
        return first;
    };
    edit->findChild<QAction *>(QStringLiteral("actBrowse"))->trigger();
    EXPECT_EQ(edit->text(), first);
    EXPECT_EQ(SheetNames(), (QStringList{"All", firstTable}));
    EXPECT_TRUE(Catcher.Messages.isEmpty()) << Catcher.Messages.join(u'|').toStdString();
}

TEST_F(WizardUsabilityTest, ViewShowsTheTableRowsAfterARun)
{
    QString table;
    const QString book = MakeBook(QStringLiteral("wuv"), 4, &table);
    NewWizard();
    FillPages(book);
    Click(Wizard->SummaryPage(), "btnNext");
    TWizardDlg *convert = Wizard->ConvertPage();
    ASSERT_EQ(Wizard->VisiblePage(), convert);

    int shown = 0;
    // Takes the place of showing the dialog, so the form is examined here while it exists. ASSERT
    // cannot be used, since it returns nothing and this lambda must return an int; hence the
    // separate null check.
    TUserPrompts::ExecDialog = [&](QDialog &dialog) {
        ++shown;
        auto *form = dialog.findChild<TSqlForm *>();
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        EXPECT_TRUE(form->SqlText().contains(table)) << form->SqlText().toStdString();
        EXPECT_TRUE(form->GridShown()) << form->InfoText().toStdString();
        QAbstractItemModel *rows = form->Grid()->model();
        EXPECT_EQ(rows->rowCount(), 4);
        // Row 3, column 1 counts from zero: the fourth row's name, which SheetBody wrote as "Name
        // 4".
        EXPECT_EQ(rows->data(rows->index(3, 1)).toString(), QStringLiteral("Name 4"));
        return int(QDialog::Rejected);
    };
    Click(convert, "btnView");
    // Without this count the test would pass if the hook, and the checks inside it, had not run at
    // all.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Wizard->VisiblePage(), convert) << "the wizard stays after the rows are seen";
}

TEST_F(WizardUsabilityTest, EscapeAndTheCloseBoxWaitForTheRunThenActAsClose)
{
    TSaveQuestion save;
    // The run must still be going when the timer callback below fires, hence far more rows than in
    // the other tests.
    const int total = 3000;
    QString table;
    const QString book = MakeBook(QStringLiteral("wue"), total, &table);
    NewWizard();
    save.AskIn(*Wizard);
    FillPages(book);
    auto *convert = static_cast<TOutputDlg *>(Wizard->ConvertPage());

    // During the run neither hides the page nor stops the import; Stop then ends it.
    bool visibleAfter = false;
    bool runningAfter = false;
    // Must be queued before the click on Next, which comes back only when the run has ended. The
    // callback runs from the events handled during the import, and its own click on Stop is what
    // ends it.
    QTimer::singleShot(0, convert, [&] {
        QTest::keyClick(convert, Qt::Key_Escape);
        PressCloseBox(convert);
        visibleAfter = convert->isVisible();
        // Read before Stop is clicked, so it shows the state that Escape and the close box left
        // behind.
        runningAfter = convert->Running() && convert->btnStop->isEnabled();
        convert->btnStop->click();
    });
    Click(Wizard->SummaryPage(), "btnNext");
    EXPECT_TRUE(visibleAfter);
    EXPECT_TRUE(runningAfter);
    EXPECT_TRUE(save.Questions.isEmpty());
    EXPECT_TRUE(convert->memOutput->toPlainText().contains(QStringLiteral("Stopped")));
    EXPECT_EQ(convert->windowTitle(), QStringLiteral("Convert \u2014 RondeloConvert Stop"));
    ASSERT_EQ(Wizard->VisiblePage(), convert);

    // Idle: Escape is Close, which offers to save the changed session; "No" closes the wizard.
    QTest::keyClick(convert, Qt::Key_Escape);
    ASSERT_EQ(save.Questions.size(), 1);
    EXPECT_TRUE(save.Questions[0].startsWith(QStringLiteral("Save changed session now?"))) << save.Questions[0].toStdString();
    EXPECT_EQ(Wizard->VisiblePage(), nullptr);

    // Idle: the close box does the same.
    const QString small = MakeBook(QStringLiteral("wuf"), 3);  // before the wizard reads the tables
    NewWizard();
    save.AskIn(*Wizard);
    FillPages(small);
    Click(Wizard->SummaryPage(), "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), Wizard->ConvertPage());
    EXPECT_FALSE(Wizard->ConvertPage()->windowTitle().contains(QStringLiteral("RondeloConvert Stop")))
        << "the next wizard is not a stopped one";
    PressCloseBox(Wizard->ConvertPage());
    // One question from the first wizard plus one from this one.
    EXPECT_EQ(save.Questions.size(), 2);
    EXPECT_EQ(Wizard->VisiblePage(), nullptr);
}

TEST_F(WizardUsabilityTest, EachPageTakesThePlaceAndSizeOfThePageItReplaces)
{
    // Long names make the run's status line longer than the page is wide.
    const QString book = MakeBook(QStringLiteral("wug_a_long_table_name_for_a_long_status_line_"), 3);
    NewWizard();
    TWizardDlg *source = Wizard->Pages()[0].get();
    const QRect moved(40, 50, 900, 640);
    source->setGeometry(moved);
    QApplication::processEvents();
    // The page must really have taken this geometry, or the comparisons below would prove nothing.
    ASSERT_EQ(source->geometry(), moved);

    uitest::EnterFileName(Find<QLineEdit>(source, "edtDataFile"), book);
    Click(source, "btnNext");
    TWizardDlg *target = Wizard->DestPage();
    ASSERT_EQ(Wizard->VisiblePage(), target);
    QApplication::processEvents();
    EXPECT_EQ(target->geometry(), moved) << "Next";

    // Differs from the first rectangle in both place and size. The source page last stood at the
    // first one, so a page that merely kept its own old geometry fails after Back.
    const QRect grown(60, 30, 1000, 700);
    target->setGeometry(grown);
    QApplication::processEvents();
    Click(target, "btnBack");
    ASSERT_EQ(Wizard->VisiblePage(), source);
    QApplication::processEvents();
    EXPECT_EQ(source->geometry(), grown) << "Back";

    Click(source, "btnNext");
    Click(target, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), Wizard->SummaryPage());
    QApplication::processEvents();
    EXPECT_EQ(Wizard->SummaryPage()->geometry(), grown) << "Next again";

    // The run's long status line (paths, table) does not widen the Convert page.
    Click(Wizard->SummaryPage(), "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), Wizard->ConvertPage());
    QApplication::processEvents();
    EXPECT_EQ(Wizard->ConvertPage()->geometry(), grown) << "after the run";
}

TEST_F(WizardUsabilityTest, AtTheDefaultSizeTheStepsAndTheTableFieldColumnShowWhole)
{
    const QString book = MakeBook(QStringLiteral("wuh"), 3);
    NewWizard();
    uitest::EnterFileName(Find<QLineEdit>(Wizard->Pages()[0].get(), "edtDataFile"), book);
    Click(Wizard->Pages()[0].get(), "btnNext");
    TWizardDlg *target = Wizard->DestPage();
    ASSERT_EQ(Wizard->VisiblePage(), target);
    QApplication::processEvents();

    auto *fields = Find<QTableWidget>(target, "grdFields");
    ASSERT_GT(fields->rowCount(), 0);
    // The position is fixed here, so the header text is checked before the column is measured.
    const int tableField = 2;
    ASSERT_EQ(fields->horizontalHeaderItem(tableField)->text(), QStringLiteral("Table Field"));
    // Left edge plus width is the column's right edge in viewport coordinates: a column starting
    // at 300 and 150 wide needs a viewport of at least 450.
    EXPECT_LE(fields->columnViewportPosition(tableField) + fields->columnWidth(tableField),
              fields->viewport()->width());
    EXPECT_FALSE(fields->horizontalScrollBar()->isVisible()) << "nothing of the map lies outside";

    for (const auto &page : Wizard->Pages()) {
        QListWidget *steps = page->StepList();
        const QFontMetrics metrics(steps->font());
        // A step's text may hold several lines. Each is measured alone, because horizontalAdvance
        // gives the width of text laid out in a single line.
        for (int i = 0; i < steps->count(); ++i)
            for (const QString &line : steps->item(i)->text().split(u'\n'))
                EXPECT_LT(metrics.horizontalAdvance(line), steps->viewport()->width())
                    << page->windowTitle().toStdString() << ": " << line.toStdString();
    }
}
