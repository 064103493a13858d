// The one-workbook wizard end to end: workbook, sheet and header on the Source page; schema, table
// and field map on the Target page; the run into the MariaDB test server with progress and Stop.
#include "WizardFixture.h"
#include "support/SmallDisk.h"

#include "frame/UConvertSession.h"
#include "frame/base/UExceptionStat.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogger.h"
#include "frame/base/UMemoryLogAppender.h"
#include "ui/UFieldMapView.h"
#include "ui/UImportWizardInstall.h"
#include "ui/UWizardEntryPoints.h"
#include "ui/UWizardPages.h"

#include <QApplication>
#include <QRegularExpression>
#include <QFileInfo>
#include <QDir>
#include <QCheckBox>
#include <QFontMetrics>
#include <QSet>
#include <QStyle>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using uitest::WizardTest;

namespace {

// Rows "Order.ID, Name, Qty" under a header, in a sheet named `sheet`, with two more sheets.
QString OrdersBody(const QString &sheet, int rows)
{
    // Only %1 and %2 are Qt place markers here; Python's own '%d' has no digit after the percent
    // sign, so arg() leaves it alone. Sheet row i + 1 holds i, "Name i" and i * 10, so 30 rows end
    // with 30, "Name 30", 300 and give 31 sheet rows with the header. The sheet name goes in
    // first, so it must not hold a marker such as %2 itself, or the row count would land in it.
    return QStringLiteral("ws = wb.active\nws.title = '%1'\nws.append(['Order.ID', 'Name', 'Qty'])\n"
                          "for i in range(1, %2 + 1):\n    ws.append([i, 'Name %d' % i, i * 10])\n"
                          "wb.create_sheet('Notes')['A1'] = 'note'\nwb.create_sheet('Extra')['B2'] = 5\n")
        .arg(sheet)
        .arg(rows);
}

// Reads the field chosen for one workbook column from the combo box in grid column 2. An empty
// result means a list with nothing chosen, while the bracketed text means that the cell has no
// combo box; a comparison then fails with a readable value instead of a null access.
QString MappedField(QTableWidget *grid, int row)
{
    auto *combo = qobject_cast<QComboBox *>(grid->cellWidget(row, 2));
    return combo ? combo->currentText() : QStringLiteral("<no list>");
}

// Presses a button by its object name. A disabled QPushButton ignores click(), so the enabled
// check turns a press without effect into a failure. ASSERT leaves only this helper and the
// calling test goes on, which is why callers check the visible page afterwards. click() runs the
// connected slots before it returns, so the next line can already read the result.
void Click(QWidget *page, const char *button)
{
    auto *control = page->findChild<QPushButton *>(QString::fromLatin1(button));
    ASSERT_NE(control, nullptr) << button;
    ASSERT_TRUE(control->isEnabled()) << button;
    control->click();
}

}  // namespace

