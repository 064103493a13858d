// The "Create Table" dialog over the MySQL table creator: loading a proposal or a description,
// editing the grids, the checks before creating, View SQL, and creating tables in the MariaDB
// test server (read back through information_schema).
#include "WindowsFixture.h"

#include "mysql/UMysqlTableClasses.h"
#include "mysql/UMysqlTableCreator.h"
#include "mysql/UTableCreateHelper.h"
#include "mysql/UTableInfo.h"
#include "mysql/db/UUniQuery.h"
#include "ui/UCreateTableCommand.h"
#include "ui/UCreateTableDlg.h"
#include "ui/UDBObjectView.h"
#include "ui/UDestTableCreator.h"
#include "ui/UNewTableCreator.h"
#include "ui/USqlMessageForm.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

namespace {

using TDlg = TCreateTableDlg;

// A cell without an item reads as an empty string, so the list keeps one entry per row. Comparing
// it with an expected list therefore checks the row count as well as the texts.
QStringList Column(const QTableWidget *grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid->rowCount(); ++row)
        texts << (grid->item(row, column) ? grid->item(row, column)->text() : QString());
    return texts;
}

// The cell must already have an item, because its pointer is used directly. Load or insert the row
// first.
bool Checked(const QTableWidget *grid, int row, int column)
{
    return grid->item(row, column)->checkState() == Qt::Checked;
}

