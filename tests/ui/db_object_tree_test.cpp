// The database tree on the left of the main window, against the real server.
#include "WindowsFixture.h"
#include "mysql/UDBDictionary.h"
#include "ui/UDBObjectView.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Runs a TDBObjectView against a live server and checks the tree, the schema combo, the popup menu
// and the table commands it drives. SetUp makes tables a and b and view v in the fixture's schema,
// hands the view four bare widgets and a callback that counts calls, then gives it the factory,
// which fills the tree. The tests act on the widgets or on the view's actions and read the outcome
// through Children, PopupCaptions and the dictionary. Two parameterised classes reuse this SetUp
// for the selection and drop cases.
class DBObjectTreeTest : public wintest::TDatabaseWindowTest {
protected:
    void SetUp() override
    {
        TDatabaseWindowTest::SetUp();
        // A skip or fatal failure in the base SetUp merely returns to this point, so without the
        // check the rest would run on a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure()) return;
        // The order counts: v selects from a, so a has to exist first.
        Exec({QStringLiteral("create table %1 (id int)").arg(Qualified(QStringLiteral("a"))),
              QStringLiteral("create table %1 (id int)").arg(Qualified(QStringLiteral("b"))),
              QStringLiteral("create view %1 as select id from %2").arg(Qualified(QStringLiteral("v")), Qualified(QStringLiteral("a")))});
        // Added before the view is built. The view's own five captions must come ahead of this
        // one, which makes six in all.
        Popup.addAction(QStringLiteral("Import From 1 File To 1 Table"));
        View = std::make_unique<TDBObjectView>(&Tree, &SchemaLabel, &SchemaCombo, &Popup, [this] { ++ViewDataCalls; });
        ConnectFactory();
        View->SetFactory(Factory.get());
    }

    QTreeWidgetItem *Root() const { return Tree.topLevelItem(0); }
    // Compares column 0 of the root's direct children and gives null when no caption fits.
    QTreeWidgetItem *Branch(const QString &caption) const
    {
        for (int i = 0; i < Root()->childCount(); ++i)
            if (Root()->child(i)->text(0) == caption) return Root()->child(i);
        return nullptr;
    }
    // A missing branch gives an empty list, just like a branch without children, because the loop
    // condition tests the pointer first.
    QStringList Children(const QString &caption) const
    {
        QStringList names;
        QTreeWidgetItem *branch = Branch(caption);
        for (int i = 0; branch && i < branch->childCount(); ++i) names << branch->child(i)->text(0);
        return names;
    }
    // The branch must exist, since its pointer is used unchecked; a name that matches nothing
    // leaves the current item as it was.
    void Select(const QString &branch, const QString &name)
    {
        QTreeWidgetItem *parent = Branch(branch);
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == name) Tree.setCurrentItem(parent->child(i));
    }
    QStringList PopupCaptions() const
    {
        QStringList captions;
        for (QAction *action : Popup.actions()) captions << action->text();
        return captions;
    }

    // The widgets stand before View so that View, destroyed first, never outlives the widgets it
    // was given.
    QTreeWidget Tree;
    QLabel SchemaLabel;
    QComboBox SchemaCombo;
    QMenu Popup;
    std::unique_ptr<TDBObjectView> View;
    int ViewDataCalls = 0;
};

