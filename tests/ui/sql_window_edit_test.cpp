// Editing the SQL window's result as a user does: click a cell, press the navigator's Edit, type,
// press Post, and the table on the server holds the new value. Only a result of one table with its
// whole primary key can be edited; a refused or lost row is said in red and nothing is lost.
#include "WindowsFixture.h"
#include "mysql/db/UUniQuery.h"
#include "ui/UQueryGridModel.h"
#include "ui/USqlForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

namespace {

// Drives a shown SQL window with synthesized keys and clicks and checks what reaches the server.
// SetUp fills two tables, connects the factory and activates the form, so a test starts from the
// same three orders rows. RunTyped puts a result in the grid, ClickCell and Press move through it,
// and TypeInCell writes into whichever cell editor has the focus, so a cell must be opened first.
// Outcomes are compared in the grid model, in the info and status texts, and in the table itself,
// which ServerName reads through Admin instead of the form.
class SqlWindowEditTest : public wintest::TDatabaseWindowTest {
protected:
    void SetUp() override
    {
        TDatabaseWindowTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so without
        // this check the code below would run without its preconditions.
        if (IsSkipped() || HasFatalFailure()) return;
        // With "order by id", ids 1 to 3 are grid rows 0 to 2. The varchar(20) limit is what the
        // refused-row tests exceed, and loose differs by having no primary key.
        Exec({QStringLiteral("create table %1 (id int primary key, name varchar(20), note text)").arg(Qualified(QStringLiteral("orders"))),
              QStringLiteral("insert into %1 values (1,'one','first'),(2,'two',null),(3,'three','x')").arg(Qualified(QStringLiteral("orders"))),
              QStringLiteral("create table %1 (id int, name varchar(20))").arg(Qualified(QStringLiteral("loose"))),
              QStringLiteral("insert into %1 values (1,'one')").arg(Qualified(QStringLiteral("loose")))});
        ConnectFactory();
        Form = std::make_unique<TSqlForm>();
        Form->SetFactory(Factory.get());
        Form->resize(900, 700);
        Form->show();
        Form->activateWindow();
        // Key events and QApplication::focusWidget() depend on an active window; without this wait
        // TypeInCell could find no focused editor.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }

    void TearDown() override
    {
        // The form was given a raw pointer to the factory, so it is destroyed before the base
        // class tears its own things down.
        Form.reset();
        TDatabaseWindowTest::TearDown();
    }

    // Types the text into the editor and presses F5.
    void RunTyped(const QString &text)
    {
        QsciScintilla *editor = Form->Editor();
        editor->setFocus();
        // Ctrl+A selects the previous statement so that the typed one replaces it, which lets a
        // test call this repeatedly in a loop.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_F5);
    }

    QToolButton *Button(const char *name) const
    {
        // Callers pass the name without its suffix: "nbEdit" looks up the object "nbEditButton".
        auto *button = Form->findChild<QToolButton *>(QLatin1String(name) + QStringLiteral("Button"));
        EXPECT_NE(button, nullptr) << name;
        return button;
    }
    void Press(const char *name) { QTest::mouseClick(Button(name), Qt::LeftButton); }

    void ClickCell(int row, int column)
    {
        QTableView *grid = Form->Grid();
        // visualRect gives viewport coordinates, so the click must go to the viewport and not to
        // the grid widget itself.
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    // Types into the open cell editor and confirms with Enter when asked.
    void TypeInCell(const QString &text, bool enter)
    {
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "no cell editor has the focus";
        QTest::keyClicks(editor, text);
        // Without Enter the text stays in the open editor, so the next action (Post, close or a
        // new run) has to collect it before saving.
        if (!enter) return;
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();  // the view takes the text on its next turn of the event loop
    }

    QString ServerName(int id) const
    {
        TUniQuery query(Admin.get());
        query.SetSQL(QStringLiteral("select name from %1 where id = %2").arg(Qualified(QStringLiteral("orders"))).arg(id));
        query.Open();
        // The marker keeps a deleted row distinct from a row whose name is empty.
        return query.IsEmpty() ? QStringLiteral("<no row>") : query.Fields(0).AsString();
    }

    std::unique_ptr<TSqlForm> Form;
};

TEST_F(SqlWindowEditTest, EditTypePostWritesTheRowToTheTable)
{
    RunTyped(QStringLiteral("select id, name, note from orders order by id"));
    ASSERT_TRUE(Form->GridShown()) << Form->InfoText().toStdString();
    ClickCell(1, 1);
    ASSERT_TRUE(Button("nbEdit")->isEnabled());
    EXPECT_FALSE(Button("nbPost")->isEnabled());
    Press("nbEdit");
    // Row 1 holds "two"; expecting "deux" afterwards also proves that typing replaces the old text
    // instead of extending it.
    TypeInCell(QStringLiteral("deux"), false);
    Press("nbPost");

    EXPECT_EQ(ServerName(2), QStringLiteral("deux"));
    // The neighbouring row must keep its value, which shows that the update was limited to the
    // edited key.
    EXPECT_EQ(ServerName(1), QStringLiteral("one"));
    EXPECT_EQ(Form->GridModel().Text(1, 1), QStringLiteral("deux"));
    EXPECT_FALSE(Button("nbPost")->isEnabled());
    EXPECT_TRUE(Button("nbEdit")->isEnabled());
    EXPECT_FALSE(Form->InfoIsError()) << Form->InfoText().toStdString();
}

TEST_F(SqlWindowEditTest, TypingInACellAndMovingOnPostsTheRecord)
{
    RunTyped(QStringLiteral("select * from orders order by id"));
    ASSERT_TRUE(Form->GridShown()) << Form->InfoText().toStdString();
    ClickCell(0, 1);
    // F2 opens the cell without the Edit button, so it is the typed change that has to put the
    // record in edit.
    QTest::keyClick(Form->Grid(), Qt::Key_F2);
    TypeInCell(QStringLiteral("uno"), true);
    EXPECT_TRUE(Button("nbPost")->isEnabled()) << "a typed change puts the record in edit";
    EXPECT_EQ(ServerName(1), QStringLiteral("one")) << "nothing is written before the record is posted";
    Press("nbNext");
    EXPECT_EQ(ServerName(1), QStringLiteral("uno"));
    // RecNo counts from 1 while grid rows count from 0, so record 2 is grid row 1.
    EXPECT_EQ(Form->GridModel().Query()->RecNo(), 2);
    Press("nbLast");
    EXPECT_EQ(Form->Grid()->currentIndex().row(), 2);
    EXPECT_FALSE(Button("nbNext")->isEnabled());
    Press("nbFirst");
    EXPECT_EQ(Form->Grid()->currentIndex().row(), 0);
    EXPECT_FALSE(Button("nbPrior")->isEnabled());
}

TEST_F(SqlWindowEditTest, CancelDropsTheChange)
{
    RunTyped(QStringLiteral("select id, name from orders order by id"));
    ClickCell(2, 1);
    Press("nbEdit");
    TypeInCell(QStringLiteral("drei"), true);
    // Enter has already moved the text into the model, so Cancel must restore the old value there
    // and not merely close an editor.
    EXPECT_EQ(Form->GridModel().Text(2, 1), QStringLiteral("drei"));
    Press("nbCancel");
    EXPECT_EQ(Form->GridModel().Text(2, 1), QStringLiteral("three"));
    EXPECT_EQ(ServerName(3), QStringLiteral("three"));
    EXPECT_FALSE(Button("nbCancel")->isEnabled());
}

TEST_F(SqlWindowEditTest, RunningAgainOrClosingSavesTheRecordBeingEditedFirst)
{
    struct Case {
        const char *what;
        QString typed;
        std::function<void()> act;
    };
    // Closing comes last because the loop types into the same form again for each case. The second
    // case starts from the "eins" saved by the first.
    const Case cases[] = {
        {"running a new text", QStringLiteral("eins"), [this] { RunTyped(QStringLiteral("select name from orders where id = 1")); }},
        {"closing the window", QStringLiteral("un"), [this] { EXPECT_TRUE(Form->close()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RunTyped(QStringLiteral("select id, name from orders order by id"));
        ClickCell(0, 1);
        Press("nbEdit");
        TypeInCell(c.typed, false);
        c.act();
        EXPECT_EQ(ServerName(1), c.typed);
    }
}

TEST_F(SqlWindowEditTest, AWindowWhoseRecordIsRefusedStaysOpen)
{
    RunTyped(QStringLiteral("select id, name from orders order by id"));
    ClickCell(0, 1);
    Press("nbEdit");
    // The text has 29 characters against a limit of 20, so the save attempted by close() fails and
    // the window has to stay.
    TypeInCell(QStringLiteral("a name far longer than twenty"), false);
    EXPECT_FALSE(Form->close());
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Form->StatusText().contains(QStringLiteral("Data too long"))) << Form->StatusText().toStdString();
    // Cancel drops the refused text; with nothing left to save, the second close succeeds.
    Press("nbCancel");
    EXPECT_TRUE(Form->close());
    EXPECT_EQ(ServerName(1), QStringLiteral("one"));
}

TEST_F(SqlWindowEditTest, ARefusedOrLostRowIsSaidInRedAndStaysInEdit)
{
    struct Case {
        const char *what;
        QString typed;
        // Runs between typing and Post, so the row can vanish while its record is already in edit.
        std::function<void()> beforePost;
        QString message;
    };
    // The deletion goes last: once id 2 is gone, grid row 1 would show id 3 in any later run.
    const Case cases[] = {
        {"too long for the column", QStringLiteral("a name far longer than twenty"), [] {}, QStringLiteral("Data too long")},
        {"deleted by somebody else", QStringLiteral("gone"),
         [this] { Exec({QStringLiteral("delete from %1 where id = 2").arg(Qualified(QStringLiteral("orders")))}); },
         QStringLiteral("deleted or its key was changed")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RunTyped(QStringLiteral("select id, name from orders order by id"));
        ClickCell(1, 1);
        Press("nbEdit");
        TypeInCell(c.typed, true);
        c.beforePost();
        Press("nbPost");
        EXPECT_TRUE(Form->InfoIsError());
        EXPECT_TRUE(Form->InfoText().contains(c.message)) << Form->InfoText().toStdString();
        EXPECT_TRUE(Form->StatusText().contains(c.message)) << Form->StatusText().toStdString();
        EXPECT_TRUE(Form->GridShown());
        EXPECT_TRUE(Button("nbPost")->isEnabled()) << "the record stays in edit";
        EXPECT_EQ(Form->GridModel().Text(1, 1), c.typed) << "what the user typed is kept";
        // Moving on tries to save the record again; the same refusal must keep the cursor on row
        // 1.
        Press("nbNext");
        // Lets pending events run, so the row is checked after any queued change of the selection.
        QTest::qWait(0);
        EXPECT_EQ(Form->Grid()->currentIndex().row(), 1) << "a record that can not be saved is not left";
        EXPECT_EQ(Form->GridModel().Text(1, 1), c.typed);
        Press("nbCancel");
        // Cancel must bring back the timing text in place of the error, and it also takes the
        // record out of edit before the next case runs.
        EXPECT_TRUE(Form->StatusText().endsWith(QStringLiteral(" second(s)"))) << Form->StatusText().toStdString();
    }
}

TEST_F(SqlWindowEditTest, OnlyAOneTableResultWithItsWholeKeyCanBeEdited)
{
    struct Case {
        QString sql;
        bool editable;
    };
    // The key may stand in any position, but a missing key column, one computed column, a
    // self-join, a table without a key or no table at all makes the whole result read-only. Each
    // statement yields a row, so cell (0, 0) can be clicked.
    const Case cases[] = {
        {QStringLiteral("select name, id from orders"), true},
        {QStringLiteral("select name from orders"), false},
        {QStringLiteral("select id, upper(name) from orders"), false},
        {QStringLiteral("select a.id, b.name from orders a join orders b on a.id = b.id"), false},
        {QStringLiteral("select id, name from loose"), false},
        {QStringLiteral("select 1 as id"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        RunTyped(c.sql);
        ASSERT_TRUE(Form->GridShown()) << Form->InfoText().toStdString();
        EXPECT_EQ(Button("nbEdit")->isEnabled(), c.editable);
        ClickCell(0, 0);
        // A plain letter opens a cell editor only in an editable result, so a focused QLineEdit
        // tells the two apart.
        QTest::keyClick(Form->Grid(), Qt::Key_X);
        EXPECT_EQ(qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr, c.editable);
        // Running the next statement would save the pending "X" into the table, so it is dropped
        // first.
        if (c.editable) Press("nbCancel");
    }
}

TEST_F(SqlWindowEditTest, PasteSetsTheCurrentCellOfTheRecordBeingEdited)
{
    RunTyped(QStringLiteral("select id, name from orders order by id"));
    ClickCell(0, 1);
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    auto *paste = Form->findChild<QAction *>(QStringLiteral("actPasteGrid"));
    ASSERT_NE(paste, nullptr);
    EXPECT_EQ(paste->text(), QStringLiteral("Paste"));
    EXPECT_EQ(paste->toolTip(), QStringLiteral("Paste To Grid"));
    paste->trigger();
    // Comparing the whole list also checks that the refused paste reports exactly one error.
    EXPECT_EQ(Prompts.Errors, QStringList{QStringLiteral("Error: Dataset not in edit or insert mode")});
    EXPECT_EQ(Form->GridModel().Text(0, 1), QStringLiteral("one"));

    Press("nbEdit");
    // Edit opened a cell editor; Escape closes it but leaves the record in edit, so the paste goes
    // to the grid's current cell.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    paste->trigger();
    Press("nbPost");
    EXPECT_EQ(ServerName(1), QStringLiteral("pasted"));
}

}  // namespace