// Follows one workbook through the four pages in order, checking on each page what the page before
// handed over, then reads the table itself to prove the import.
TEST_F(WizardTest, AWorkbookGoesThroughEveryPageIntoItsTable)
{
    // The field names differ from the titles "Order.ID", "Name" and "Qty" in punctuation and case,
    // so an exact text match would map none of them.
    const QString table = CreateTable(uitest::UniqueName(QStringLiteral("wzo")),
                                      QStringLiteral("(ORDER_ID int, name varchar(40), qty int)"));
    // The sheet carries the table's name, which is what lets the Target page choose the table
    // later. The name is unique to this run, so no other table can be picked in its place.
    const QString book = WriteWorkbook(QStringLiteral("orders.xlsx"), OrdersBody(table, 30));
    NewWizard();
    QStringList captions;
    for (const auto &page : Wizard->Pages())
        captions << page->windowTitle();
    // The order matters beyond the captions: the tests here take the Source page as Pages()[0].
    EXPECT_EQ(captions, (QStringList{"Source", "Target", "Summary", "Convert"}));
    EXPECT_EQ(Wizard->Pages().front()->StepList()->count(), 4);

    QWidget *source = Wizard->Pages()[0].get();
    ASSERT_EQ(Wizard->VisiblePage(), source);
    uitest::EnterFileName(Find<QLineEdit>(source, "edtDataFile"), book);
    auto *sheets = Find<QComboBox>(source, "cbbSheet");
    QStringList names;
    for (int i = 0; i < sheets->count(); ++i)
        names << sheets->itemText(i);
    // "All" stands before the real sheets, so the workbook's first sheet is entry 1, and the check
    // below shows that this sheet is selected rather than entry 0.
    EXPECT_EQ(names, (QStringList{"All", table, "Notes", "Extra"}));
    EXPECT_EQ(sheets->currentText(), table);
    EXPECT_TRUE(Find<QCheckBox>(source, "chkHeader")->isChecked()) << "the first row holds titles";
    // The sheet has 31 filled rows; the title row is not counted once the header box is checked.
    EXPECT_EQ(Find<QLabel>(source, "lblRows")->text(), QStringLiteral("30 Rows"));
    // The preview stops at 10 rows although the sheet has 30 data rows.
    EXPECT_EQ(Find<QTableWidget>(source, "grdSheet")->rowCount(), 10);

    Click(source, "btnNext");
    QWidget *target = Wizard->DestPage();
    ASSERT_EQ(Wizard->VisiblePage(), target);
    EXPECT_EQ(Find<QComboBox>(target, "cbbDestTable")->currentText(), table)
        << "the table named like the sheet is chosen by itself";
    auto *fields = Find<QTableWidget>(target, "grdFields");
    ASSERT_EQ(fields->rowCount(), 3);
    EXPECT_EQ(MappedField(fields, 0), QStringLiteral("ORDER_ID")) << "Order.ID maps through its cleaned name";
    EXPECT_EQ(MappedField(fields, 1), QStringLiteral("name")) << "letter case does not matter";
    EXPECT_EQ(MappedField(fields, 2), QStringLiteral("qty"));
    // The table was created without a not null on ORDER_ID, and column 4 of the map shows that.
    EXPECT_EQ(fields->item(0, 4)->text(), QStringLiteral("NULL"));

    Click(target, "btnNext");
    TWizardDlg *summary = Wizard->SummaryPage();
    // A page that refuses to go on says why in a message, so the caught messages are printed when
    // the page did not change.
    ASSERT_EQ(Wizard->VisiblePage(), summary) << Catcher.Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Find<QPlainTextEdit>(summary, "memSummary")->toPlainText().startsWith(QStringLiteral("From : ")));
    auto *preview = Find<QTableWidget>(summary, "grdPreview");
    // One leading column comes before the three fields, so workbook column n is preview column n:
    // ORDER_ID heads column 1 and the first row's name is in column 2.
    ASSERT_EQ(preview->columnCount(), 4);
    EXPECT_EQ(preview->horizontalHeaderItem(1)->text(), QStringLiteral("ORDER_ID"));
    EXPECT_EQ(preview->item(0, 2)->text(), QStringLiteral("Name 1"));

    // The import runs inside this click and has ended when it returns, so the table, the output
    // and the buttons can be checked straight away without waiting.
    Click(summary, "btnNext");
    TWizardDlg *convert = Wizard->ConvertPage();
    EXPECT_EQ(Wizard->VisiblePage(), convert);
    EXPECT_TRUE(Catcher.Messages.isEmpty()) << Catcher.Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from `%1`").arg(table)), QStringList{"30"});
    // Each record comes back as one string with its fields joined by a bar, so the first order
    // reads 1|Name 1|10.
    EXPECT_EQ(Rows(QStringLiteral("select ORDER_ID, name, qty from `%1` order by ORDER_ID limit 1").arg(table)),
              QStringList{"1|Name 1|10"});
    const QString output = Find<QPlainTextEdit>(convert, "memOutput")->toPlainText();
    EXPECT_TRUE(output.startsWith(QStringLiteral("Converting..."))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("30 records"))) << output.toStdString();
    // The bar counts records, not percent: 30 rows leave it at 30.
    EXPECT_EQ(Find<QProgressBar>(convert, "pbConvert")->value(), 30);
    EXPECT_TRUE(Find<QPushButton>(convert, "btnClose")->isEnabled()) << "idle again after the run";
    EXPECT_FALSE(Find<QPushButton>(convert, "btnStop")->isEnabled());

    // Back to the Summary page and Next again: the import runs again with the pages' values.
    Click(convert, "btnBack");
    ASSERT_EQ(Wizard->VisiblePage(), summary);
    Click(summary, "btnNext");
    // The table has no key to refuse the repeated rows, so the second run adds another 30 to the
    // first 30.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from `%1`").arg(table)), QStringList{"60"});
}

