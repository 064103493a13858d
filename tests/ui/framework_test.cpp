// The controller, view and package machinery that every page shares.
#include "UiTestSupport.h"

#include "frame/UDataConvertModel.h"
#include "frame/UConvertMiscOptions.h"
#include "frame/UConvertRowsSelectOptions.h"
#include "frame/base/UException.h"
#include "frame/base/URttiUtil.h"
#include "ui/UConvertMiscController.h"
#include "ui/UConvertPartUIPackages.h"
#include "ui/UConvertRowsSelectController.h"
#include "ui/UConvertSessionFormMapper.h"
#include "ui/UDataConvertController.h"
#include "ui/UFileNameEdit.h"
#include "ui/UWizardPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>

using uitest::TMessageCatcher;

namespace {

// A model that counts its refreshes.
class TCountingModel : public TDataConvertModel {
public:
    // The file operations do nothing and any two models compare equal, so AfterLoad is the one
    // override with an effect: each refresh leaves a single journal entry.
    void SaveToFile(const QString &, const QString &) override {}
    void LoadFromFile(const QString &, const QString &) override {}
    bool IsEqual(const TDataConvertModel &) const override { return true; }
    void AfterLoad() override { Journal->append(QStringLiteral("refresh:") + Name); }

    QString Name;
    // Borrowed from the test and not owned. It must be set before AfterLoad runs, because
    // AfterLoad dereferences it unchecked; TJournalController sets it in its constructor.
    QStringList *Journal = nullptr;
};

// Writes what it is asked to do into a shared journal; a sub-controller of its parent.
class TJournalController : public TDataConvertController {
public:
    // The controller and its model write to the same list, so saves and refreshes appear in the
    // order in which they really happened. The list is held by reference and must outlive the
    // controller.
    TJournalController(const QString &name, QStringList &journal) : Name(name), Journal(journal)
    {
        Model.Name = name;
        Model.Journal = &journal;
        SetModel(&Model);
    }
    void Adopt(TJournalController &child) { AddSubController(&child); }
    // Initialises each adopted child without a package. An override like this is what Init demands
    // of a parent; TForgetfulController leaves it out and is refused.
    void InitUIForSubControllers() override
    {
        for (TDataConvertController *sub : SubControllers())
            sub->Init(nullptr);
    }
    void DoLoadSessionOptions() override
    {
        // The throw comes before the journal entry, so a failed load leaves no "load:" line
        // behind.
        if (FailOnLoad)
            throw Exception(QStringLiteral("disk gone"));
        Journal << QStringLiteral("load:") + Name;
    }
    void DoSaveSessionOptions() override { Journal << QStringLiteral("save:") + Name; }
    bool DoValidate() override
    {
        // Written before the answer is given, so a controller that refuses still shows up in the
        // journal as having been asked.
        Journal << QStringLiteral("validate:") + Name;
        return Valid;
    }

    QString Name;
    QStringList &Journal;
    TCountingModel Model;
    bool FailOnLoad = false;
    bool Valid = true;
};

// A parent that forgets to initialise its sub-controllers.
class TForgetfulController : public TDataConvertController {
public:
    // The child is registered, but InitUIForSubControllers is not overridden, so nothing here ever
    // calls Init on it.
    explicit TForgetfulController(TDataConvertController &child) { AddSubController(&child); }
};

}  // namespace

TEST(EventSwitching, HandlersAreTakenAwayWhileAViewIsFilledAndTheFirstStoredOneComesBack)
{
    QCheckBox box;
    box.setObjectName(QStringLiteral("chkHeader"));
    TDataConvertView view;
    int clicks = 0;
    view.SetEventHandler(&box, QStringLiteral("OnClick"), [&](QObject *) { ++clicks; });
    view.RegisterEvent(&box, QStringLiteral("OnClick"));
    // If both entries were restored in turn, the second, stored without a handler, could overwrite
    // the first and leave the box silent.
    view.RegisterEvent(&box, QStringLiteral("OnClick"));  // twice: both entries are stored

    view.DisableEvents();
    EXPECT_TRUE(view.EventsDisabled());
    // This is a real state change, from unchecked to checked, so only the missing handler can keep
    // the count at 0. It also makes the later setChecked(false) a change, since Qt emits nothing
    // when the state stays the same.
    box.setChecked(true);
    EXPECT_EQ(clicks, 0);
    view.EnableEvents();
    EXPECT_FALSE(view.EventsDisabled());
    box.setChecked(false);
    EXPECT_EQ(clicks, 1) << "re-enabling restores the handler stored first, not the empty second entry";

    // An unregistered control keeps firing while the others are off.
    QSpinBox spin;
    // The spin box gets a handler but is not passed to RegisterEvent, and DisableEvents leaves
    // such a control alone.
    spin.setObjectName(QStringLiteral("edtSkipRows"));
    int spins = 0;
    view.SetEventHandler(&spin, QStringLiteral("OnChange"), [&](QObject *) { ++spins; });
    view.DisableEvents();
    // A new spin box holds 0, so setting 4 changes the value and fires once.
    spin.setValue(4);
    EXPECT_EQ(spins, 1);
}

