// The SQL window against the real server: queries fill the grid, scripts report affected rows,
// errors show in red, and the substitution step runs before the server sees the text.
#include "WindowsFixture.h"
#include "ui/UQueryGridModel.h"
#include "ui/USqlForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include "mysql/db/UUniQuery.h"
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

namespace {

// Runs texts through the SQL window against a real server table and checks what the user would
// see: grid cells, status line, message text and colour flag, clipboard. SetUp creates a three-row
// table, connects the factory and hands it to a new form. A test then runs a text, usually through
// RunText, and reads the form as soon as Run returns. Changes to the data are checked through
// Admin instead of the form. The window's texts name the table bare, so they rely on its
// connection's default database, while the fixture's own statements use Qualified names.
class SqlWindowTest : public wintest::TDatabaseWindowTest {
protected:
    void SetUp() override
    {
        TDatabaseWindowTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so control
        // still arrives here. Without this check the statements below would run with the base
        // setup incomplete.
        if (IsSkipped() || HasFatalFailure()) return;
        // The expected counts, cells and clipboard texts in the tests below are worked out from
        // these three rows, so a change here has to be carried through to them.
        Exec({QStringLiteral("create table %1 (id int primary key, name varchar(20), note text)").arg(Qualified(QStringLiteral("orders"))),
              QStringLiteral("insert into %1 values (1,'one','first'),(2,'two',null),(3,'three','x')").arg(Qualified(QStringLiteral("orders")))});
        ConnectFactory();
        Form = std::make_unique<TSqlForm>();
        Form->SetFactory(Factory.get());
    }

    // Calls Run directly, with no key press, so the window need not be shown or have the focus.
    // The whole text runs because nothing is selected after it is set.
    void RunText(const QString &text)
    {
        Form->SetSqlText(text);
        Form->Run();
    }
    // Asks the server through Admin, so the answer shows what a script really did to the table,
    // whatever the form reports.
    int CountRows() const
    {
        TUniQuery query(Admin.get());
        query.SetSQL(QStringLiteral("select count(*) from %1").arg(Qualified(QStringLiteral("orders"))));
        query.Open();
        return query.Fields(0).AsString().toInt();
    }

    // As a member of the derived class it is destroyed before the inherited members. The form gets
    // only a raw pointer to the factory, which the fixture goes on owning.
    std::unique_ptr<TSqlForm> Form;
};

struct QueryCase {
    QString text;
    int rows;
    // True when the status must open with the record count, false when it must not.
    bool withCount;
};

// SetUp runs again for each parameter, so no case sees a form used by another.
class SqlWindowQueryTest : public SqlWindowTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(SqlWindowQueryTest, ARowReadingTextShowsTheGridAndTheStatus)
{
    RunText(GetParam().text);
    ASSERT_TRUE(Form->GridShown()) << Form->InfoText().toStdString();
    EXPECT_EQ(Form->GridModel().rowCount(), GetParam().rows);
    const QString status = Form->StatusText();
    EXPECT_TRUE(status.endsWith(QStringLiteral(" second(s)"))) << status.toStdString();
    const QString countPart = QString::number(GetParam().rows) + QStringLiteral(" record(s)  ");
    // Compares two booleans, so the check works both ways: with withCount false, a status that
    // does start with the count fails the case.
    EXPECT_EQ(status.startsWith(countPart), GetParam().withCount) << status.toStdString();
}

// The second case has leading blanks and capital letters, and its condition leaves ids 2 and 3.
// The third leaves only id 1, yet its status must not start with "1 record(s)  ".
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlWindowQueryTest,
    ::testing::Values(QueryCase{QStringLiteral("select * from orders order by id"), 3, true},
                      QueryCase{QStringLiteral("   SELECT id FROM orders WHERE id > 1"), 2, true},
                      // Two "select" words: no record count from the start.
                      QueryCase{QStringLiteral("select id from orders where id in (select 1)"), 1, false}));

TEST_F(SqlWindowTest, AnUpdateRunsAsAScriptAndReportsAffectedRows)
{
    RunText(QStringLiteral("update orders set name = 'x' where id >= 2;\ndelete from orders where id = 1"));
    EXPECT_FALSE(Form->GridShown());
    EXPECT_FALSE(Form->InfoIsError());
    const QStringList lines = Form->InfoText().split(QLatin1Char('\n'));
    // Fatal on purpose: the lines are indexed next, and a shorter message would be read out of
    // range.
    ASSERT_EQ(lines.size(), 2) << Form->InfoText().toStdString();
    // The count is the sum over the script: the update touches ids 2 and 3, the delete removes id
    // 1, and 2 + 1 = 3.
    EXPECT_EQ(lines[0], QStringLiteral("3 Affected"));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" seconds. ")));
    EXPECT_EQ(CountRows(), 2);
}