// Writes through the existing item, so the grid signals the change to the dialog just as it would
// for an edit by hand.
void SetCell(QTableWidget *grid, int row, int column, const QString &text) { grid->item(row, column)->setText(text); }
void SetBox(QTableWidget *grid, int row, int column, bool checked)
{
    grid->item(row, column)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// The dialog over a MySQL creator, without a database (checks, grids, SQL text).
class CreateTableDialogTest : public ::testing::Test {
public:
    // The prompt recorder goes in before the dialog exists, so that messages land in
    // Prompts.Messages instead of waiting for a user. The creator is built first because the
    // dialog receives a plain pointer to it.
    void SetUp() override
    {
        RegisterMysqlDBClasses();
        InitMysqlTableClasses();
        Prompts.Install();
        Creator = std::make_unique<TMysqlTableCreator>();
        Dialog = std::make_unique<TDlg>();
        Dialog->SetTableCreator(Creator.get());
    }
    // The prompt hooks are static and outlive the fixture. Without this reset the next test could
    // still call into a recorder that is already destroyed.
    void TearDown() override { TUserPrompts::RestoreDefaults(); }

    // Entries have the form "name=type". SetFieldList takes an address, so the list lives in the
    // fixture and not in a local; the dialog can then still consult it later, as when the type
    // mode returns to Auto Detect.
    void Load(const QStringList &proposal)
    {
        Proposal = proposal;
        Dialog->SetFieldList(&Proposal);
        Dialog->LoadFieldList();
    }
    QTableWidget *Columns() const { return Dialog->grdColumns; }
    QTableWidget *Indexes() const { return Dialog->grdIndexes; }
    // The insert makes its new row the current one, so the row number is read after the click.
    // Empty arguments are allowed, and the refusal cases use them to leave a cell blank.
    void AddIndex(const QString &name, const QString &columns, const QString &type)
    {
        Dialog->btnInsertIndexClick();
        const int row = Indexes()->currentRow();
        SetCell(Indexes(), row, TDlg::clmIndexName, name);
        SetCell(Indexes(), row, TDlg::clmColumns, columns);
        SetCell(Indexes(), row, TDlg::clmIndexType, type);
    }
    // Runs the menu handler and returns what the SQL editor then holds. The result is empty when
    // no statement could be built, as with a default that does not fit its type.
    QString ViewSql()
    {
        Dialog->pmiViewSQLClick();
        return Dialog->synSql->text();
    }

    wintest::TPromptRecorder Prompts;
    // Members are destroyed in reverse order, so the dialog goes before the creator it points to.
    // Keep this order when adding fields.
    std::unique_ptr<TMysqlTableCreator> Creator;
    std::unique_ptr<TDlg> Dialog;
    QStringList Proposal;
};

// "A" and "a" both normalise to "a", so the second becomes "a_001". In the table name the capitals
// are lowered, the spaces turn into underscores and the parentheses disappear, which gives
// "sales_report_2024".
TEST_F(CreateTableDialogTest, AProposalGivesNormalisedUniqueNamesWithTheirTypes)
{
    Dialog->SetTableName(QStringLiteral("Sales Report (2024)"));
    Load({"A=int", "a=varchar(255)", "Unit Price=double", "Empty="});
    EXPECT_EQ(Dialog->GetTableName(), QStringLiteral("sales_report_2024"));
    EXPECT_EQ(Column(Columns(), TDlg::clmFieldName), (QStringList{"a", "a_001", "unit_price", "empty"}));
    // "Empty=" carries no type after the equals sign, so its row falls back to the creator's
    // default type.
    EXPECT_EQ(Column(Columns(), TDlg::clmDataType),
              (QStringList{"int", "varchar(255)", "double", Creator->DefaultType()}));
    for (int row = 0; row < 4; ++row)
        for (int box : {TDlg::clmNotNull, TDlg::clmPK, TDlg::clmAutoInc}) EXPECT_FALSE(Checked(Columns(), row, box));
    EXPECT_EQ(Dialog->cbbFieldTypeMode->currentText(), QStringLiteral("Auto Detect"));
    EXPECT_EQ(Dialog->pcTable->currentWidget(), Dialog->tsColumns);
    EXPECT_FALSE(Columns()->isColumnHidden(TDlg::clmAutoInc)) << "MySQL has auto-increment columns";
}

// Row 0 goes from int to bigint by hand, then to text with the mode, then back to int. Auto Detect
// rereads the proposal, so the hand-made bigint is lost.
TEST_F(CreateTableDialogTest, TheFieldTypeModeSetsEveryRowAndAutoDetectRestoresTheProposal)
{
    Load({"id=int", "name=varchar(255)"});
    SetCell(Columns(), 0, TDlg::clmDataType, QStringLiteral("bigint"));
    wintest::Choose(Dialog->cbbFieldTypeMode, QStringLiteral("text"));
    EXPECT_EQ(Column(Columns(), TDlg::clmDataType), (QStringList{"text", "text"}));
    wintest::Choose(Dialog->cbbFieldTypeMode, QStringLiteral("Auto Detect"));
    EXPECT_EQ(Column(Columns(), TDlg::clmDataType), (QStringList{"int", "varchar(255)"}));
}

TEST_F(CreateTableDialogTest, UncheckingNotNullClearsTheKeyBoxesButNotTheOtherWay)
{
    Load({"id=int"});
    // The key boxes are set while Not Null is still off, which shows that they do not pull it
    // along.
    SetBox(Columns(), 0, TDlg::clmPK, true);
    SetBox(Columns(), 0, TDlg::clmAutoInc, true);
    EXPECT_FALSE(Checked(Columns(), 0, TDlg::clmNotNull)) << "checking the key does not check Not Null";
    // Not Null has to be on before it can be switched off: setting a box to the state it already
    // has changes nothing, so the clearing below would not be triggered.
    SetBox(Columns(), 0, TDlg::clmNotNull, true);
    EXPECT_TRUE(Checked(Columns(), 0, TDlg::clmPK));
    SetBox(Columns(), 0, TDlg::clmNotNull, false);
    EXPECT_FALSE(Checked(Columns(), 0, TDlg::clmPK));
    EXPECT_FALSE(Checked(Columns(), 0, TDlg::clmAutoInc));
}

TEST_F(CreateTableDialogTest, InsertGoesBelowTheSelectionAndDeleteNeedsOne)
{
    // With an empty grid the delete returns silently. The request to select a column appears
    // further down, once rows exist but none is current.
    Dialog->btnDeleteColumnClick();
    EXPECT_TRUE(Prompts.Messages.isEmpty()) << "nothing to delete, nothing said";
    Dialog->btnInsertColumnClick();
    ASSERT_EQ(Columns()->rowCount(), 1);
    SetCell(Columns(), 0, TDlg::clmFieldName, QStringLiteral("first"));
    Columns()->setCurrentCell(0, 0);
    Dialog->btnInsertColumnClick();
    SetCell(Columns(), 1, TDlg::clmFieldName, QStringLiteral("second"));
    // Clearing the current cell is what "no selection" means to the dialog. The next insert then
    // goes to row 0 and pushes "first" and "second" down to rows 1 and 2.
    Columns()->setCurrentCell(-1, -1);
    Dialog->btnInsertColumnClick();
    EXPECT_EQ(Column(Columns(), TDlg::clmFieldName), (QStringList{"", "first", "second"}))
        << "without a selection the new row goes on top";
    Columns()->setCurrentCell(-1, -1);
    Dialog->btnDeleteColumnClick();
    EXPECT_EQ(Prompts.Messages, (QStringList{"Please select the COLUMN you want to delete."}));
    // Row 1 is "first" after the insert on top, so deleting it leaves the blank row and "second".
    Columns()->setCurrentCell(1, 0);
    Dialog->btnDeleteColumnClick();
    EXPECT_EQ(Column(Columns(), TDlg::clmFieldName), (QStringList{"", "second"}));
    AddIndex(QStringLiteral("ix"), QStringLiteral("second"), QStringLiteral("UNIQUE"));
    Indexes()->setCurrentCell(-1, -1);
    Dialog->btnDeleteIndexClick();
    // The column message is entry 0, so the index message is entry 1. value() yields an empty
    // string if it is absent, which fails the comparison instead of stopping the test on a bad
    // index.
    EXPECT_EQ(Prompts.Messages.value(1), QStringLiteral("Please select the INDEX you want to delete."));
}

// One way to spoil a valid design and the refusal it must cause. Row and column count from 0 as in
// the grid, while the row numbers in the messages count from 1: "Row: 2" belongs to row 1 here.
struct RefusalCase {
    const char *title;
    // Receives the running fixture and changes its dialog after the valid proposal is loaded. It
    // is called with the base fixture type, so whatever it uses there has to be public.
    std::function<void(CreateTableDialogTest &)> prepare;
    QString message;
    // A function instead of a widget pointer, because the cases are built before any dialog
    // exists.
    QWidget *(*page)(TDlg &);  // null: the table name has the focus
    int row;
    int column;
};

class CreateTableRefusalTest : public CreateTableDialogTest, public ::testing::WithParamInterface<RefusalCase> {};

// The design is valid until prepare changes it, so the refusal comes from that one change.
// Comparing the whole message list also proves that checking stops at the first problem instead of
// reporting several.
TEST_P(CreateTableRefusalTest, RefusesWithTheMessageAndSelectsTheCell)
{
    Dialog->SetTableName(QStringLiteral("t"));
    Load({"id=int", "name=varchar(255)"});
    GetParam().prepare(*this);
    Dialog->OKBtnClick();
    EXPECT_EQ(Prompts.Messages, QStringList{GetParam().message});
    EXPECT_FALSE(Dialog->Created());
    // A QDialog that has not been finished has result 0, and Accepted would be 1.
    EXPECT_EQ(Dialog->result(), 0) << "the dialog stays open";
    if (GetParam().page) {
        EXPECT_EQ(Dialog->pcTable->currentWidget(), GetParam().page(*Dialog));
        // The expected page also decides which grid must hold the selected cell.
        QTableWidget *grid = GetParam().page(*Dialog) == Dialog->tsColumns ? Columns() : Indexes();
        EXPECT_EQ(grid->currentRow(), GetParam().row);
        EXPECT_EQ(grid->currentColumn(), GetParam().column);
    }
}

QWidget *ColumnsPage(TDlg &dialog) { return dialog.tsColumns; }
QWidget *IndexesPage(TDlg &dialog) { return dialog.tsIndexes; }

// Blanks count as empty: two spaces as table name and one space as field name are refused like
// missing text. 65 characters is one past the limit of 64. " id " is trimmed before comparison and
// so collides with "id" in the first row. With no columns there is no cell to select, hence -1 for
// both positions.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreateTableRefusalTest,
    ::testing::Values(
        RefusalCase{"NoTableName", [](auto &t) { t.Dialog->edtTableName->setText(QStringLiteral("  ")); },
                    QStringLiteral("Please input Table Name"), nullptr, 0, 0},
        RefusalCase{"TableNameTooLong", [](auto &t) { t.Dialog->edtTableName->setText(QString(65, QLatin1Char('t'))); },
                    QStringLiteral("Table Name length can not > 64."), nullptr, 0, 0},
        RefusalCase{"NoColumns", [](auto &t) { t.Load({}); }, QStringLiteral("No Field, Please add"), ColumnsPage, -1, -1},
        RefusalCase{"EmptyFieldName", [](auto &t) { SetCell(t.Columns(), 1, TDlg::clmFieldName, QStringLiteral(" ")); },
                    QStringLiteral("Please input Field Name, Row: 2"), ColumnsPage, 1, TDlg::clmFieldName},
        RefusalCase{"EmptyType", [](auto &t) { SetCell(t.Columns(), 0, TDlg::clmDataType, QString()); },
                    QStringLiteral("Please select Data Type, Row: 1"), ColumnsPage, 0, TDlg::clmDataType},
        RefusalCase{"BlobKey",
                    [](auto &t) {
                        // The type alone is acceptable; it is the key on a blob that is refused.
                        // The selection therefore lands on the key box and not on the type.
                        SetCell(t.Columns(), 1, TDlg::clmDataType, QStringLiteral("blob"));
                        SetBox(t.Columns(), 1, TDlg::clmPK, true);
                    },
                    QStringLiteral("can not set primary key to data type blob"), ColumnsPage, 1, TDlg::clmPK},
        RefusalCase{"DuplicateColumn", [](auto &t) { SetCell(t.Columns(), 1, TDlg::clmFieldName, QStringLiteral(" id ")); },
                    QStringLiteral("Duplicate column name \"id\" at row 1 and row 2"), ColumnsPage, 1, TDlg::clmFieldName},
        RefusalCase{"EmptyIndexName", [](auto &t) { t.AddIndex(QString(), QStringLiteral("id"), QStringLiteral("UNIQUE")); },
                    QStringLiteral("Please input Index Name, Row: 1"), IndexesPage, 0, TDlg::clmIndexName},
        RefusalCase{"EmptyIndexColumns", [](auto &t) { t.AddIndex(QStringLiteral("ix"), QString(), QString()); },
                    QStringLiteral("Please input Columns, Row: 1"), IndexesPage, 0, TDlg::clmColumns},
        RefusalCase{"DuplicateIndex",
                    [](auto &t) {
                        // The two indexes cover different columns, so the name alone makes them
                        // duplicates. The second row is selected, and the empty index type does
                        // not draw a complaint first.
                        t.AddIndex(QStringLiteral("ix"), QStringLiteral("id"), QString());
                        t.AddIndex(QStringLiteral("ix"), QStringLiteral("name"), QString());
                    },
                    QStringLiteral("Duplicate index name \"ix\" at row 1 and row 2"), IndexesPage, 1, TDlg::clmIndexName}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.title); });