// Presses Stop from inside a running import and checks that the run ended early, said so and left
// the page usable.
TEST_F(WizardTest, StopEndsTheRunBeforeTheLastRow)
{
    // The total must be large enough for the run to handle events before its last row; a run that
    // is over too soon would leave nothing to stop.
    const int total = 3000;
    const QString table = CreateTable(uitest::UniqueName(QStringLiteral("wzs")),
                                      QStringLiteral("(ORDER_ID int, name varchar(40), qty int)"));
    const QString book = WriteWorkbook(QStringLiteral("many.xlsx"), OrdersBody(table, total));
    NewWizard();
    uitest::EnterFileName(Find<QLineEdit>(Wizard->Pages()[0].get(), "edtDataFile"), book);
    Click(Wizard->Pages()[0].get(), "btnNext");
    Click(Wizard->DestPage(), "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), Wizard->SummaryPage());

    TWizardDlg *convert = Wizard->ConvertPage();
    bool stopWasLive = false;
    // The click that starts the import returns only after the run, so the press on Stop has to be
    // queued before it. A timer of 0 ms fires the first time the event loop is served, which here
    // happens while the import processes events.
    QTimer::singleShot(0, convert, [&] {
        auto *stop = convert->findChild<QPushButton *>(QStringLiteral("btnStop"));
        // The state is read before the press, because afterwards the button may be disabled again
        // and the check would tell nothing about the run.
        stopWasLive = stop->isEnabled();
        stop->click();
    });
    Click(Wizard->SummaryPage(), "btnNext");
    EXPECT_TRUE(stopWasLive) << "Stop is enabled while the run is on";
    // An empty result would turn into 0 here and pass the comparison below, so the "Stopped" line
    // in the output is what proves that a run took place and was cut short.
    const int loaded = Rows(QStringLiteral("select count(*) from `%1`").arg(table)).value(0).toInt();
    EXPECT_LT(loaded, total);
    EXPECT_TRUE(Find<QPlainTextEdit>(convert, "memOutput")->toPlainText().contains(QStringLiteral("Stopped")));
    EXPECT_TRUE(Find<QPushButton>(convert, "btnClose")->isEnabled());
}

// Walks the Target page through its refusals one after another, mending one cause at a time, until
// the page lets the wizard go on to the Summary page.
TEST_F(WizardTest, TheTargetPageRefusesAMissingTableKeyOrMapping)
{
    // Two unique indexes, on id and on code, give two natural update keys, while label has none.
    // The workbook below has no code column, so code is a key that nothing in the map can load.
    const QString table = CreateTable(uitest::UniqueName(QStringLiteral("wzt")),
                                      QStringLiteral("(id int primary key, label varchar(20), code varchar(20) unique)"));
    // The title "Sheet One" matches no table, so the page starts without a chosen table.
    const QString book = WriteWorkbook(
        QStringLiteral("other.xlsx"),
        QStringLiteral("ws = wb.active\nws.title = 'Sheet One'\nws.append(['id', 'label'])\nws.append([1, 'a'])\n"));
    NewWizard();
    uitest::EnterFileName(Find<QLineEdit>(Wizard->Pages()[0].get(), "edtDataFile"), book);
    Click(Wizard->Pages()[0].get(), "btnNext");
    QWidget *target = Wizard->DestPage();
    ASSERT_EQ(Wizard->VisiblePage(), target);
    auto *tables = Find<QComboBox>(target, "cbbDestTable");
    EXPECT_TRUE(tables->currentText().isEmpty()) << "no table is named like the sheet";

    Click(target, "btnNext");
    // value(0) gives an empty string when nothing was caught, so a missing message fails the
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(Catcher.Messages.value(0), QStringLiteral("select table name"));
    EXPECT_EQ(Wizard->VisiblePage(), target);

    // Choosing the table is what fills the field map; its two rows stand for the workbook's
    // columns, not for the table's three fields.
    uitest::Choose(tables, table);
    auto *fields = Find<QTableWidget>(target, "grdFields");
    ASSERT_EQ(fields->rowCount(), 2);
    EXPECT_EQ(MappedField(fields, 0), QStringLiteral("id"));
    EXPECT_EQ(MappedField(fields, 1), QStringLiteral("label"));

    auto *loadType = Find<QComboBox>(target, "cbbLoadType");
    auto *key = Find<QComboBox>(target, "cbbUpdateKey");
    // isHidden() tells whether the list itself was hidden; isVisible() would also depend on the
    // state of its parents.
    EXPECT_TRUE(key->isHidden());
    uitest::Choose(loadType, QStringLiteral("Update"));
    EXPECT_FALSE(key->isHidden());
    QStringList keys;
    for (int i = 0; i < key->count(); ++i)
        keys << key->itemText(i);
    // The server decides the order of the unique indexes; the other fields follow them, each once.
    ASSERT_EQ(keys.size(), 3);
    // The first two entries are compared as a set because their order is not fixed. The ASSERT on
    // the size above keeps begin() + 2 inside the list.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.begin() + 2), (QSet<QString>{"id", "code"})) << keys.join(u',').toStdString();
    EXPECT_EQ(keys.value(2), QStringLiteral("label"));

    // The earlier refusal is still in the list; without clearing it, value(0) would be "select
    // table name" again.
    Catcher.Messages.clear();
    Click(target, "btnNext");
    EXPECT_EQ(Catcher.Messages.value(0), QStringLiteral("select update key"));

    // A key that no included row loads is refused, whatever the load type.
    uitest::Choose(key, QStringLiteral("code"));
    // The load type changes after the key was chosen, so the hidden list still carries "code" into
    // the next check.
    uitest::Choose(loadType, QStringLiteral("Append"));
    EXPECT_TRUE(key->isHidden());
    EXPECT_EQ(key->currentText(), QStringLiteral("code")) << "hiding keeps the chosen key";
    Catcher.Messages.clear();
    Click(target, "btnNext");
    // Only id and label are mapped, so no row of the map fills code.
    EXPECT_EQ(Catcher.Messages.value(0), QStringLiteral("Please check Update Key: code"));
    EXPECT_EQ(Wizard->VisiblePage(), target);

    // The first row of the map loads id, so this key passes although the list is hidden under
    // "Append".
    uitest::Choose(key, QStringLiteral("id"));
    Catcher.Messages.clear();
    Click(target, "btnNext");
    EXPECT_TRUE(Catcher.Messages.isEmpty()) << Catcher.Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Wizard->VisiblePage(), Wizard->SummaryPage());
}

// The flag sets both the title of the second workbook's sheet and the table that is expected to be
// chosen and to receive the rows.
struct AnotherWorkbookCase {
    const char *What;
    bool SecondNamedLikeATable;  // the second workbook's sheet is named like the second table
};

// Source, Next, Back, another workbook, Next: the Target page shows the new workbook's columns,
// mapped into the table named like its sheet, or into the table already chosen when no table is
// named so.
class WizardAnotherWorkbookTest : public WizardTest, public ::testing::WithParamInterface<AnotherWorkbookCase> {};

