/*
 * Builds the main window and turns its commands into calls. Menus and tool buttons share QActions
 * kept by name, so switching one on or off reaches the widgets that show it. Logon and logoff pass
 * through the database facade, and success there updates the connected commands, the object tree
 * and the title. Wizards are reached through installable entry points behind a connection check,
 * and the tree is refreshed when they return. Logging off and closing the window both have the
 * form manager close its windows first, and a refusal stops them.
 */
#include "ui/UMainForm.h"

#include "frame/UConvertApp.h"
#include "frame/UDBConvertApp.h"
#include "frame/UFenmarq.h"
#include "frame/ULogonBatchFileCreator.h"
#include "frame/base/USystemUtil.h"
#include "mysql/UDBDictionary.h"
#include "mysql/UDBLogon.h"
#include "mysql/UDBObjectFactory.h"
#include "ui/UDBFacade.h"
#include "ui/UDBInfoDlg.h"
#include "ui/UDBObjectView.h"
#include "ui/UDialogFactory.h"
#include "ui/UFormManager.h"
#include "ui/UHelpWindow.h"
#include "ui/UMDIPager.h"
#include "ui/UMdiLayout.h"
#include "ui/USqlForm.h"
#include "ui/UUserPrompts.h"
#include "ui/UWizardEntryPoints.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString LoggedOnCaption = QStringLiteral("Rondelo");
const QString NotLoggedOnCaption = QStringLiteral("Rondelo -- Not Logged On");
const QString HomepageAddress = QStringLiteral("https://www.rondelo.example/");
const QString SupportAddress = QStringLiteral("support@rondelo.example");

// The commands that need a connection.
const char *const ConnectedCommands[] = {"actLogoff", "actQuery", "actOpen1To1Session", "actOpenNTo1Session",
                                         "actOpenSql", "act1To1", "actNTo1", "actCreateBatchFile", "btnTaskList"};

void OpenQuietly(const QUrl &url)
{
    // A target the desktop cannot open is not worth a message: the user sees nothing happen.
    QDesktopServices::openUrl(url);
}

} // namespace

TMainForm::TMainForm(TDBObjectFactory *factory, QWidget *parent)
    : QMainWindow(parent), FFactory(factory), FDialogFactory(std::make_unique<TDialogFactory>(this)),
      FDBFacade(std::make_unique<TDBFacade>())
{
    setObjectName(QStringLiteral("MainForm"));
    // The order matters: menus and tool buttons look their actions up by name, so BuildActions
    // runs first, and the form manager and object view below take widgets that BuildControls
    // creates. The action handlers read FFormManager and FObjectView when triggered, so they may
    // be connected before those exist.
    BuildActions();
    BuildControls();
    BuildMenus();
    FDBFacade->SetFactory(FFactory);
    FFormManager = std::make_unique<TDBConvertFormManager>(this, FMdiArea, pgcChild);
    FFormManager->SetFactory(FFactory);
    FObjectView = std::make_unique<TDBObjectView>(tvDB, lblSchema, cbbSchema, pmTree, [this] { ViewTableData(); });
    // A connection that cannot be opened again is told in a message box, over whichever window
    // asked for the check.
    FFactory->GetLogon()->SetMessageHandler([this](const QString &message) {
        // activeWindow gives null when no window of the program has the focus; the main window is
        // the parent then.
        QWidget *active = QApplication::activeWindow();
        TUserPrompts::ShowMessage(active ? active : this, message);
    });
    setWindowTitle(LoggedOnCaption);
    resize(1000, 680);
}

TMainForm::~TMainForm()
{
    // The logon is reached through the factory, which this window does not own, and its handler
    // captures `this`; clearing it stops a later check from calling into a destroyed window.
    FFactory->GetLogon()->SetMessageHandler(nullptr);
    // Both were given widgets of this window, so they go now, before the base destructor deletes
    // those widgets.
    FObjectView.reset();
    FFormManager.reset();
}

// The name is both the object name and the key in FActions, so it must be unique: a second action
// of the same name would replace the first in the table. The window, as parent, deletes the
// action.
QAction *TMainForm::AddAction(const char *name, const QString &caption, bool enabled, std::function<void()> handler)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, [handler] { handler(); });
    FActions.insert(QLatin1String(name), action);
    return action;
}

// Answers null for an unknown name. SetLoggedOn uses the result unchecked, so a name in
// ConnectedCommands must match one in BuildActions exactly, including case.
QAction *TMainForm::Action(const QString &name) const { return FActions.value(name); }