// The dialog compares column names by exact case, but MySQL ignores case in them. "Name" and
// "name" therefore pass Validate, and the statement has to rename the second to "name_2" to be
// accepted by the server.
TEST_F(CreateTableDialogTest, ViewSqlShowsTheOneStatementAndNamesCaseTwinsApart)
{
    Dialog->SetTableName(QStringLiteral("people"));
    Load({"id=int", "x=int"});
    // The names are typed in after loading because loading lowers the case and would number the
    // second one itself.
    SetCell(Columns(), 0, TDlg::clmFieldName, QStringLiteral("Name"));
    SetCell(Columns(), 1, TDlg::clmFieldName, QStringLiteral("name"));
    AddIndex(QStringLiteral("ix_name"), QStringLiteral("Name"), QStringLiteral("UNIQUE"));
    EXPECT_TRUE(Dialog->Validate());
    const QString sql = ViewSql();
    EXPECT_TRUE(Prompts.Messages.isEmpty()) << "Name and name pass the dialog's own check";
    // The button carries the caption of the view now showing, not of the one a click would bring.
    EXPECT_EQ(Dialog->btnChangeView->text(), QStringLiteral("View SQL"));
    // isVisibleTo asks whether the panel would show if the dialog did. The dialog is not on screen
    // in this test, so isVisible would be false for both panels.
    EXPECT_FALSE(Dialog->pnlDesign->isVisibleTo(Dialog.get()));
    EXPECT_TRUE(Dialog->pnlSql->isVisibleTo(Dialog.get()));
    EXPECT_EQ(sql.count(QStringLiteral("create table"), Qt::CaseInsensitive), 1) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("name_2"))) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("ix_name"))) << "MySQL declares its indexes inside CREATE TABLE";
    Dialog->pmiViewFormClick();
    EXPECT_EQ(Dialog->btnChangeView->text(), QStringLiteral("View Form"));
    EXPECT_TRUE(Dialog->pnlDesign->isVisibleTo(Dialog.get()));
}