// The pointers to the page, the table list and the field grid are taken once and used again after
// Back: the wizard keeps its pages, so new values must show up in the same widgets and not only in
// newly built ones.
TEST_P(WizardAnotherWorkbookTest, BackAndAnotherWorkbookGiveTheNewWorkbooksMap)
{
    // The first workbook has no use for the code field. It is there so that the second workbook's
    // Name and Code both find a field when this table stays chosen.
    const QString first = CreateTable(uitest::UniqueName(QStringLiteral("wza")),
                                      QStringLiteral("(ORDER_ID int, name varchar(40), qty int, code varchar(9))"));
    // The fields stand in the opposite order to the workbook's Name and Code, so a map made by
    // position would put Name into code and fail the checks below.
    const QString second = CreateTable(uitest::UniqueName(QStringLiteral("wzb")),
                                       QStringLiteral("(code varchar(9), name varchar(40))"));
    const QString firstBook = WriteWorkbook(QStringLiteral("first.xlsx"), OrdersBody(first, 3));
    const QString secondSheet = GetParam().SecondNamedLikeATable ? second : QStringLiteral("Codes");
    const QString secondBook = WriteWorkbook(
        QStringLiteral("second.xlsx"),
        QStringLiteral("ws = wb.active\nws.title = '%1'\nws.append(['Name', 'Code'])\n"
                       "for i in range(1, 4):\n    ws.append(['row %d' % i, 100 + i])\n")
            .arg(secondSheet));
    NewWizard();
    QWidget *source = Wizard->Pages()[0].get();
    uitest::EnterFileName(Find<QLineEdit>(source, "edtDataFile"), firstBook);
    Click(source, "btnNext");
    QWidget *target = Wizard->DestPage();
    ASSERT_EQ(Wizard->VisiblePage(), target);
    auto *tables = Find<QComboBox>(target, "cbbDestTable");
    ASSERT_EQ(tables->currentText(), first);
    auto *fields = Find<QTableWidget>(target, "grdFields");
    // Three rows for a table of four fields: the grid has a row for each workbook column.
    ASSERT_EQ(fields->rowCount(), 3);

    Click(target, "btnBack");
    ASSERT_EQ(Wizard->VisiblePage(), source);
    uitest::EnterFileName(Find<QLineEdit>(source, "edtDataFile"), secondBook);
    EXPECT_TRUE(Find<QCheckBox>(source, "chkHeader")->isChecked()) << "the second workbook's first row holds titles";
    Click(source, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), target);
    // With a sheet named like the second table the choice moves there; a sheet named "Codes"
    // matches nothing, so the first table stays chosen.
    EXPECT_EQ(tables->currentText(), GetParam().SecondNamedLikeATable ? second : first);
    ASSERT_EQ(fields->rowCount(), 2) << "the new workbook's two columns";
    EXPECT_EQ(fields->item(0, 1)->text(), QStringLiteral("Name"));
    EXPECT_EQ(fields->item(1, 1)->text(), QStringLiteral("Code"));
    EXPECT_EQ(MappedField(fields, 0), QStringLiteral("name"));
    EXPECT_EQ(MappedField(fields, 1), QStringLiteral("code"));

    Click(target, "btnNext");
    EXPECT_TRUE(Catcher.Messages.isEmpty()) << Catcher.Messages.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(Wizard->VisiblePage(), Wizard->SummaryPage());
    Click(Wizard->SummaryPage(), "btnNext");
    // The first workbook never got as far as the Convert page, so even the first table is empty
    // before this run and must hold exactly the three new rows.
    const QString loaded = GetParam().SecondNamedLikeATable ? second : first;
    EXPECT_EQ(Rows(QStringLiteral("select name, code from `%1` order by code").arg(loaded)),
              (QStringList{"row 1|101", "row 2|102", "row 3|103"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, WizardAnotherWorkbookTest,
                         ::testing::Values(AnotherWorkbookCase{"named like the second table", true},
                                           AnotherWorkbookCase{"named like no table", false}),
                         [](const ::testing::TestParamInfo<AnotherWorkbookCase> &info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // suffixes and needs them to be distinct, so the descriptions with
                             // spaces cannot serve as names.
                             return info.param.SecondNamedLikeATable ? std::string("NamedLikeATable")
                                                                     : std::string("NamedLikeNoTable");
                         });

// Spoils the map in three ways in turn, reads the message for each, then loads a single column to
// see how the Summary preview treats those left out.
TEST_F(WizardTest, TheFieldMapNamesTheRowsThatNeedAFieldOrShareOne)
{
    // None of the titles p to t resembles f1 to f5, which forces the fallback by position: p to
    // f1, q to f2 and so on.
    const QString table = CreateTable(uitest::UniqueName(QStringLiteral("wzf")),
                                      QStringLiteral("(f1 int, f2 int, f3 int, f4 int, f5 int)"));
    const QString book = WriteWorkbook(
        QStringLiteral("five.xlsx"),
        QStringLiteral("ws = wb.active\nws.title = '%1'\nws.append(['p', 'q', 'r', 's', 't'])\n"
                       "ws.append([1, 2, 3, 4, 5])\n")
            .arg(table));
    NewWizard();
    uitest::EnterFileName(Find<QLineEdit>(Wizard->Pages()[0].get(), "edtDataFile"), book);
    Click(Wizard->Pages()[0].get(), "btnNext");
    QWidget *target = Wizard->DestPage();
    auto *fields = Find<QTableWidget>(target, "grdFields");
    ASSERT_EQ(fields->rowCount(), 5);
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(MappedField(fields, row), QStringLiteral("f%1").arg(row + 1)) << "no names match: by position";

    // Grid rows count from 0 and the messages from 1, so row 4 is "field #5".
    auto *fifth = qobject_cast<QComboBox *>(fields->cellWidget(4, 2));
    fifth->setCurrentIndex(fifth->findText(QStringLiteral("f2")));
    Click(target, "btnNext");
    EXPECT_EQ(Catcher.Messages.value(0), QStringLiteral("field #5 should not same as field #2 please change it."));
    // Of the two rows that share f2, the later one is named as the one to change and becomes the
    // current row.
    EXPECT_EQ(fields->currentRow(), 4);

    // Index -1 leaves the combo box with nothing chosen, while the row is still marked for
    // loading.
    fifth->setCurrentIndex(-1);
    Catcher.Messages.clear();
    Click(target, "btnNext");
    EXPECT_EQ(Catcher.Messages.value(0), QStringLiteral("please config field #5"));

    // With no row marked, the complaint is about the whole selection. The test does not give row 5
    // a field again, yet the page passes once only the fourth row is marked: rows that are not
    // loaded need no field.
    Click(target, "btnSelectNone");
    Catcher.Messages.clear();
    Click(target, "btnNext");
    EXPECT_EQ(Catcher.Messages.value(0), QStringLiteral("please select table fields."));

    // Only the fourth column loaded: the preview hides the others and heads the fourth.
    fields->item(3, 0)->setCheckState(Qt::Checked);
    Catcher.Messages.clear();
    Click(target, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), Wizard->SummaryPage()) << Catcher.Messages.join(QLatin1Char('|')).toStdString();
    auto *preview = Find<QTableWidget>(Wizard->SummaryPage(), "grdPreview");
    // Map row 3 is preview column 4, since the preview has one column before the workbook's own.
    EXPECT_EQ(preview->horizontalHeaderItem(4)->text(), QStringLiteral("f4"));
    // A column that is not loaded stays in the grid with width 0 and an empty title, so the
    // numbering of the others does not shift.
    EXPECT_EQ(preview->columnWidth(1), 0);
    EXPECT_TRUE(preview->horizontalHeaderItem(1)->text().isEmpty());
    EXPECT_GT(preview->columnWidth(4), 0);
}

// Wraps the close handler of each page in a counter and cancels one page, to see that closing
// spreads to the rest without coming back round.
TEST_F(WizardTest, ClosingAnyPageClosesTheWizardOnce)
{
    NewWizard();
    int closes = 0;
    for (const auto &page : Wizard->Pages()) {
        // The handler is copied before it is replaced and the copy is kept in the lambda by value;
        // calling page->OnClose from inside the new handler would call itself without end.
        TWizardDlg::TPageEvent previous = page->OnClose;
        page->OnClose = [&closes, previous](TWizardDlg *sender) {
            ++closes;
            // Passing the event on keeps the wizard's own handling at work, which is what closes
            // the other pages.
            previous(sender);
        };
    }
    Click(Wizard->DestPage(), "btnCancel");
    // One close for the cancelled page and three for the others make 4; a page closed twice would
    // give a higher count.
    EXPECT_EQ(closes, 4) << "the page itself and each other page once";
    EXPECT_EQ(Wizard->VisiblePage(), nullptr);
}

// The messages are not cleared here, so their indexes 0, 1 and 2 also check the order: an empty
// name, a missing file when it is entered, and the same file again on Next.
TEST_F(WizardTest, TheSourcePageAsksForAnExistingWorkbook)
{
    NewWizard();
    QWidget *source = Wizard->Pages()[0].get();
    Click(source, "btnNext");
    EXPECT_EQ(Catcher.Messages.value(0), QStringLiteral("Please select data file."));
    // filePath() only builds the path and creates nothing, so the file does not exist.
    const QString missing = Dir.filePath(QStringLiteral("gone.xlsx"));
    uitest::EnterFileName(Find<QLineEdit>(source, "edtDataFile"), missing);
    EXPECT_EQ(Catcher.Messages.value(1), QStringLiteral("Excel File: \"%1\" not exists.").arg(missing));
    Click(source, "btnNext");
    EXPECT_EQ(Catcher.Messages.value(2), QStringLiteral("Excel File: \"%1\" not exists.").arg(missing));
    EXPECT_EQ(Wizard->VisiblePage(), source);
}

// The field map's date-format column offers the formats of the destination's parser, and "Auto
// Detect" reads text dates by the layout of the sample (here day first, which the last value shows).
TEST_F(WizardTest, TheFieldMapOffersDateFormatsAndAutoDetectLoadsTextDates)
{
    const QString table =
        CreateTable(uitest::UniqueName(QStringLiteral("wzd")), QStringLiteral("(id int, due date)"));
    // The dates are written as text. 05/01/2024 alone could be read either way, but 31 cannot be a
    // month, so the second value settles the layout and the first must load as 5 January, not 1
    // May.
    const QString book = WriteWorkbook(
        QStringLiteral("dates.xlsx"),
        QStringLiteral("ws = wb.active\nws.title = '%1'\nws.append(['id', 'due'])\n"
                       "ws.append([1, '05/01/2024'])\nws.append([2, '31/12/2024'])\n")
            .arg(table));
    NewWizard();
    uitest::EnterFileName(Find<QLineEdit>(Wizard->Pages()[0].get(), "edtDataFile"), book);
    Click(Wizard->Pages()[0].get(), "btnNext");
    QWidget *target = Wizard->DestPage();
    ASSERT_EQ(Wizard->VisiblePage(), target) << Catcher.Messages.join(QLatin1Char('|')).toStdString();
    auto *fields = Find<QTableWidget>(target, "grdFields");
    ASSERT_EQ(fields->rowCount(), 2);
    EXPECT_FALSE(fields->isColumnHidden(TFieldMapView::clmDataFormat)) << "the date-format column is shown";
    // Row 1 is the due column. The cast gives null when the cell holds no combo box, hence the
    // ASSERT before it is used.
    auto *format = qobject_cast<QComboBox *>(fields->cellWidget(1, TFieldMapView::clmDataFormat));
    ASSERT_NE(format, nullptr);
    EXPECT_GE(format->findText(QStringLiteral("Auto Detect")), 0);
    EXPECT_GE(format->findText(QStringLiteral("%d/%m/%Y")), 0);
    uitest::Choose(format, QStringLiteral("Auto Detect"));

    Click(target, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), Wizard->SummaryPage()) << Catcher.Messages.join(QLatin1Char('|')).toStdString();
    Click(Wizard->SummaryPage(), "btnNext");
    EXPECT_TRUE(Catcher.Messages.isEmpty()) << Catcher.Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select id, due from `%1` order by id").arg(table)),
              (QStringList{"1|2024-01-05", "2|2024-12-31"}))
        << Find<QPlainTextEdit>(Wizard->ConvertPage(), "memOutput")->toPlainText().toStdString();
}