TEST(EventSwitching, AComboBoxReportsOnlyTheUsersChoice)
{
    QComboBox combo;
    combo.setObjectName(QStringLiteral("cbbSheet"));
    combo.addItems({QStringLiteral("a"), QStringLiteral("b")});
    TDataConvertView view;
    QStringList seen;
    view.SetEventHandler(&combo, QStringLiteral("OnChange"), [&](QObject *) { seen << combo.currentText(); });
    // The first added item is already current, so index 1 is a true change made by code. It must
    // stay unreported, or filling a view would look like user input.
    combo.setCurrentIndex(1);
    EXPECT_TRUE(seen.isEmpty());
    // Goes back from "b" to "a" the way a user would. The handler reads the text at the time of
    // the call, so the list also shows that the new choice is already in place by then.
    uitest::Choose(&combo, QStringLiteral("a"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("a")});
}

TEST(EventSwitching, AnErrorInAHandlerIsShownNotThrownThroughTheWindowSystem)
{
    // Must exist before the handler throws, so that the message lands in its list.
    TMessageCatcher catcher;
    QCheckBox box;
    box.setObjectName(QStringLiteral("chkHeader"));
    TDataConvertView view;
    // Qt does not support exceptions that leave a slot, so the view has to catch this one between
    // the signal and the handler and turn it into a message.
    view.SetEventHandler(&box, QStringLiteral("OnClick"),
                         [](QObject *) { throw Exception(QStringLiteral("workbook is damaged")); });
    box.setChecked(true);
    EXPECT_EQ(catcher.Messages, QStringList{QStringLiteral("workbook is damaged")});
}

TEST(ControllerTree, LoadsParentFirstSavesChildrenFirstAndValidatesInOrder)
{
    QStringList journal;
    TJournalController root(QStringLiteral("root"), journal), a(QStringLiteral("a"), journal),
        b(QStringLiteral("b"), journal);
    root.Adopt(a);
    root.Adopt(b);
    // No package is needed, as these controllers have no controls. The root's own override passes
    // the call on to a and b.
    root.Init(nullptr);

    root.LoadSessionOptions();
    // Loading goes from the parent down to the children in the order of adoption; saving below
    // runs the other way between levels but keeps a before b.
    EXPECT_EQ(journal, (QStringList{"load:root", "load:a", "load:b"}));
    journal.clear();
    root.SaveSessionOptions();
    EXPECT_EQ(journal, (QStringList{"save:a", "save:b", "save:root"}));
    journal.clear();
    // With a refusing, the root is asked first and agrees, a is asked and refuses, and the walk
    // ends there.
    a.Valid = false;
    EXPECT_FALSE(root.Validate());
    EXPECT_EQ(journal, (QStringList{"validate:root", "validate:a"})) << "b is not asked after a refused";
}

TEST(ControllerTree, AChangeBelowSavesEachLevelRefreshesItsModelAndReachesTheTop)
{
    QStringList journal;
    TJournalController root(QStringLiteral("root"), journal), child(QStringLiteral("child"), journal);
    root.Adopt(child);
    root.Init(nullptr);
    int notices = 0;
    root.OnChange = [&](QObject *) { ++notices; };

    // The change starts at the child and climbs. The child is saved and refreshed completely
    // before the root saves, so the parent works on top of finished child data.
    child.ViewChanged(nullptr);
    EXPECT_EQ(journal, (QStringList{"save:child", "refresh:child", "save:root", "refresh:root"}));
    // Two levels were saved, yet the listener at the top hears of the change once.
    EXPECT_EQ(notices, 1);

    journal.clear();
    // Commit saves the same two levels in the same order, but with no listener on the root the
    // models' AfterLoad is not called.
    root.OnChange = nullptr;
    root.Commit();
    EXPECT_EQ(journal, (QStringList{"save:child", "save:root"})) << "nobody listens: no refresh";
}