// The same bad default is met by two routes. View SQL reports it in a plain message and stays on
// the design; OK reports it in the SQL message form and leaves the dialog open.
TEST_F(CreateTableDialogTest, ADefaultItsTypeCannotTakeIsReportedNotRun)
{
    Dialog->SetTableName(QStringLiteral("flags"));
    Load({"active=boolean"});
    SetCell(Columns(), 0, TDlg::clmDefaultValue, QStringLiteral("maybe"));
    EXPECT_TRUE(ViewSql().isEmpty());
    ASSERT_EQ(Prompts.Messages.size(), 1);
    EXPECT_TRUE(Prompts.Messages[0].startsWith(QStringLiteral("Default value of field active"))) << Prompts.Messages[0].toStdString();
    EXPECT_TRUE(Dialog->pnlDesign->isVisibleTo(Dialog.get())) << "back to the design to mend it";

    QStringList forms;
    // The message form is the one dialog expected here, which is what the static_cast relies on.
    // Returning 0 closes it as if rejected.
    Prompts.OnDialog = [&](QDialog &dialog) {
        auto &form = static_cast<TSqlMessageForm &>(dialog);
        // The separator makes an empty statement visible: the text ends in "|" exactly when
        // nothing follows it.
        forms << form.txtMessage->text() + QStringLiteral("|") + form.Sql();
        return 0;
    };
    Dialog->OKBtnClick();
    ASSERT_EQ(forms.size(), 1);
    EXPECT_TRUE(forms[0].startsWith(QStringLiteral("Table create failed.\r\nDefault value of field active")));
    EXPECT_TRUE(forms[0].endsWith(QStringLiteral("|"))) << "no statement was built";
    EXPECT_EQ(Dialog->result(), 0);
}