// Rows the table refuses are told on the Convert page by the run's output and counts: the run ends
// there, with no error report over it. The refused rows are logged as errors as before, which is
// what used to open the report.
TEST_F(WizardTest, APartlyFailedRunOpensNoDialog)
{
    // varchar(6) takes "Name 9", which is 6 characters, but not "Name 10", which is 7; of 12 rows,
    // 9 fit and 3 are refused.
    const QString table = CreateTable(uitest::UniqueName(QStringLiteral("wzp")),
                                      QStringLiteral("(ORDER_ID int, name varchar(6), qty int)"));
    // "Name 10" to "Name 12" are a character too long for the column.
    const QString book = WriteWorkbook(QStringLiteral("partly.xlsx"), OrdersBody(table, 12));
    // The report handler below captures nothing and so can reach only a static list. A static
    // keeps its content when the test is repeated in one process, so it is cleared first.
    static QStringList reports;
    reports.clear();
    // Declared before windowedRun and therefore destroyed after it: the global logger lets go of
    // the appender while it still exists.
    TMemoryLogAppender errors;
    errors.SetErrorLevel();
    // Ties the error reporting and the extra log appender to a scope, so both are undone even when
    // an ASSERT leaves the test early.
    struct TWindowedErrorLog {
        TMemoryLogAppender &Errors;
        TWindowedErrorLog(TMemoryLogAppender &errors) : Errors(errors)
        {
            TExceptionStat::Install();
            TExceptionStat::SetErrorReportHandler([](const QString &message) { reports << message; });
            TLog::GetGlobalLogger()->AddAppender(&Errors);
        }
        // Undoes the constructor's steps in reverse order.
        ~TWindowedErrorLog()
        {
            TLog::GetGlobalLogger()->RemoveAppender(&Errors);
            TExceptionStat::SetErrorReportHandler(nullptr);
            TExceptionStat::Uninstall();
        }
    } windowedRun(errors);

    NewWizard();
    uitest::EnterFileName(Find<QLineEdit>(Wizard->Pages()[0].get(), "edtDataFile"), book);
    Click(Wizard->Pages()[0].get(), "btnNext");
    Click(Wizard->DestPage(), "btnNext");
    Click(Wizard->SummaryPage(), "btnNext");
    TWizardDlg *convert = Wizard->ConvertPage();
    ASSERT_EQ(Wizard->VisiblePage(), convert);
    const QString output = Find<QPlainTextEdit>(convert, "memOutput")->toPlainText();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from `%1`").arg(table)), QStringList{"9"}) << output.toStdString();
    // This gives the next check its meaning: errors were logged during the run, so an empty report
    // list shows that they opened no report, not that there were none.
    EXPECT_FALSE(errors.GetText().isEmpty()) << "the refused rows reached the error log";
    EXPECT_TRUE(reports.isEmpty()) << reports.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Catcher.Messages.isEmpty()) << Catcher.Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(TExceptionStat::HasError()) << "nothing is left over for the next run to report";
}