// The flag is the state before logon, and the commands that start disabled are the ones in
// ConnectedCommands. A new command that needs a connection belongs in both places: given false but
// not listed, it would stay disabled after logon; listed but given true, it would be enabled
// before it.
void TMainForm::BuildActions()
{
    AddAction("act1To1", QStringLiteral("Import From 1 File To 1 Table"), false, [this] { Run1To1(); });
    AddAction("actNTo1", QStringLiteral("Import From N Files To 1 Table"), false, [this] { RunNTo1(); });
    AddAction("actQuery", QStringLiteral("Sql Query"), false, [this] { FFormManager->NewQuery(QString()); });
    AddAction("actOpenSql", QStringLiteral("Open Sql File"), false, [this] { OpenSqlFileCommand(); });
    AddAction("actOpen1To1Session", QStringLiteral("Open 1 To 1 Session"), false, [this] { OpenSession1To1Command(); });
    AddAction("actOpenNTo1Session", QStringLiteral("Open N To 1 Session"), false, [this] { OpenSessionNTo1Command(); });
    AddAction("actExit", QStringLiteral("Exit"), true, [this] { Exit(); });
    AddAction("actLogon", QStringLiteral("Logon"), true, [this] { Logon(); });
    AddAction("actLogoff", QStringLiteral("Logoff"), false, [this] { Logoff(); });
    AddAction("DatabaseInformation1", QStringLiteral("Database Information"), true, [this] { ShowDatabaseInformation(); });
    AddAction("actCreateBatchFile", QStringLiteral("Create Batch File"), false, [this] { CreateBatchFile(); });
    AddAction("ScheduledTasks1", QStringLiteral("Scheduled Tasks"), true, [this] { ShowTaskList(); });
    AddAction("Settings1", QStringLiteral("Settings"), true, [this] { ShowSettings(); });
    AddAction("Content1", QStringLiteral("Content"), true, [this] { OpenHelp(); });
    AddAction("ShowLog1", QStringLiteral("Show Log"), true, [this] { ShowLog(); });
    AddAction("OpenExceptionFile1", QStringLiteral("Open Exception File"), true, [this] { OpenExceptionFile(); });
    AddAction("Home1", QStringLiteral("Homepage"), true, [this] { OpenHomepage(); });
    AddAction("SupportEmail1", QStringLiteral("Support Email"), true, [this] { OpenSupportEmail(); });
    AddAction("mniCheckUpdate1", QStringLiteral("Check Update"), true, [this] { CheckUpdate(); });
    AddAction("About1", QStringLiteral("About Rondelo"), true, [this] { ShowAbout(); });
    QAction *taskList = AddAction("btnTaskList", QStringLiteral("Select Task"), false, [this] { ShowStartTask(); });
    taskList->setToolTip(QStringLiteral("Select Task"));
    AddAction("actViewTableData", QStringLiteral("View Table Data"), true, [this] { ViewTableData(); });
}