// Each flag list pairs a column name with a number, where -1 checks the box. Names are lowered on
// loading, including the column named by the index, so "Note" appears as "note" in both grids.
// Types and defaults keep their text, quotes included.
TEST_F(CreateTableDialogTest, ADescriptionFillsBothGridsAndViewModeOnlyCloses)
{
    TTableInfo info;
    info.TableName = QStringLiteral("Orders");
    info.Columns = QStringList{"ID", "Note"};
    info.ColumnTypes = QStringList{"ID=int(11)", "Note=text"};
    info.NotNulls = QStringList{"ID=-1", "Note=0"};
    info.PrimaryKeys = QStringList{"ID=-1"};
    info.AutoIncrements = QStringList{"ID=-1", "Note=maybe"};
    info.Defaults = QStringList{"ID=", "Note='none'"};
    info.IndexColumns = QStringList{"ix_note=Note"};
    info.IndexTypes = QStringList{"ix_note=NON_UNIQUE"};
    Dialog->SetViewMode();
    Dialog->LoadTableInfo(info);
    EXPECT_EQ(Dialog->GetTableName(), QStringLiteral("orders"));
    EXPECT_EQ(Column(Columns(), TDlg::clmFieldName), (QStringList{"id", "note"}));
    EXPECT_EQ(Column(Columns(), TDlg::clmDataType), (QStringList{"int(11)", "text"}));
    EXPECT_EQ(Column(Columns(), TDlg::clmDefaultValue), (QStringList{"", "'none'"}));
    EXPECT_TRUE(Checked(Columns(), 0, TDlg::clmNotNull));
    EXPECT_TRUE(Checked(Columns(), 0, TDlg::clmPK));
    EXPECT_TRUE(Checked(Columns(), 0, TDlg::clmAutoInc));
    EXPECT_FALSE(Checked(Columns(), 1, TDlg::clmAutoInc)) << "an unreadable flag is false";
    EXPECT_EQ(Column(Indexes(), TDlg::clmColumns), (QStringList{"note"}));
    EXPECT_EQ(Column(Indexes(), TDlg::clmIndexType), (QStringList{"NON_UNIQUE"}));
    for (QToolButton *button : {Dialog->btnInsertColumn, Dialog->btnDeleteColumn, Dialog->btnInsertIndex,
                                Dialog->btnDeleteIndex})
        EXPECT_FALSE(button->isVisibleTo(Dialog.get())) << button->objectName().toStdString();
    // In view mode OK accepts the dialog without creating a table. A caller must ask Created() and
    // not conclude from Accepted that a table exists.
    Dialog->OKBtnClick();
    EXPECT_FALSE(Dialog->Created());
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(Prompts.Messages.isEmpty());
}

