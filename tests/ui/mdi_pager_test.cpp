// The tab strip over the main window's MDI children.
#include "WindowsFixture.h"
#include "ui/UMDIPager.h"
#include "ui/UTabRenameDlg.h"
#include "frame/base/UException.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Checks that a strip of tabs, the child windows of an MDI area and the user prompts stay in step
// when forms are added, switched, renamed or closed. The fixture builds a real main window and
// hands the strip and the area to one pager. Tests add labels as forms through the pager, then act
// on the pager, the strip or the child window itself, and read the outcome back from the widgets.
// The prompt recorder is installed first, so that error messages and dialogs land in it instead of
// waiting for a user.
class MDIPagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Prompts.Install();
        auto *central = new QWidget(&Main);
        auto *layout = new QVBoxLayout(central);
        Tabs = new QTabBar(central);
        Area = new QMdiArea(central);
        layout->addWidget(Tabs);
        layout->addWidget(Area);
        Main.setCentralWidget(central);
        // Qt reports a child as visible only when its ancestors are shown too, so without this the
        // checks on the strip's visibility could not succeed.
        Main.show();
        Pager = new TMDIPager(&Main, Area, Tabs);
    }
    void TearDown() override { TUserPrompts::RestoreDefaults(); }

    QWidget *Add(const QString &caption)
    {
        return Pager->AddForm([] { return new QLabel; }, caption);
    }
    QStringList Captions() const
    {
        QStringList captions;
        for (int i = 0; i < Tabs->count(); ++i) captions << Tabs->tabText(i);
        return captions;
    }
    // Null when no child is active, so a test that goes on to use the form needs at least one open
    // child.
    QWidget *FrontForm() const { return Area->activeSubWindow() ? Area->activeSubWindow()->widget() : nullptr; }

    QMainWindow Main;
    QTabBar *Tabs;
    QMdiArea *Area;
    TMDIPager *Pager;
    wintest::TPromptRecorder Prompts;
};