void TMainForm::BuildControls()
{
    // These popup menus hold the same action objects as the tool buttons and the File menu, so
    // SetLoggedOn changes an action once and its entries follow.
    pmTree = new QMenu(this);
    pmTree->setObjectName(QStringLiteral("pmTree"));
    pmTree->addAction(Action(QStringLiteral("act1To1")));
    pmTree->addAction(Action(QStringLiteral("actNTo1")));
    pmWizard = new QMenu(this);
    pmWizard->setObjectName(QStringLiteral("pmWizard"));
    pmWizard->addAction(Action(QStringLiteral("act1To1")));
    pmWizard->addAction(Action(QStringLiteral("actNTo1")));
    pmSession = new QMenu(this);
    pmSession->setObjectName(QStringLiteral("pmSession"));
    pmSession->addAction(Action(QStringLiteral("actOpen1To1Session")));
    pmSession->addAction(Action(QStringLiteral("actOpenNTo1Session")));

    auto *toolBar = addToolBar(QStringLiteral("Tools"));
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    auto toolButton = [&](const char *name, QAction *action, const QString &text = QString(), QMenu *menu = nullptr) {
        auto *button = new QToolButton(toolBar);
        button->setObjectName(QLatin1String(name));
        button->setDefaultAction(action);
        if (!text.isEmpty()) button->setText(text);
        // With a menu the button is split: a click runs the default action and the arrow opens the
        // menu, so the import button starts act1To1 directly and offers actNTo1 beside it.
        if (menu) {
            button->setMenu(menu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        toolBar->addWidget(button);
        return button;
    };
    toolButton("btnLogon", Action(QStringLiteral("actLogon")));
    toolButton("btnLogoff", Action(QStringLiteral("actLogoff")));
    toolButton("btnImport", Action(QStringLiteral("act1To1")), QStringLiteral("Import Excel"), pmWizard);
    toolButton("btnQuery", Action(QStringLiteral("actQuery")));
    toolButton("btnOpenSession", Action(QStringLiteral("actOpen1To1Session")), QStringLiteral("Open  Session"), pmSession);
    btnTaskList = toolButton("btnTaskList", Action(QStringLiteral("btnTaskList")));

    auto *splitter = new QSplitter(this);
    pnlBg = new QWidget(splitter);
    pnlBg->setObjectName(QStringLiteral("pnlBg"));
    auto *left = new QVBoxLayout(pnlBg);
    left->setContentsMargins(2, 2, 2, 2);
    lblSchema = new QLabel(pnlBg);
    lblSchema->setObjectName(QStringLiteral("lblSchema"));
    cbbSchema = new QComboBox(pnlBg);
    cbbSchema->setObjectName(QStringLiteral("cbbSchema"));
    tvDB = new QTreeWidget(pnlBg);
    tvDB->setObjectName(QStringLiteral("tvDB"));
    left->addWidget(lblSchema);
    left->addWidget(cbbSchema);
    left->addWidget(tvDB, 1);
    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    pgcChild = new QTabBar(right);
    pgcChild->setObjectName(QStringLiteral("pgcChild"));
    pgcChild->setExpanding(false);
    FMdiArea = new QMdiArea(right);
    FMdiArea->setObjectName(QStringLiteral("MdiArea"));
    rightLayout->addWidget(pgcChild);
    rightLayout->addWidget(FMdiArea, 1);
    splitter->addWidget(pnlBg);
    splitter->addWidget(right);
    // Only the right pane has a stretch factor, so it takes up a change in width while the tree
    // keeps its own. The sizes add up to the 1000 pixels set in the constructor; at 1200 the panes
    // are about 220 and 980.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 780});
    setCentralWidget(splitter);
}

void TMainForm::BuildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("File"));
    for (const char *name : {"act1To1", "actNTo1", "actQuery", "actOpenSql", "actOpen1To1Session", "actOpenNTo1Session"})
        file->addAction(Action(QLatin1String(name)));
    file->addSeparator();
    file->addAction(Action(QStringLiteral("actExit")));
    QMenu *database = menuBar()->addMenu(QStringLiteral("Database"));
    for (const char *name : {"actLogon", "actLogoff", "DatabaseInformation1"}) database->addAction(Action(QLatin1String(name)));
    QMenu *tools = menuBar()->addMenu(QStringLiteral("Tools"));
    for (const char *name : {"actCreateBatchFile", "ScheduledTasks1"}) tools->addAction(Action(QLatin1String(name)));
    QMenu *options = menuBar()->addMenu(QStringLiteral("Options"));
    options->addAction(Action(QStringLiteral("Settings1")));
    QMenu *window = menuBar()->addMenu(QStringLiteral("Window"));
    window->addAction(QStringLiteral("&Arrange"), this, [this] { ArrangeMinimized(*FMdiArea); });
    window->addAction(QStringLiteral("&Cascade"), FMdiArea, &QMdiArea::cascadeSubWindows);
    window->addAction(QStringLiteral("C&lose"), FMdiArea, &QMdiArea::closeActiveSubWindow);
    window->addAction(QStringLiteral("&Minimize All"), this, [this] {
        for (QMdiSubWindow *child : FMdiArea->subWindowList()) child->showMinimized();
    });
    window->addAction(QStringLiteral("Tile &Horizontally"), this, [this] { TileHorizontally(*FMdiArea); });
    window->addAction(QStringLiteral("&Tile Vertically"), this, [this] { TileVertically(*FMdiArea); });
    // Marks where the fixed commands end: six precede it, so it has index 6 and the entries for
    // open children start at 7.
    QAction *childrenSeparator = window->addSeparator();
    connect(window, &QMenu::aboutToShow, this, [this, window, childrenSeparator] {
        // The open children follow the window commands, rebuilt each time the menu opens.
        const QList<QAction *> actions = window->actions();
        // The loop walks a copy of the action list, so removing entries does not shift the index.
        // removeAction only detaches an entry; without deleteLater the old ones would pile up as
        // children of the menu.
        for (int i = actions.indexOf(childrenSeparator) + 1; i < actions.size(); ++i) {
            window->removeAction(actions[i]);
            actions[i]->deleteLater();
        }
        for (QMdiSubWindow *child : FMdiArea->subWindowList()) {
            QAction *item = window->addAction(child->windowTitle());
            // The QPointer turns null if the child is deleted between opening the menu and the
            // pick, and ShowChild returns at once on null.
            connect(item, &QAction::triggered, this,
                    [this, child = QPointer<QMdiSubWindow>(child)] { FFormManager->Pager().ShowChild(child); });
        }
    });
    QMenu *help = menuBar()->addMenu(QStringLiteral("Help"));
    for (const char *name : {"Content1", "ShowLog1", "OpenExceptionFile1", "Home1", "SupportEmail1", "mniCheckUpdate1", "About1"})
        help->addAction(Action(QLatin1String(name)));
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Show events come again, for instance after a minimise. The flag is set before Logon so that
    // one arriving while Logon still runs does not start a second logon.
    if (FFirstShown) return;
    FFirstShown = true;
    if (!FDBFacade->IsConnected()) Logon();
    // Asked again because the logon may have failed or been given up, and the start-task commands
    // need a connection.
    if (FDBFacade->IsConnected()) FDialogFactory->ShowStartTaskOnce(StartTaskCommands());
}