TEST(ControllerTree, ALoadFailureDeepDownIsRaisedAsCanNotLoadSession)
{
    QStringList journal;
    TJournalController root(QStringLiteral("root"), journal), child(QStringLiteral("child"), journal);
    root.Adopt(child);
    // The root itself loads without trouble; the error "disk gone" arises one level below and must
    // still stop the whole load.
    child.FailOnLoad = true;
    try {
        root.LoadSessionOptions();
        FAIL() << "no error";
    } catch (const Exception &error) {
        // The caller sees the general message in place of the child's own text.
        EXPECT_EQ(error.Message(), QStringLiteral("Can not load session"));
    }
}

TEST(ControllerTree, AParentThatDoesNotInitialiseItsChildrenIsRefused)
{
    QStringList journal;
    TJournalController child(QStringLiteral("child"), journal);
    TForgetfulController parent(child);
    try {
        parent.Init(nullptr);
        FAIL() << "no error";
    } catch (const Exception &error) {
        // The message carries the class name of the actual parent, without the unnamed namespace
        // around it, so the faulty class can be found from the text alone.
        EXPECT_EQ(error.Message(), QStringLiteral("Should inherited InitUIForSubControllers for TForgetfulController"));
    }
}

TEST(FormMapper, ValidateAllStopsAtTheFirstRefusal)
{
    QStringList journal;
    TJournalController a(QStringLiteral("a"), journal), b(QStringLiteral("b"), journal),
        c(QStringLiteral("c"), journal);
    TConvertSessionFormMapper mapper;
    for (TJournalController *controller : {&a, &b, &c})
        mapper.AddController(controller);
    // Of the three controllers added in order, the middle one refuses: a and b are asked, c is
    // not.
    b.Valid = false;
    EXPECT_FALSE(mapper.ValidateAll());
    EXPECT_EQ(journal, (QStringList{"validate:a", "validate:b"}));
}

TEST(Packages, AMissingOrMistypedControlIsReportedByName)
{
    // The form has no controls at all, so Install stops at the first one it looks for and names
    // both the control and the form.
    QWidget form;
    form.setObjectName(QStringLiteral("frmSummary"));
    TConvertRowsSelectUIPackage package;
    try {
        package.Install(&form);
        FAIL() << "no error";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Can not find 'cbbConvertRows' in 'frmSummary'"));
    }
    // Right name, wrong type: the lookup now finds a line edit where a combo box is needed. The
    // form is its parent and deletes it.
    auto *wrong = new QLineEdit(&form);
    wrong->setObjectName(QStringLiteral("cbbConvertRows"));
    EXPECT_THROW(package.Install(&form), EInvalidCast);

    TConvertRowsSelectController controller;
    TConvertMiscUIPackage misc;
    // Init takes a package of the general type, so a mismatch between controller and package shows
    // up only at run time.
    EXPECT_THROW(controller.Init(&misc), Exception) << "a package of another class fails the checked cast";
}

namespace {

// One stored row type, the item the combo box should show for it, and whether the count controls
// should be visible.
struct RowWindowLoadCase {
    QString LoadRowsType;
    QString ShownItem;
    bool CountsShown;
};

class RowWindowLoad : public ::testing::TestWithParam<RowWindowLoadCase> {};

}  // namespace

TEST_P(RowWindowLoad, SelectsOnlyAnItemOfTheExactTextAndShowsTheCountsForPart)
{
    const RowWindowLoadCase &c = GetParam();
    TPreviewSummaryDlg page;
    TConvertRowsSelectUIPackage package;
    package.Install(&page);
    TConvertRowsSelectOptions options;
    TConvertRowsSelectController controller;
    controller.SetModel(&options);
    controller.Init(&package);
    // Set after Init, so the checks below depend on LoadSessionOptions carrying these values from
    // the model to the page.
    options.LoadRowsType = c.LoadRowsType;
    options.LoadRows = 25;
    options.SkipRows = 7;
    controller.LoadSessionOptions();
    EXPECT_EQ(package.cbbConvertRows->currentText(), c.ShownItem);
    // The page is never shown, so isVisible would be false for every control; isHidden tells
    // whether the controller hid this one itself.
    EXPECT_EQ(!package.edtConvertRows->isHidden(), c.CountsShown);
    EXPECT_EQ(!package.lblSkipRows->isHidden(), c.CountsShown);
    // The numbers are filled in for every row type, even while their controls are hidden.
    EXPECT_EQ(package.edtConvertRows->value(), 25);
    EXPECT_EQ(package.edtSkipRows->value(), 7);
}