// ---- against the database ----

class CreateTableDatabaseTest : public wintest::TDatabaseWindowTest {
protected:
    void SetUp() override
    {
        wintest::TDatabaseWindowTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone. Without this
        // check the code below would go on to connect with no usable server.
        if (IsSkipped() || HasFatalFailure()) return;
        InitMysqlTableClasses();
        ConnectFactory();
    }

    // Reads through the Admin connection instead of the dialog's own objects, so the answer is
    // what the server really holds. Each row becomes one string with its cells joined by "|".
    QStringList Query(const QString &sql)
    {
        TUniQuery query(Admin.get());
        query.SetSQL(sql);
        query.Open();
        QStringList rows;
        for (; !query.Eof(); query.Next()) {
            QStringList cells;
            for (int i = 0; i < query.FieldCount(); ++i) cells << query.Fields(i).AsString();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
    // A row reads name|type|nullable|key|extra. Empty parts keep their separators, so a plain
    // nullable column ends in "YES||".
    QStringList ColumnsOf(const QString &table)
    {
        return Query(QStringLiteral("select column_name, column_type, is_nullable, column_key, extra "
                                    "from information_schema.columns where table_schema = '%1' and table_name = '%2' "
                                    "order by ordinal_position")
                         .arg(Schema, table));
    }

    // What the test does with each dialog that is shown, and which were shown.
    std::function<int(TDlg &)> OnTableDialog;
    QStringList MessageForms;

    // One hook serves both kinds of dialog, and the calls nest: OnTableDialog clicks OK, which
    // brings up the message form through this same hook before the click returns. OnTableDialog is
    // looked up at each call, so a test may set or replace it after Answer().
    void Answer()
    {
        Prompts.OnDialog = [this](QDialog &dialog) {
            if (auto *form = dynamic_cast<TSqlMessageForm *>(&dialog)) {
                MessageForms << form->txtMessage->text() + QStringLiteral(" | ") + form->Sql();
                return 0;
            }
            auto *table = dynamic_cast<TDlg *>(&dialog);
            // ASSERT_NE cannot be used in a lambda that returns a value, so the return line guards
            // against null itself.
            EXPECT_NE(table, nullptr);
            return table && OnTableDialog ? OnTableDialog(*table) : 0;
        };
    }
};

TEST_F(CreateTableDatabaseTest, OkCreatesTheDesignedTable)
{
    Answer();
    // Stands in for the user while the dialog is shown. The value it returns is the outcome of
    // that showing, so it passes on the result that OK has set.
    OnTableDialog = [](TDlg &dialog) {
        EXPECT_EQ(dialog.grdColumns->rowCount(), 2);
        SetBox(dialog.grdColumns, 0, TDlg::clmNotNull, true);
        SetBox(dialog.grdColumns, 0, TDlg::clmPK, true);
        SetBox(dialog.grdColumns, 0, TDlg::clmAutoInc, true);
        dialog.OKBtnClick();
        return dialog.result();
    };
    TCreateTableParts parts = MakeCreateTableCommand(*Factory);
    parts.Proposer->TableName = QStringLiteral("New Orders");
    parts.Proposer->FieldTypes = QStringList{"Order ID=int", "Customer=varchar(255)"};
    EXPECT_EQ(parts.Command->Dialog()->cbbSchema->isVisibleTo(parts.Command->Dialog()), true);
    ASSERT_TRUE(parts.Command->ShowNewTable());
    EXPECT_EQ(parts.Command->GetTableName(), QStringLiteral("new_orders"));
    EXPECT_EQ(parts.Command->Dialog()->cbbSchema->currentText(), Schema);
    // The server reports int as int(11). The first row shows the three boxes checked above, while
    // the untouched second column stays nullable and without a key.
    EXPECT_EQ(ColumnsOf(QStringLiteral("new_orders")),
              (QStringList{"order_id|int(11)|NO|PRI|auto_increment", "customer|varchar(255)|YES||"}));
    ASSERT_EQ(MessageForms.size(), 1);
    EXPECT_TRUE(MessageForms[0].startsWith(QStringLiteral("Table created. | create table"))) << MessageForms[0].toStdString();
}

TEST_F(CreateTableDatabaseTest, AFailingCreateShowsTheServersErrorAndKeepsTheDialogOpen)
{
    Exec({QStringLiteral("create table %1 (id int)").arg(Qualified(QStringLiteral("taken")))});
    Answer();
    // Counts showings of the design dialog, not attempts to create. Both attempts happen inside
    // one showing, so it must end at 1 although two message forms appear.
    int tries = 0;
    OnTableDialog = [&](TDlg &dialog) {
        ++tries;
        dialog.OKBtnClick();
        EXPECT_EQ(dialog.result(), 0) << "still open after the failure";
        EXPECT_FALSE(dialog.Created());
        dialog.edtTableName->setText(QStringLiteral("free"));
        dialog.OKBtnClick();
        return dialog.result();
    };
    TCreateTableParts parts = MakeCreateTableCommand(*Factory);
    parts.Proposer->TableName = QStringLiteral("taken");
    // Names without types: the blank one is proposed as "Field_1", the repeated "a" as "a_2", and
    // all three take the creator's default type.
    parts.Proposer->FieldNames = QStringList{"a", "", "a"};
    ASSERT_TRUE(parts.Command->ShowNewTable());
    EXPECT_EQ(parts.Command->Proposal(),
              (QStringList{"a=" + parts.TableCreator->DefaultType(), "Field_1=" + parts.TableCreator->DefaultType(),
                           "a_2=" + parts.TableCreator->DefaultType()}));
    EXPECT_EQ(tries, 1);
    ASSERT_EQ(MessageForms.size(), 2);
    EXPECT_TRUE(MessageForms[0].startsWith(QStringLiteral("Table create failed.")));
    EXPECT_TRUE(MessageForms[0].contains(QStringLiteral("already exists"))) << MessageForms[0].toStdString();
    EXPECT_TRUE(MessageForms[1].startsWith(QStringLiteral("Table created.")));
    EXPECT_EQ(ColumnsOf(QStringLiteral("free")).size(), 3);
}

TEST_F(CreateTableDatabaseTest, TheTargetPagesSchemaReceivesTheNewTable)
{
    // The second database name extends the first, so one LIKE pattern later finds the table in
    // either of them.
    const QString other = Schema + QStringLiteral("_b");
    Exec({QStringLiteral("create database `%1`").arg(other)});
    Answer();
    OnTableDialog = [&](TDlg &dialog) {
        EXPECT_EQ(dialog.cbbSchema->currentText(), other) << "not the connection's own database";
        dialog.edtTableName->setText(QStringLiteral("placed"));
        dialog.btnInsertColumnClick();
        SetCell(dialog.grdColumns, 0, TDlg::clmFieldName, QStringLiteral("id"));
        SetCell(dialog.grdColumns, 0, TDlg::clmDataType, QStringLiteral("int"));
        dialog.OKBtnClick();
        return dialog.result();
    };
    TDestTableCreator creator(*Factory);
    creator.DestSchema = other;
    const bool created = creator.Execute();
    // Searching both databases also catches a table put in the connection's own one, which would
    // make the list differ from the single expected name. The lookup has to precede the drop,
    // which removes the table.
    const QStringList found = Query(QStringLiteral("select table_schema from information_schema.tables "
                                                   "where table_name = 'placed' and table_schema like '%1%'")
                                        .arg(Schema));
    // Dropped before the expectations, with the results already held in locals.
    Exec({QStringLiteral("drop database `%1`").arg(other)});
    EXPECT_TRUE(created);
    EXPECT_EQ(creator.GetCreatedTableName(), QStringLiteral("placed"));
    EXPECT_EQ(found, QStringList{other});
}

TEST_F(CreateTableDatabaseTest, TheTreeCreatesATableAndShowsAStructureInViewMode)
{
    Exec({QStringLiteral("create table %1 (id int not null auto_increment primary key, code varchar(20), "
                         "unique key uq_code (code))")
              .arg(Qualified(QStringLiteral("items")))});
    Answer();
    OnTableDialog = [](TDlg &dialog) {
        EXPECT_EQ(dialog.grdColumns->rowCount(), 0) << "the tree's dialog starts empty";
        dialog.edtTableName->setText(QStringLiteral("from_tree"));
        dialog.btnInsertColumnClick();
        SetCell(dialog.grdColumns, 0, TDlg::clmFieldName, QStringLiteral("id"));
        SetCell(dialog.grdColumns, 0, TDlg::clmDataType, QStringLiteral("int"));
        dialog.OKBtnClick();
        return dialog.result();
    };
    // The tree reaches these dialogs through static hooks on TDBObjectView. They are asserted
    // before use, since an unset hook could not be called.
    RegisterWindowClasses();
    ASSERT_TRUE(TDBObjectView::CreateTableRunner);
    TDBObjectView::CreateTableRunner(*Factory, nullptr);
    EXPECT_EQ(ColumnsOf(QStringLiteral("from_tree")), (QStringList{"id|int(11)|YES||"}));

    // Replaces the earlier handler, and the hook installed by Answer() picks it up for the next
    // dialog.
    OnTableDialog = [](TDlg &dialog) {
        EXPECT_TRUE(dialog.ViewMode());
        EXPECT_FALSE(dialog.btnInsertColumn->isVisibleTo(&dialog));
        EXPECT_EQ(Column(dialog.grdColumns, TDlg::clmFieldName), (QStringList{"id", "code"}));
        EXPECT_TRUE(Checked(dialog.grdColumns, 0, TDlg::clmPK));
        EXPECT_TRUE(Checked(dialog.grdColumns, 0, TDlg::clmAutoInc));
        // The primary key appears as a checked box on its column and not as a row here, so the
        // unique key is the sole index listed.
        EXPECT_EQ(Column(dialog.grdIndexes, TDlg::clmIndexName), (QStringList{"uq_code"}));
        EXPECT_EQ(Column(dialog.grdIndexes, TDlg::clmIndexType), (QStringList{"UNIQUE"}));
        dialog.OKBtnClick();
        return dialog.result();
    };
    ASSERT_TRUE(TDBObjectView::TableStructViewer);
    TDBObjectView::TableStructViewer(*Factory, Schema, QStringLiteral("items"), nullptr);
    // The one form comes from creating "from_tree" above; the view adds none.
    EXPECT_EQ(MessageForms.size(), 1) << "viewing runs nothing";
}

}  // namespace