// Logon is available exactly when the connected commands are not. Only command states change here;
// tree and title are left to Logon and Logoff.
void TMainForm::SetLoggedOn(bool loggedOn)
{
    Action(QStringLiteral("actLogon"))->setEnabled(!loggedOn);
    for (const char *name : ConnectedCommands) Action(QLatin1String(name))->setEnabled(loggedOn);
}

void TMainForm::Logon()
{
    // Returning here leaves commands, tree and title in their former state.
    if (!FDBFacade->Logon()) return;
    SetLoggedOn(true);
    // FDictionary is null until a first logon succeeds, and ViewTableData uses it unchecked once
    // an object is selected.
    FDictionary = FFactory->GetDictionary();
    FObjectView->SetFactory(FFactory);
    setWindowTitle(LoggedOnCaption);
}

void TMainForm::Logoff()
{
    // The SQL windows go first, while their edited records can still be saved; a Cancel to a
    // question about changed text keeps the logon.
    if (!FFormManager->CloseAll()) return;
    // When the facade answers false, commands, tree and title stay as they were, though the form
    // manager's windows are already closed.
    if (!FDBFacade->Logoff()) return;
    SetLoggedOn(false);
    FObjectView->Clear();
    setWindowTitle(NotLoggedOnCaption);
}

void TMainForm::ViewTableData()
{
    const QString object = FObjectView->GetSelectedObject();
    if (object.isEmpty()) {
        TUserPrompts::ShowMessage(this, QStringLiteral("Please select a table or view."));
        return;
    }
    ViewData(FDictionary->GetSelectAllSql(FObjectView->GetSchema(), object));
}

TSqlForm *TMainForm::ViewData(const QString &sql) { return FFormManager->ViewData(sql, QString()); }

void TMainForm::OpenSqlFileCommand()
{
    const QString fileName = TUserPrompts::OpenFileName(
        this, {QStringLiteral("Open Sql File"), QStringLiteral("sql"), QStringLiteral("Sql File (*.sql)"), QString()});
    if (!fileName.isEmpty()) FFormManager->OpenSqlFile(fileName, QString());
}

// Only picks the file; an empty name means none was picked. The connection is checked in
// OpenSession1To1, after the choice, so start-task commands that pass a file name directly get the
// same check.
void TMainForm::OpenSession1To1Command()
{
    const QString fileName = TUserPrompts::OpenFileName(
        this, {QStringLiteral("Open 1 To 1 Session"), QStringLiteral("xlf"), QStringLiteral("1 To 1 Excel Import Session (*.xlf)"), QString()});
    if (!fileName.isEmpty()) OpenSession1To1(fileName);
}

void TMainForm::OpenSessionNTo1Command()
{
    const QString fileName = TUserPrompts::OpenFileName(
        this, {QStringLiteral("Open N To 1 Session"), QStringLiteral("xln"), QStringLiteral("N To 1 Excel Import Session (*.xln)"), QString()});
    if (!fileName.isEmpty()) OpenSessionNTo1(fileName);
}

bool TMainForm::ConnectionAlive()
{
    // The wizard reads schemas and tables as it opens: a connection that went away since the
    // logon is opened again first, or the wizard stays closed (the check has said why).
    return FFactory->GetLogon()->CheckConnection();
}

void TMainForm::AfterWizard()
{
    // A wizard may have made a table ("Create New Table" on its Target page): the tree shows it.
    FObjectView->Refresh();
    raise();
    activateWindow();
}