// A "Replace" that the error limit stops shows on the Convert page that the table was emptied
// and holds only the rows this run stored, and names the row whose failure passed the limit.
TEST_F(WizardTest, AReplaceStoppedByTheErrorLimitSaysOnThePageThatTheTableWasEmptied)
{
    const QString table = CreateTable(uitest::UniqueName(QStringLiteral("wzr")),
                                      QStringLiteral("(ORDER_ID int, name varchar(6), qty int)"));
    // seq_1_to_1000 is a virtual table of MariaDB's Sequence engine that yields 1000 rows. These
    // old rows make the emptying visible: without it the count at the end would be 1009 instead of
    // 9.
    Admin->ExecSQL(QStringLiteral("insert into `%1` select seq, 'old', 0 from seq_1_to_1000").arg(table));
    // "Name 10" to "Name 12" are a character too long for the column: row 11 passes one failure allowed.
    const QString book = WriteWorkbook(QStringLiteral("replace.xlsx"), OrdersBody(table, 12));
    NewWizard();
    uitest::EnterFileName(Find<QLineEdit>(Wizard->Pages()[0].get(), "edtDataFile"), book);
    Click(Wizard->Pages()[0].get(), "btnNext");
    uitest::Choose(Find<QComboBox>(Wizard->DestPage(), "cbbLoadType"), QStringLiteral("Replace"));
    Click(Wizard->DestPage(), "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), Wizard->SummaryPage()) << Catcher.Messages.join(QLatin1Char('|')).toStdString();
    // The limit is set after the Summary page has come up and before Next, since that press starts
    // the run.
    Find<QSpinBox>(Wizard->SummaryPage(), "edtErrorsToAllow")->setValue(1);
    Click(Wizard->SummaryPage(), "btnNext");
    TWizardDlg *convert = Wizard->ConvertPage();
    ASSERT_EQ(Wizard->VisiblePage(), convert);
    const QString output = Find<QPlainTextEdit>(convert, "memOutput")->toPlainText();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from `%1`").arg(table)), QStringList{"9"}) << output.toStdString();
    const QStringList lines = output.split(u'\n');
    // contains() on a string list compares whole lines, so the full sentence with its count must
    // stand alone on a line.
    EXPECT_TRUE(lines.contains(
        QStringLiteral("The table was emptied before the import (Replace); it now holds the 9 rows stored by this run.")))
        << output.toStdString();
    // The first 19 characters end with the comma after 11, so an index such as 110 would not pass.
    // value(0) gives an empty string if no such line exists.
    EXPECT_EQ(lines.filter(QStringLiteral("Please see the Bad File")).value(0).left(19), QStringLiteral("On record index 11,"))
        << output.toStdString();
}

// The run log chosen on the Summary page lies on a disk that fills up after the run's first lines,
// while the table refuses rows: the Convert page still shows the end of the run, "Convert Failed"
// with the log's error once, the rows stored (what the table holds), where the rows not imported
// begin and the total.
TEST_F(WizardTest, ARunLogThatFillsUpStillShowsTheEndOfTheRunOnThePage)
{
    const QString disk = Dir.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    // The object stays in scope to the end of the test, so the small disk is there for the run and
    // for reading the log afterwards.
    const testenv::TSmallDisk small(disk, 4096);
    // Where such a disk cannot be set up, the test is skipped with the cause instead of failing
    // for a reason outside the wizard.
    if (!small.Error.isEmpty()) GTEST_SKIP() << "no small tmpfs for the log: " << small.Error.toStdString();
    const QString table = CreateTable(uitest::UniqueName(QStringLiteral("wzf")),
                                      QStringLiteral("(ORDER_ID int, name varchar(6), qty int)"));
    // From "Name 10" on every name is a character too long for the column. The writer loads the
    // rows many thousands at a time and hands back the refused ones after each load: the lines of
    // the first load's fill the log, so the rows after that load are never read.
    const QString book = WriteWorkbook(QStringLiteral("full.xlsx"), OrdersBody(table, 30000));
    NewWizard();
    uitest::EnterFileName(Find<QLineEdit>(Wizard->Pages()[0].get(), "edtDataFile"), book);
    Click(Wizard->Pages()[0].get(), "btnNext");
    Click(Wizard->DestPage(), "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), Wizard->SummaryPage()) << Catcher.Messages.join(QLatin1Char('|')).toStdString();
    const QString log = disk + QStringLiteral("/run.log");
    Find<QLineEdit>(Wizard->SummaryPage(), "edtLogFile")->setText(log);
    Click(Wizard->SummaryPage(), "btnNext");
    TWizardDlg *convert = Wizard->ConvertPage();
    ASSERT_EQ(Wizard->VisiblePage(), convert);
    EXPECT_TRUE(Catcher.Messages.isEmpty()) << Catcher.Messages.join(QLatin1Char('|')).toStdString();
    const QString output = Find<QPlainTextEdit>(convert, "memOutput")->toPlainText();
    QFile logText(log);
    // Finding the first line in the file shows that the log was opened and written, so the failure
    // came later, during the run, and not on opening the file.
    EXPECT_TRUE(logText.open(QIODevice::ReadOnly) && logText.readAll().contains("Start Convert")) << "the log took the run's first lines";
    const QStringList lines = output.split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("Convert Failed"))) << output.toStdString();
    // Counted over the whole output, since the same error repeated for further lines of the log
    // would bury the end of the run.
    EXPECT_EQ(output.count(QStringLiteral("No space left on device")), 1) << output.toStdString();
    // The count is taken from the table and then looked for on the page, so the page is measured
    // against what was really stored; the last check fixes the number itself.
    const QString inTable = Rows(QStringLiteral("select count(*) from `%1`").arg(table)).value(0);
    // The caret and the comma pin the number: with 9 rows stored, "Stored 90, " does not match.
    EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^Stored %1, ").arg(inTable))).size() == 1) << output.toStdString();
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^The workbook was not imported from .* Row \\d+ on\\.$"))).size(), 1)
        << output.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Total Convert Records: ") + inTable)) << output.toStdString();
    EXPECT_EQ(inTable, QStringLiteral("9")) << "rows 1 to 9 fit the column, and they were committed";
}