TEST_F(SqlWindowTest, AFailingStatementStopsTheScriptAndShowsItsMessageInRed)
{
    RunText(QStringLiteral("delete from orders where id = 1;\ninsert into no_such_table values (1);\ndelete from orders"));
    EXPECT_TRUE(Form->InfoIsError());
    EXPECT_TRUE(Form->InfoText().contains(QStringLiteral("no_such_table"))) << Form->InfoText().toStdString();
    // Two rows tell the outcomes apart: three would mean the first delete was undone, none that
    // the last delete ran after the failure.
    EXPECT_EQ(CountRows(), 2) << "statements before the failing one stay executed, those after it never run";
}

TEST_F(SqlWindowTest, AFailingQueryShowsItsMessageInRed)
{
    RunText(QStringLiteral("select nonexistent_column from orders"));
    EXPECT_FALSE(Form->GridShown());
    EXPECT_TRUE(Form->InfoIsError());
    EXPECT_TRUE(Form->InfoText().contains(QStringLiteral("nonexistent_column")));
    // The error has to replace a progress notice and not be appended to it.
    EXPECT_FALSE(Form->InfoText().startsWith(QStringLiteral("Executing...")));
}

// found_rows() answers for the select just before it on the same connection. With
// sql_calc_found_rows that is 3, the count without "limit 1". A statement slipped in by the window
// between the two could change the answer.
TEST_F(SqlWindowTest, NothingOfTheWindowsOwnComesBetweenTheStatementsOfAScript)
{
    RunText(QStringLiteral("set @n = 0;\nselect sql_calc_found_rows id from orders limit 1;\nselect found_rows()"));
    ASSERT_TRUE(Form->GridShown()) << Form->InfoText().toStdString();
    EXPECT_EQ(Form->GridModel().Text(0, 0), QStringLiteral("3"));
}

// The DEFINE line is not SQL, so the server would reject it. With &&tbl replaced by "orders" the
// query returns ids 1 and 2.
TEST_F(SqlWindowTest, DefinedValuesAreSubstitutedAndTheDefineLinesNeverReachTheServer)
{
    RunText(QStringLiteral("DEFINE tbl=orders\nselect * from &&tbl where id < 3"));
    ASSERT_TRUE(Form->GridShown()) << Form->InfoText().toStdString();
    EXPECT_EQ(Form->GridModel().rowCount(), 2);
}

TEST_F(SqlWindowTest, MacrosAreAskedForInOrder)
{
    // Both prompts get this same answer, so the condition becomes "id = 2 or id = 2" and one row
    // comes back. The order of asking is checked by the recorded prompts, not by the result.
    Prompts.TextAnswer = QStringLiteral("2");
    RunText(QStringLiteral("select name from orders where id = &id or id = &other"));
    EXPECT_EQ(Prompts.AskedTexts,
              (QStringList{QStringLiteral("Enter value for \"id\""), QStringLiteral("Enter value for \"other\"")}));
    ASSERT_TRUE(Form->GridShown()) << Form->InfoText().toStdString();
    ASSERT_EQ(Form->GridModel().rowCount(), 1);
    EXPECT_EQ(Form->GridModel().Text(0, 0), QStringLiteral("two"));
}

TEST_F(SqlWindowTest, OnlyTheSelectionRuns)
{
    const QString text = QStringLiteral("delete from orders;\nselect id from orders where id = 3");
    Form->SetSqlText(text);
    const int from = text.indexOf(QStringLiteral("select"));
    // Scintilla counts positions in bytes and QString in UTF-16 units. The two agree here because
    // the text is plain ASCII; a letter such as "ü" before the select would shift the selection.
    Form->Editor()->SendScintilla(QsciScintilla::SCI_SETSEL, from, text.size());
    Form->Run();
    ASSERT_TRUE(Form->GridShown());
    // Had the unselected delete run too, the table would be empty.
    EXPECT_EQ(CountRows(), 3);
}

// An index that the mode does not use is given as -1. Rows and columns count from zero, so row 1
// is the order with id 2.
struct CopyCase {
    TGridSelectMode mode;
    int column;
    int row;
    QString expected;
};