// The match is case-sensitive: "part" is no match for "Part" and ends at "All" with the counts
// hidden, just like the unknown "Some".
INSTANTIATE_TEST_SUITE_P(Cases, RowWindowLoad,
                         ::testing::Values(RowWindowLoadCase{"Part", "Part", true},
                                           RowWindowLoadCase{"All", "All", false},
                                           RowWindowLoadCase{"part", "All", false},
                                           RowWindowLoadCase{"Some", "All", false}));

TEST(RowWindow, AllSavesNoRowCountButKeepsTheSkippedRows)
{
    TPreviewSummaryDlg page;
    TConvertRowsSelectUIPackage package;
    package.Install(&page);
    TConvertRowsSelectOptions options;
    TConvertRowsSelectController controller;
    controller.SetModel(&options);
    controller.Init(&package);
    int notices = 0;
    controller.OnChange = [&](QObject *) { ++notices; };

    uitest::Choose(package.cbbConvertRows, QStringLiteral("Part"));
    EXPECT_FALSE(package.edtConvertRows->isHidden());
    package.edtConvertRows->setValue(25);
    package.edtSkipRows->setValue(3);
    EXPECT_EQ(options.LoadRowsType, QStringLiteral("Part"));
    EXPECT_EQ(options.LoadRows, 25);
    EXPECT_EQ(options.SkipRows, 3);
    // One notice for the choice of "Part", one for 25 and one for 3: each edit is saved to the
    // model and reported at once.
    EXPECT_EQ(notices, 3);

    uitest::Choose(package.cbbConvertRows, QStringLiteral("All"));
    EXPECT_TRUE(package.edtConvertRows->isHidden());
    EXPECT_EQ(options.LoadRowsType, QStringLiteral("All"));
    // The 25 entered before is saved as 0 because "All" has no row limit, while the 3 skipped rows
    // still apply.
    EXPECT_EQ(options.LoadRows, 0);
    EXPECT_EQ(options.SkipRows, 3);
}

TEST(RunOptions, AnUnwritableLogFileIsRefusedAndTheEditEmptied)
{
    TMessageCatcher catcher;
    TPreviewSummaryDlg page;
    TConvertMiscUIPackage package;
    package.Install(&page);
    TConvertMiscOptions options;
    TConvertMiscController controller;
    controller.SetModel(&options);
    controller.Init(&package);
    // No log file was set in the options, so Init has filled in a default name.
    EXPECT_TRUE(package.edtLogFile->FileName().endsWith(QStringLiteral(".log")));
    EXPECT_TRUE(catcher.Messages.isEmpty()) << "today's log file in the application folder can be written";

    QTemporaryDir dir;
    // The temporary folder exists but the folders below it do not, so the log file cannot be
    // created there.
    const QString blocked = dir.filePath(QStringLiteral("no/such/folder/run.log"));
    options.LogFile = blocked;
    options.ErrorsToAllow = 12;
    controller.LoadSessionOptions();
    // An assertion, because the checks below index the first message.
    ASSERT_EQ(catcher.Messages.size(), 1);
    EXPECT_TRUE(catcher.Messages[0].startsWith(QStringLiteral("Can not create log file \"%1\": ").arg(blocked)))
        << catcher.Messages[0].toStdString();
    // Only the start and the end of the message are compared, since the reason between them comes
    // from the failed attempt.
    EXPECT_TRUE(catcher.Messages[0].endsWith(QStringLiteral(", please select another file.")));
    EXPECT_TRUE(package.edtLogFile->FileName().isEmpty());
    // Refusing the log file does not cut the load short: the other option still reaches its
    // control.
    EXPECT_EQ(package.edtErrorsToAllow->value(), 12);

    const QString good = dir.filePath(QStringLiteral("run.log"));
    package.edtLogFile->SetFileName(good);
    controller.SaveSessionOptions();
    // A path that can be written survives the save unchanged, so the refusal above has not left
    // the edit blocked.
    EXPECT_EQ(options.LogFile, good);
    EXPECT_EQ(options.ErrorsToAllow, 12);
}