// A session file with no workbook in it, opened from the main window, is named in the message
// rather than a workbook file without a name, and no page opens.
TEST_F(WizardTest, OpeningASessionFileWithoutAWorkbookNamesIt)
{
    TWizardEntryPoints &entries = TWizardEntryPoints::Installed();
    // A copy, not a second reference: installing the wizards changes the shared object, and this
    // keeps the earlier entry points for putting back at the end.
    const TWizardEntryPoints before = entries;
    InstallImportWizards();
    struct Case {
        const char *what;
        const char *name;
        QByteArray content;
    };
    // The length 18 is given because the content has zero bytes in it; without a length QByteArray
    // would stop at the first of them.
    const std::vector<Case> cases = {
        {"an empty file", "empty.xlf", QByteArray()},
        {"a binary file", "picture.xlf", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18)},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        const QString session = Dir.filePath(QString::fromLatin1(test.name));
        QFile file(session);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test.content);
        // Closing writes out the buffered bytes before the session is opened from the same path.
        file.close();
        Catcher.Messages.clear();
        // Were a page to open after all, it is closed again so the test can tell.
        bool pageOpened = false;
        // A page shown modally would hold the call below until it is closed, so the look for one
        // is queued beforehand and runs from that page's event loop.
        QTimer::singleShot(0, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                pageOpened = true;
                modal->close();
            }
        });
        entries.OpenSession1To1(nullptr, session);
        EXPECT_FALSE(pageOpened);
        // The whole list is compared, so a second message would fail the check as well as a wrong
        // one.
        EXPECT_EQ(Catcher.Messages, QStringList{QStringLiteral("The session file %1 holds no workbook to import.").arg(session)});
    }
    entries = before;
}