TEST_F(DBObjectTreeTest, ShowsTablesAndViewsUnderTheCurrentDatabase)
{
    EXPECT_EQ(Root()->text(0), Schema);
    // An exact list, so v must stay out of it, although MySQL's show tables names views as well.
    EXPECT_EQ(Children(QStringLiteral("Tables")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(Children(QStringLiteral("Views")), QStringList{QStringLiteral("v")});
    EXPECT_TRUE(Root()->isExpanded());
    EXPECT_EQ(SchemaCombo.currentText(), Schema);
    EXPECT_TRUE(SchemaCombo.isEnabled());
    EXPECT_EQ(Factory->GetDictionary()->SelectedSchema, Schema);
    EXPECT_EQ(PopupCaptions(), (QStringList{QStringLiteral("Refresh"), QStringLiteral("Create Table"),
                                            QStringLiteral("Drop Table"), QStringLiteral("View Table Struct"),
                                            QStringLiteral("View Table Data"), QStringLiteral("Import From 1 File To 1 Table")}));
}

TEST_F(DBObjectTreeTest, ChoosingAnotherSchemaRenamesTheRootAndRefills)
{
    const QString other = Schema + QStringLiteral("_x");
    Exec({QStringLiteral("create database `%1`").arg(other),
          QStringLiteral("create table `%1`.`only_here` (id int)").arg(other)});
    View->SetFactory(Factory.get());  // the schema list is read at logon
    wintest::Choose(&SchemaCombo, other);
    EXPECT_EQ(Root()->text(0), other);
    EXPECT_EQ(Children(QStringLiteral("Tables")), QStringList{QStringLiteral("only_here")});
    // The old schema's v must be gone, not just joined by the new entries.
    EXPECT_TRUE(Children(QStringLiteral("Views")).isEmpty());
    EXPECT_EQ(Factory->GetDictionary()->SelectedSchema, other);
    // This second database is the test's own to drop. The checks above are EXPECTs, so a failed
    // one still lets control reach this line.
    Exec({QStringLiteral("drop database `%1`").arg(other)});
}

// An empty branch stands for the root item. A view counts as an object but not as a table: v
// expects "" and "v".
struct SelectionCase {
    QString branch;
    QString name;
    QString selectedTable;
    QString selectedObject;
};

class DBObjectTreeSelectionTest : public DBObjectTreeTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(DBObjectTreeSelectionTest, TableCommandsFollowTheSelection)
{
    if (GetParam().branch.isEmpty())
        Tree.setCurrentItem(Root());
    else
        Select(GetParam().branch, GetParam().name);
    EXPECT_EQ(View->GetSelectedTable(), GetParam().selectedTable);
    EXPECT_EQ(View->GetSelectedObject(), GetParam().selectedObject);
    const bool tableSelected = !GetParam().selectedTable.isEmpty();
    EXPECT_EQ(View->DropTableAction()->isEnabled(), tableSelected);
    EXPECT_EQ(View->ViewTableStructAction()->isEnabled(), tableSelected);
    // The methods are called directly because triggering a disabled QAction does nothing. Each
    // call must refuse with its own message, and no drop question may appear.
    if (!tableSelected) {
        View->DropTable();
        View->ViewTableStruct();
        EXPECT_EQ(Prompts.Messages, (QStringList{QStringLiteral("Please select a table."), QStringLiteral("Please select a table.")}));
        EXPECT_TRUE(Prompts.Questions.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DBObjectTreeSelectionTest,
                         ::testing::Values(SelectionCase{QStringLiteral("Tables"), QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("b")},
                                           SelectionCase{QStringLiteral("Views"), QStringLiteral("v"), QString(), QStringLiteral("v")},
                                           SelectionCase{QString(), QString(), QString(), QString()}));

TEST_F(DBObjectTreeTest, DoubleClickAndViewTableDataCallTheMainWindow)
{
    // A view is selected on purpose: showing data is not limited to tables.
    Select(QStringLiteral("Views"), QStringLiteral("v"));
    // Emitting the signal replaces a real double click. It and the action each add one to the
    // counter, hence 2.
    emit Tree.itemDoubleClicked(Tree.currentItem(), 0);
    View->ViewTableDataAction()->trigger();
    EXPECT_EQ(ViewDataCalls, 2);
}

struct DropCase {
    bool confirm;
    QStringList tablesAfter;
};

class DBObjectTreeDropTest : public DBObjectTreeTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DBObjectTreeDropTest, DropAsksFirstAndRefreshes)
{
    // The answer has to be set before the trigger, as the question is asked while the action runs.
    Prompts.ConfirmAnswer = GetParam().confirm;
    Select(QStringLiteral("Tables"), QStringLiteral("a"));
    View->DropTableAction()->trigger();
    EXPECT_EQ(Prompts.Questions, QStringList{QStringLiteral("Drop table a?")});
    EXPECT_EQ(Children(QStringLiteral("Tables")), GetParam().tablesAfter);
    // The tree is compared first, then the server itself, so a tree that merely hides a cannot
    // pass.
    const QStringList onServer = Factory->GetDictionary()->GetTableNames(Schema);
    EXPECT_EQ(onServer, GetParam().tablesAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, DBObjectTreeDropTest,
                         ::testing::Values(DropCase{false, {QStringLiteral("a"), QStringLiteral("b")}},
                                           DropCase{true, {QStringLiteral("b")}}));

TEST_F(DBObjectTreeTest, RefreshShowsTablesMadeMeanwhile)
{
    Exec({QStringLiteral("create table %1 (id int)").arg(Qualified(QStringLiteral("c")))});
    View->RefreshAction()->trigger();
    EXPECT_EQ(Children(QStringLiteral("Tables")), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

TEST_F(DBObjectTreeTest, ClearThenANewLogonKeepsEachPopupItemOnce)
{
    // The second SetFactory works on the same view, so its items must not be added to the popup
    // again: 5 + 1 stays 6.
    View->Clear();
    EXPECT_EQ(Tree.topLevelItemCount(), 0);
    EXPECT_EQ(SchemaCombo.count(), 0);
    EXPECT_FALSE(View->RefreshAction()->isEnabled());
    EXPECT_FALSE(View->ViewTableDataAction()->isEnabled());
    View->SetFactory(Factory.get());
    EXPECT_EQ(PopupCaptions().count(QStringLiteral("Refresh")), 1);
    EXPECT_EQ(PopupCaptions().count(QStringLiteral("View Table Data")), 1);
    EXPECT_EQ(PopupCaptions().size(), 6);
    EXPECT_TRUE(View->RefreshAction()->isEnabled());
}

} // namespace
