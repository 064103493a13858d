#pragma once
// The frame of every interactive run: menus and tool bar, the database tree on the left and the
// SQL windows as tabbed MDI children. Logs on when first shown and enables the import commands
// once a connection stands.
#include <QHash>
#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMenu;
class QTabBar;
class QToolButton;
class QTreeWidget;
class TDBConvertFormManager;
class TDBDictionary;
class TDBFacade;
class TDBObjectFactory;
class TDBObjectView;
class TDialogFactory;
class TSqlForm;
struct TStartTaskCommands;

class TMainForm : public QMainWindow {
public:
    // factory: the application's destination database objects (not owned).
    explicit TMainForm(TDBObjectFactory *factory, QWidget *parent = nullptr);
    ~TMainForm() override;

    // The command by its name ("actLogon", "act1To1", "About1", ...).
    QAction *Action(const QString &name) const;
    TDBObjectView &ObjectView() const { return *FObjectView; }
    TDBConvertFormManager &FormManager() const { return *FFormManager; }
    TDialogFactory &DialogFactory() const { return *FDialogFactory; }
    QTabBar *PageControl() const { return pgcChild; }
    QMdiArea *MdiArea() const { return FMdiArea; }

    void Logon();
    void Logoff();
    void ViewTableData();
    // Shows a table's rows or row count in a new SQL window (the wizard's target page uses it).
    TSqlForm *ViewData(const QString &sql);
    void OpenSession1To1(const QString &fileName);
    void OpenSessionNTo1(const QString &fileName);
    TStartTaskCommands StartTaskCommands();

protected:
    void showEvent(QShowEvent *event) override;
    // Exit and the close box: every SQL window with changed text asks first; Cancel keeps the program.
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildControls();
    void BuildActions();
    void BuildMenus();
    QAction *AddAction(const char *name, const QString &caption, bool enabled, std::function<void()> handler);
    void SetLoggedOn(bool loggedOn);
    void OpenSqlFileCommand();
    void OpenSession1To1Command();
    void OpenSessionNTo1Command();
    void Run1To1();
    void RunNTo1();
    void CreateBatchFile();
    void ShowTaskList();
    void ShowStartTask();
    void ShowDatabaseInformation();
    void ShowSettings();
    void ShowLog();
    void OpenHelp();
    void OpenExceptionFile();
    void OpenHomepage();
    void OpenSupportEmail();
    void CheckUpdate();
    void ShowAbout();
    void Exit();
    bool ConnectionAlive();
    void AfterWizard();

    TDBObjectFactory *FFactory;
    TDBDictionary *FDictionary = nullptr;
    std::unique_ptr<TDialogFactory> FDialogFactory;
    std::unique_ptr<TDBFacade> FDBFacade;
    std::unique_ptr<TDBConvertFormManager> FFormManager;
    std::unique_ptr<TDBObjectView> FObjectView;
    QHash<QString, QAction *> FActions;
    QWidget *pnlBg;
    QLabel *lblSchema;
    QComboBox *cbbSchema;
    QTreeWidget *tvDB;
    QMenu *pmTree;
    QMenu *pmWizard;
    QMenu *pmSession;
    QTabBar *pgcChild;
    QMdiArea *FMdiArea;
    QToolButton *btnTaskList;
    bool FFirstShown = false;
};