// Dialogs take the size their content needs: two choices do not get a wizard-sized page, and
// the Source preview's columns are as wide as their titles and shown values, up to 200 pixels.
TEST_F(WizardTest, DialogsAndPreviewColumnsTakeTheSizeTheirContentNeeds)
{
    TSelectSourceFileTypeDlg select;
    select.show();
    QCoreApplication::processEvents();  // the layout settles on the event loop's next turn, before a user sees it
    EXPECT_LT(select.width(), 480);
    EXPECT_LT(select.height(), 360);
    // The limits above keep the dialog small; these keep it from being smaller than its layout can
    // show.
    EXPECT_GE(select.width(), select.minimumSizeHint().width());
    EXPECT_GE(select.height(), select.minimumSizeHint().height());
    // Its title is read whole: the window manager draws it bold beside the title bar's icon and its
    // minimise, maximise and close buttons, each as wide as the title bar is high.
    QFont bold = select.font();
    bold.setBold(true);
    const int titleBar = select.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &select);
    EXPECT_EQ(select.windowTitle(), QStringLiteral("Select Convert Type"));
    // The 4 stands for the icon and the three buttons, each taken as a square of the title bar's
    // height: at a height of 30 pixels that adds 120 to the width of the bold title.
    EXPECT_GE(select.width(), QFontMetrics(bold).horizontalAdvance(select.windowTitle()) + 4 * titleBar);
    select.hide();

    const QString table = CreateTable(uitest::UniqueName(QStringLiteral("wzw")), QStringLiteral("(os varchar(200))"));
    const QString longValue = QStringLiteral("A value far too long to show whole in a preview column of two hundred pixels");
    // The place of %2 has no quotes in the script, so the long text goes through PythonText first.
    // Both values are passed in one arg() call, which does not search the inserted text for
    // markers again.
    const QString book = WriteWorkbook(
        QStringLiteral("widths.xlsx"),
        QStringLiteral("ws = wb.active\nws.title = '%1'\nws.append(['Operating System', 'Os', 'Notes'])\n"
                       "ws.append(['Debian', 'GNU/Linux 12 (bookworm)', %2])\nws.append(['x', 'y', 'z'])\n")
            .arg(table, PythonText(longValue)));
    NewWizard();
    QWidget *source = Wizard->Pages()[0].get();
    uitest::EnterFileName(Find<QLineEdit>(source, "edtDataFile"), book);
    auto *header = Find<QCheckBox>(source, "chkHeader");
    // The press goes near the left edge at half height, where the box itself is drawn; the middle
    // of a wide check box can lie beyond its text and would not react.
    if (!header->isChecked()) QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier, QPoint(8, header->height() / 2));
    ASSERT_TRUE(header->isChecked());
    auto *grid = Find<QTableWidget>(source, "grdSheet");
    ASSERT_EQ(grid->columnCount(), 4);
    const QFontMetrics metrics(grid->font());
    const QStringList titles = {QStringLiteral("Operating System"), QStringLiteral("Os"), QStringLiteral("Notes")};
    // The three columns cover the three cases: the title is wider than "Debian", a value is wider
    // than the title "Os", and a value is too long for the limit.
    const QStringList widest = {QStringLiteral("Operating System"), QStringLiteral("GNU/Linux 12 (bookworm)"), longValue};
    // Grid column 0 is not a workbook column, so the columns count from 1 and the lists are read
    // at c - 1.
    for (int c = 1; c <= 3; ++c) {
        SCOPED_TRACE(titles[c - 1].toStdString());
        EXPECT_EQ(grid->horizontalHeaderItem(c)->text(), titles[c - 1]);
        const int wanted = metrics.horizontalAdvance(widest[c - 1]);
        EXPECT_LE(grid->columnWidth(c), 200);
        // The threshold lies 10 pixels under the limit to leave room for the cell's margins: a
        // text of 150 pixels must get a column wider than 150, while the long value must get
        // exactly 200.
        if (wanted < 190) {
            EXPECT_GT(grid->columnWidth(c), wanted) << "shown whole";
        } else {
            EXPECT_EQ(grid->columnWidth(c), 200) << "a long text stops at the limit";
        }
    }
}