TEST_F(MDIPagerTest, EachFormGetsATabAndTheStripShowsOnlyWithTabs)
{
    EXPECT_FALSE(Tabs->isVisible());
    QWidget *first = Add(QStringLiteral(" Query"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(Tabs->isVisible());
    EXPECT_EQ(Captions(), QStringList{QStringLiteral(" Query")});
    EXPECT_EQ(FrontForm(), first);
    EXPECT_TRUE(Area->activeSubWindow()->isMaximized());
    // The form's parent is the QMdiSubWindow around it; closing that is what a user does with the
    // child's own close button, and the pager has to drop the tab by itself.
    first->parentWidget()->close();
    EXPECT_EQ(Pager->GetPageCount(), 0);
    EXPECT_FALSE(Tabs->isVisible());
}

struct CloseCase {
    int closed;
    QString expectedActive;
};

class MDIPagerCloseTest : public MDIPagerTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(MDIPagerCloseTest, ClosingATabActivatesTheOneBeforeOrTheLast)
{
    QList<QWidget *> forms;
    for (const char *caption : {"one", "two", "three"}) forms << Add(QLatin1String(caption));
    // The tab must be the current one before it is closed, as the last form added ("three") is in
    // front until then.
    Pager->ActivatePage(GetParam().closed);
    forms[GetParam().closed]->parentWidget()->close();
    ASSERT_EQ(Pager->GetPageCount(), 2);
    EXPECT_EQ(Tabs->tabText(Tabs->currentIndex()), GetParam().expectedActive);
    EXPECT_EQ(FrontForm()->windowTitle(), GetParam().expectedActive);
}

// Closing index 1 leads to "one", the tab before it. Index 0 has none before it, so the last one,
// "three", comes up. Index 2 leads to "two".
INSTANTIATE_TEST_SUITE_P(Cases, MDIPagerCloseTest,
                         ::testing::Values(CloseCase{1, QStringLiteral("one")}, CloseCase{0, QStringLiteral("three")},
                                           CloseCase{2, QStringLiteral("two")}));

TEST_F(MDIPagerTest, SwitchingTabsBringsItsFormToTheFront)
{
    QWidget *first = Add(QStringLiteral("one"));
    QWidget *second = Add(QStringLiteral("two"));
    EXPECT_EQ(FrontForm(), second);
    Tabs->setCurrentIndex(0);
    EXPECT_EQ(FrontForm(), first);
}

TEST_F(MDIPagerTest, CloseAllClosesEveryChild)
{
    for (const char *caption : {"one", "two", "three"}) Add(QLatin1String(caption));
    Pager->CloseAll();
    // Windows given up with deleteLater live on until this event is delivered, and no event loop
    // runs here to do so; the list of children is checked right after.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Pager->GetPageCount(), 0);
    EXPECT_TRUE(Area->subWindowList().isEmpty());
    EXPECT_FALSE(Tabs->isVisible());
}

TEST_F(MDIPagerTest, PopupCloseActsOnTheRightClickedTabOnly)
{
    for (const char *caption : {"one", "two", "three"}) Add(QLatin1String(caption));
    Pager->SetRightClickedTab(-1);  // the mouse was over no tab
    Pager->CloseRightClickedTab();
    EXPECT_EQ(Pager->GetPageCount(), 3);
    // Marking a tab as right-clicked also makes it current: "three" was current until here.
    Pager->SetRightClickedTab(1);
    EXPECT_EQ(Tabs->currentIndex(), 1);
    Pager->CloseRightClickedTab();
    EXPECT_EQ(Captions(), (QStringList{QStringLiteral("one"), QStringLiteral("three")}));
}

struct RenameCase {
    QString typed;
    bool ok;
    QString expected;
};

class MDIPagerRenameTest : public MDIPagerTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(MDIPagerRenameTest, RenameChangesTabAndFormCaptionsOnlyForARealName)
{
    QWidget *form = Add(QStringLiteral("old"));
    QString shownCurrent;
    // Answers the rename dialog in the user's place; the reference cast throws if some other
    // dialog turns up.
    Prompts.OnDialog = [&](QDialog &dialog) {
        auto &rename = dynamic_cast<TTabRenameDlg &>(dialog);
        shownCurrent = rename.lblCurrentName->text();
        EXPECT_EQ(rename.edtNewName->text(), QStringLiteral("old"));
        rename.edtNewName->setText(GetParam().typed);
        return GetParam().ok ? QDialog::Accepted : QDialog::Rejected;
    };
    Pager->SetRightClickedTab(0);
    Pager->RenameRightClickedTab();
    EXPECT_EQ(shownCurrent, QStringLiteral("Current Tab name: old"));
    EXPECT_EQ(Tabs->tabText(0), GetParam().expected);
    EXPECT_EQ(form->windowTitle(), GetParam().expected);
}

// Blanks around a name are kept, a name of blanks only leaves the old caption, and so does a
// cancelled dialog whatever was typed.
INSTANTIATE_TEST_SUITE_P(Cases, MDIPagerRenameTest,
                         ::testing::Values(RenameCase{QStringLiteral(" a "), true, QStringLiteral(" a ")},
                                           RenameCase{QStringLiteral("   "), true, QStringLiteral("old")},
                                           RenameCase{QStringLiteral("new"), false, QStringLiteral("old")}));

TEST_F(MDIPagerTest, AFormThatCannotBeMadeAddsNoTabAndReportsASystemError)
{
    // The exception comes out of the factory inside AddForm, which has to catch it, return null
    // and report it.
    QWidget *form = Pager->AddForm([]() -> QWidget * { throw Exception(QStringLiteral("out of handles")); },
                                   QStringLiteral(" Query"));
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(Pager->GetPageCount(), 0);
    ASSERT_EQ(Prompts.Errors.size(), 1);
    EXPECT_TRUE(Prompts.Errors[0].startsWith(QStringLiteral("System Error: "))) << Prompts.Errors[0].toStdString();
    EXPECT_TRUE(Prompts.Errors[0].contains(QStringLiteral("out of handles")));
}

} // namespace