class SqlWindowCopyTest : public SqlWindowTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(SqlWindowCopyTest, CopyTakesWhatTheSelectionModeSays)
{
    RunText(QStringLiteral("select id, name from orders order by id"));
    Form->SelectGrid(GetParam().mode, GetParam().column, GetParam().row);
    EXPECT_EQ(Form->CopyGrid(), GetParam().expected);
    // With no selection only the empty return value is checked, since the clipboard may still hold
    // text from earlier.
    if (GetParam().mode != TGridSelectMode::None) {
        EXPECT_EQ(QApplication::clipboard()->text(), GetParam().expected);
    }
}

// The copied formats differ: a column and the whole grid carry their titles and end each line, the
// last included, with CR LF. A row is only its values joined by tabs, and a cell its bare value,
// both without a line end.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlWindowCopyTest,
    ::testing::Values(CopyCase{TGridSelectMode::Column, 1, -1, QStringLiteral("name\r\none\r\ntwo\r\nthree\r\n")},
                      CopyCase{TGridSelectMode::Row, -1, 1, QStringLiteral("2\ttwo")},
                      CopyCase{TGridSelectMode::Cell, 1, 2, QStringLiteral("three")},
                      CopyCase{TGridSelectMode::All, -1, -1, QStringLiteral("id\tname\r\n1\tone\r\n2\ttwo\r\n3\tthree\r\n")},
                      CopyCase{TGridSelectMode::None, -1, -1, QString()}));

TEST_F(SqlWindowTest, ClickingTheGridChoosesTheSelectionMode)
{
    RunText(QStringLiteral("select id, name from orders order by id"));
    // Emitting the header's signal reaches the connected slots without a visible window or a mouse
    // position. The row click that follows must replace the column mode, not add to it.
    emit Form->Grid()->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(Form->GridSelectMode(), TGridSelectMode::Column);
    emit Form->Grid()->verticalHeader()->sectionClicked(0);
    EXPECT_EQ(Form->GridSelectMode(), TGridSelectMode::Row);
    EXPECT_EQ(Form->CopyGrid(), QStringLiteral("1\tone"));
}

// What the user does on the grid of "select id, name from orders order by id" before Copy.
struct GridStep {
    // Key reads key and modifiers; Click reads row, column and modifiers; Drag reads both pairs of
    // cells; Title reads only column, RowMark only row, and Corner nothing more.
    enum Kind { Key, Click, Drag, Corner, Title, RowMark } kind;
    int row = 0;
    int column = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    Qt::Key key = Qt::Key_unknown;
    int toRow = 0;
    int toColumn = 0;
};

// This helper and the two after it fill GridStep by position, so reordering its members would
// silently or visibly break them.
GridStep PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return {GridStep::Key, 0, 0, modifiers, key};
}
GridStep ClickCell(int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return {GridStep::Click, row, column, modifiers};
}
GridStep DragCells(int row, int column, int toRow, int toColumn)
{
    return {GridStep::Drag, row, column, Qt::NoModifier, Qt::Key_unknown, toRow, toColumn};
}

struct GridCopyCase {
    const char *What;
    std::vector<GridStep> Steps;
    bool ByPopup;        // Copy from the grid's popup instead of Ctrl+C
    QString Copied;
    int PaintedCells;    // the cells the grid shows selected: exactly those Copy takes
};