void TMainForm::OpenSession1To1(const QString &fileName)
{
    if (!ConnectionAlive()) return;
    // An entry point that is not installed tests false; the command then does nothing, and the
    // tree is not refreshed either.
    if (auto &open = TWizardEntryPoints::Installed().OpenSession1To1) {
        open(this, fileName);
        AfterWizard();
    }
}

void TMainForm::OpenSessionNTo1(const QString &fileName)
{
    if (!ConnectionAlive()) return;
    if (auto &open = TWizardEntryPoints::Installed().OpenSessionNTo1) {
        open(this, fileName);
        AfterWizard();
    }
}

void TMainForm::Run1To1()
{
    if (!ConnectionAlive()) return;
    if (auto &run = TWizardEntryPoints::Installed().Run1To1) {
        run(this);
        AfterWizard();
    }
}

void TMainForm::RunNTo1()
{
    if (!ConnectionAlive()) return;
    if (auto &run = TWizardEntryPoints::Installed().RunNTo1) {
        run(this);
        AfterWizard();
    }
}

// The four commands without a file name trigger the menu actions, and trigger() does nothing on a
// disabled action, so they obey the logon state. The two with a file name skip the actions and
// rely on the check in ConnectionAlive. All six capture `this`, so the result must not be used
// after the window is gone.
TStartTaskCommands TMainForm::StartTaskCommands()
{
    TStartTaskCommands commands;
    commands.Wizard1To1 = [this] { Action(QStringLiteral("act1To1"))->trigger(); };
    commands.WizardNTo1 = [this] { Action(QStringLiteral("actNTo1"))->trigger(); };
    commands.Session1To1 = [this] { Action(QStringLiteral("actOpen1To1Session"))->trigger(); };
    commands.SessionNTo1 = [this] { Action(QStringLiteral("actOpenNTo1Session"))->trigger(); };
    commands.OpenSession1To1 = [this](const QString &fileName) { OpenSession1To1(fileName); };
    commands.OpenSessionNTo1 = [this](const QString &fileName) { OpenSessionNTo1(fileName); };
    return commands;
}

void TMainForm::ShowStartTask() { FDialogFactory->ShowStartTask(StartTaskCommands()); }

void TMainForm::CreateBatchFile()
{
    if (TConvertApp *app = TConvertApp::GetApp())
        if (TLogonBatchFileCreator *creator = app->GetBatchFileCreator()) creator->Execute();
}

void TMainForm::ShowTaskList() { FFormManager->ShowTaskList(); }

void TMainForm::ShowDatabaseInformation()
{
    TDBInfoDlg dialog(this);
    TUserPrompts::ExecDialog(dialog);
}

void TMainForm::ShowSettings()
{
    // An application of another kind gives null from the cast, and then no dialog opens. The
    // unique_ptr owns what NewOptionsDialog returns and deletes it on leaving, even if it turns
    // out not to be a QDialog and is not shown.
    auto *app = dynamic_cast<TFenmarq *>(TDBConvertApp::GetApp());
    std::unique_ptr<QObject> options(app ? app->NewOptionsDialog() : nullptr);
    if (auto *dialog = qobject_cast<QDialog *>(options.get())) TUserPrompts::ExecDialog(*dialog);
}

void TMainForm::ShowLog() { FFormManager->ShowLog(); }

void TMainForm::OpenHelp() { THelpWindow::ShowTopic(QStringLiteral("index.html"), this); }

void TMainForm::OpenExceptionFile()
{
    try {
        // fromLocalFile is needed because a plain QUrl would read the drive letter of a path such
        // as C:/x.log as a URL scheme.
        OpenQuietly(QUrl::fromLocalFile(GetExceptionLogFile()));
    } catch (const std::exception &) {
        // The folder cannot be made: there is no file to open.
    }
}

void TMainForm::OpenHomepage() { OpenQuietly(QUrl(HomepageAddress)); }

void TMainForm::OpenSupportEmail() { OpenQuietly(QUrl(QStringLiteral("mailto:") + SupportAddress)); }

void TMainForm::CheckUpdate() { FDialogFactory->CheckUpdate(); }

void TMainForm::ShowAbout() { FDialogFactory->ShowAbout(); }

// close() goes through closeEvent, so the form manager can still refuse; quitting the application
// directly would pass that by.
void TMainForm::Exit() { close(); }

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps this window open; children that closed before the refusal are not
    // opened again.
    if (!FFormManager->CloseAll()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