// The grid shows selected exactly what Copy then copies, whatever the mouse and keys did: a
// selection is a column, a row, a cell or everything, never a range Copy would not take.
TEST_F(SqlWindowTest, TheGridShowsSelectedWhatCopyCopies)
{
    const QString all = QStringLiteral("id\tname\r\n1\tone\r\n2\ttwo\r\n3\tthree\r\n");
    // Six painted cells are the whole grid, 3 rows by 2 columns. When a gesture could span several
    // cells, the one where it ends counts: the drag from (0,0) to (1,1) copies "two", and
    // Shift+click on (2,1) copies "three".
    const GridCopyCase cases[] = {
        {"Ctrl+A", {PressKey(Qt::Key_A, Qt::ControlModifier)}, false, all, 6},
        {"Ctrl+A, Copy from the popup", {PressKey(Qt::Key_A, Qt::ControlModifier)}, true, all, 6},
        {"a click on a cell, then Ctrl+A", {ClickCell(1, 1), PressKey(Qt::Key_A, Qt::ControlModifier)}, false, all, 6},
        {"the top-left corner", {{GridStep::Corner}}, false, all, 6},
        {"a click on a cell", {ClickCell(1, 1)}, false, QStringLiteral("two"), 1},
        {"a click, then Shift+click two rows down", {ClickCell(0, 0), ClickCell(2, 1, Qt::ShiftModifier)}, false,
         QStringLiteral("three"), 1},
        {"a click, then Ctrl+click", {ClickCell(0, 0), ClickCell(1, 1, Qt::ControlModifier)}, false, QStringLiteral("two"), 1},
        {"a click, then Ctrl+click on the same cell", {ClickCell(1, 1), ClickCell(1, 1, Qt::ControlModifier)}, false,
         QStringLiteral("two"), 1},
        {"a drag over four cells", {DragCells(0, 0, 1, 1)}, false, QStringLiteral("two"), 1},
        {"Ctrl+A, then the down arrow", {PressKey(Qt::Key_A, Qt::ControlModifier), PressKey(Qt::Key_Down)}, false,
         QStringLiteral("2"), 1},
        {"Shift+Down after a click", {ClickCell(0, 1), PressKey(Qt::Key_Down, Qt::ShiftModifier)}, false, QStringLiteral("two"), 1},
        {"a column title", {{GridStep::Title, 0, 1}}, false, QStringLiteral("name\r\none\r\ntwo\r\nthree\r\n"), 3},
        {"a row's mark", {{GridStep::RowMark, 1, 0}}, false, QStringLiteral("2\ttwo"), 2},
        {"a column title, then Ctrl+A", {{GridStep::Title, 0, 0}, PressKey(Qt::Key_A, Qt::ControlModifier)}, false, all, 6},
    };
    Form->resize(800, 600);
    Form->show();
    Form->activateWindow();
    // The key presses need an active window with the focus, and the mouse steps need a laid-out
    // grid to compute their positions from.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QTableView *grid = Form->Grid();
    QAction *popupCopy = Form->findChild<QAction *>(QStringLiteral("actCopyGrid"));
    ASSERT_NE(popupCopy, nullptr);
    // visualRect gives viewport coordinates, which is why the clicks and drags below are sent to
    // the grid's viewport and not to the grid itself.
    auto cellCentre = [&](int row, int column) { return grid->visualRect(Form->GridModel().index(row, column)).center(); };
    for (const GridCopyCase &c : cases) {
        SCOPED_TRACE(c.What);
        // The query runs again for each case, so the steps begin on a freshly filled grid.
        RunText(QStringLiteral("select id, name from orders order by id"));
        ASSERT_TRUE(Form->GridShown()) << Form->InfoText().toStdString();
        grid->setFocus();
        for (const GridStep &step : c.Steps) {
            switch (step.kind) {
            case GridStep::Key: QTest::keyClick(grid, step.key, step.modifiers); break;
            case GridStep::Click:
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, step.modifiers, cellCentre(step.row, step.column));
                break;
            case GridStep::Drag:
                QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(step.row, step.column));
                // Moves in two stages, down the starting column and then across, so the view
                // passes through an intermediate cell as in a real drag: (0,0), (1,0), (1,1).
                QTest::mouseMove(grid->viewport(), cellCentre(step.toRow, step.column));
                QTest::mouseMove(grid->viewport(), cellCentre(step.toRow, step.toColumn));
                QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(step.toRow, step.toColumn));
                break;
            case GridStep::Corner: {
                // Qt's table view keeps its corner button as a private child, reachable only by
                // its base class. This takes the first button found, so another button placed
                // inside the grid could be picked instead.
                auto *corner = grid->findChild<QAbstractButton *>();
                ASSERT_NE(corner, nullptr);
                QTest::mouseClick(corner, Qt::LeftButton);
                break;
            }
            case GridStep::Title: {
                QHeaderView *titles = grid->horizontalHeader();
                // Aims at the middle of the section, because near its edges a header may take the
                // press as the start of a resize.
                const QPoint at(titles->sectionViewportPosition(step.column) + titles->sectionSize(step.column) / 2,
                                titles->height() / 2);
                QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                break;
            }
            case GridStep::RowMark: {
                QHeaderView *marks = grid->verticalHeader();
                const QPoint at(marks->width() / 2, marks->sectionViewportPosition(step.row) + marks->sectionSize(step.row) / 2);
                QTest::mouseClick(marks->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                break;
            }
            }
        }
        // Several cases in a row expect the same text. Without this marker, a copy that did
        // nothing would pass on what the previous case left.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        if (c.ByPopup)
            popupCopy->trigger();
        else
            QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), c.Copied);
        const QModelIndexList painted = grid->selectionModel()->selectedIndexes();
        EXPECT_EQ(painted.size(), c.PaintedCells);
        // The size is tested again because the expectation above does not stop the test, and
        // first() on an empty list is invalid.
        if (c.PaintedCells == 1 && painted.size() == 1)
            EXPECT_EQ(painted.first(), grid->currentIndex()) << "the one cell shown selected is the current cell";
    }
}

TEST_F(SqlWindowTest, SaveAndLoadKeepTheText)
{
    QTemporaryDir dir;
    Prompts.FileAnswer = dir.filePath(QStringLiteral("orders.sql"));
    // The non-ASCII letter makes the test fail if saving and loading use different encodings.
    Form->SetSqlText(QStringLiteral("select 'ü' from orders"));
    Form->SaveFile();
    EXPECT_EQ(Prompts.Messages, QStringList{QStringLiteral("Sql File \"%1\" Saved").arg(Prompts.FileAnswer)});
    // A second form without a factory shows that the text comes from the file and that loading
    // needs no connection.
    TSqlForm other;
    other.LoadSqlFile(Prompts.FileAnswer);
    EXPECT_EQ(other.SqlText(), QStringLiteral("select 'ü' from orders"));
}

TEST_F(SqlWindowTest, SavingAnEmptyEditorAsksNothing)
{
    // Nothing can be saved under this path, so a save that went ahead should leave a message or an
    // error in the recorder. Both lists staying empty shows that SaveFile stopped before that.
    Prompts.FileAnswer = QStringLiteral("/nonexistent/never.sql");
    Form->SaveFile();
    EXPECT_TRUE(Prompts.Messages.isEmpty());
    EXPECT_TRUE(Prompts.Errors.isEmpty());
}

} // namespace

namespace {

struct ScriptCase {
    const char *What;
    QString Typed;
    QString Cell;       // the first cell of the grid
    bool WithCount;     // the status names the record count ("select" at most once in the text)
};

// A text of several statements, counted as the script splits them (quotes and comments known), runs
// as a script even when it starts with "select"; the last statement that returns rows fills the grid.
// The text is typed and run with F5, as a user does.
TEST_F(SqlWindowTest, ATextOfSeveralStatementsRunsAsAScriptAndItsLastRowsFillTheGrid)
{
    // In the second case the update returns no rows, so the grid keeps those of the select, and
    // the single "select" keeps the count. "show tables" must give exactly one row, so the test's
    // database may hold no table besides orders.
    const ScriptCase cases[] = {
        {"two queries", QStringLiteral("select 1; select 2;"), QStringLiteral("2"), false},
        {"a query then a statement without rows",
         QStringLiteral("select name from orders where id = 1; update orders set note = 'seen' where id = 1;"),
         QStringLiteral("one"), true},
        {"the issue's script", QStringLiteral("select version(); show tables;"), QStringLiteral("orders"), true},
        {"one statement with a quoted and a commented semicolon",
         QStringLiteral("select 'a;b' as x -- one statement; not two"), QStringLiteral("a;b"), true},
    };
    Form->resize(800, 600);
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    for (const ScriptCase &c : cases) {
        SCOPED_TRACE(c.What);
        // Typing inserts at the cursor, so the previous case's text has to go first.
        Form->SetSqlText(QString());
        Form->Editor()->setFocus();
        QTest::keyClicks(Form->Editor(), c.Typed);
        // Stops the case if the editor altered the keystrokes, for instance by completing a quote,
        // since the run would then test another text.
        ASSERT_EQ(Form->SqlText(), c.Typed);
        QTest::keyClick(Form->Editor(), Qt::Key_F5);
        ASSERT_TRUE(Form->GridShown()) << Form->InfoText().toStdString();
        EXPECT_FALSE(Form->InfoIsError());
        ASSERT_EQ(Form->GridModel().rowCount(), 1);
        EXPECT_EQ(Form->GridModel().Text(0, 0), c.Cell);
        EXPECT_EQ(Form->StatusText().startsWith(QStringLiteral("1 record(s)  ")), c.WithCount) << Form->StatusText().toStdString();
    }
    // The grid cannot show that the update in the second case ran, so its effect is read from the
    // table. No later case changes the note.
    TUniQuery note(Admin.get());
    note.SetSQL(QStringLiteral("select note from %1 where id = 1").arg(Qualified(QStringLiteral("orders"))));
    note.Open();
    EXPECT_EQ(note.Fields(0).AsString(), QStringLiteral("seen")) << "the statement after the query ran";
}

}  // namespace
