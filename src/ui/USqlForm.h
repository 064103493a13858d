#pragma once
// The SQL window: an editor for SQL text, run against the logged-on database. A text that reads
// rows opens a query whose rows fill the grid; anything else runs as a script whose messages and
// affected-row count fill the information pane.
#include "ui/UDefinedValuesParser.h"
#include "ui/UPanDBGrid.h"

#include <QWidget>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QTableView;
class QToolBar;
class QToolButton;
class QsciScintilla;
class EDatabaseError;
class TDBObjectFactory;
class TQueryGridModel;
class TRecentFileList;
class TUniQuery;
class TUniScript;

// How the grid's "Copy" reads its selection.
enum class TGridSelectMode { None, Column, Row, Cell, All };

class TSqlForm : public QWidget {
public:
    explicit TSqlForm(QWidget *parent = nullptr);
    ~TSqlForm() override;

    void SetFactory(TDBObjectFactory *factory);
    void SetSqlText(const QString &text);
    QString SqlText() const;
    void LoadSqlFile(const QString &fileName);
    void Run();
    // Runs the text and shows the window on its own, modally (the wizard shows a table this way).
    void ShowModalAndRun();

    // What a run produced, as the user sees it.
    QString InfoText() const;
    bool InfoIsError() const;
    bool GridShown() const;
    QString StatusText() const;
    TQueryGridModel &GridModel() const { return *FGridModel; }
    QTableView *Grid() const { return SqlGrid; }
    QsciScintilla *Editor() const { return edtSql; }

    // The grid selection and "Copy" (the text that went to the clipboard).
    void SelectGrid(TGridSelectMode mode, int column = -1, int row = -1);
    TGridSelectMode GridSelectMode() const { return FSelectMode; }
    QString CopyGrid();

    // The file commands of the tool bar. SaveFile answers whether the text was saved.
    void LoadFile();
    bool SaveFile();

    // Whether the text changed since it was set, loaded or saved.
    bool TextChanged() const;
    // Before the window closes: a changed text asks Save / Discard / Cancel. Answers false when the
    // window must stay (Cancel, or a save that did not happen); once answered, the close that follows
    // does not ask again, unless ForgetCloseAnswer says the close was called off.
    bool ConfirmClose();
    void ForgetCloseAnswer() { FCloseConfirmed = false; }

    // The navigator on the grid: moving between records, and editing the records of a result
    // that comes from one table with a primary key. Post writes the record to the table.
    enum class TNavigateButton { First, Prior, Next, Last, Edit, Post, Cancel };
    void Navigate(TNavigateButton button);
    bool NavigatorEnabled(TNavigateButton button) const;
    // "Paste": the clipboard's text into the current cell of the record being edited.
    void PasteGrid();

protected:
    // A record being edited is saved before the window closes; one the table refuses keeps the
    // window open with the message, so the user can mend or cancel it. Changed text asks first.
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildControls();
    QString TextToRun() const;
    void RunText(const QString &text);
    bool OpenQuery(const QString &sql);
    void RunScript(const QString &sql);
    QString Substitute(const QString &text);
    void ShowInfo(bool show);
    void AddInfo(const QString &line, bool error);
    void ShowRows();
    void ShowCellViewer(const QModelIndex &index);
    void BuildNavigator(QToolBar *navigator);
    void UpdateNavigator();
    void GridRowChanged(int row);
    bool PostRecord();
    bool ConnectionGone(const EDatabaseError &error) const;
    bool PostAgainAfterReconnect(TUniQuery &query, const EDatabaseError &lost);
    void ShowUpdateError(const QString &message);
    void ShowRunStatus();
    void AddRecentFile(const QString &fileName);
    QString SecondsText(qint64 milliseconds) const;

    QsciScintilla *edtSql;
    QStackedWidget *FPanes;
    QWidget *pnlGrid;
    TPanDBGrid *SqlGrid;
    QToolBar *dbnvgr1;
    std::vector<std::pair<TNavigateButton, QAction *>> FNavigatorActions;
    QWidget *pnlInfo;
    QPlainTextEdit *memInfo;
    QLabel *SqlStatusBar;
    QAction *actRunSql;
    QAction *actClear;
    QToolButton *btnWrap;

    TDBObjectFactory *FFactory = nullptr;
    std::unique_ptr<TUniQuery> qrySql;
    std::unique_ptr<TUniScript> scrSql;
    std::unique_ptr<TQueryGridModel> FGridModel;
    std::unique_ptr<TRecentFileList> FMruList;
    TDefinedValuesParser FDefinedValues;
    bool FInfoIsError = false;
    QString FRunStatus;  // what the status bar says about the last run
    bool FQueryRecCount = false;
    qint64 FAffectedTotal = 0;
    TGridSelectMode FSelectMode = TGridSelectMode::None;
    int FSelectedColumn = -1;
    int FSelectedRow = -1;
    bool FSelectingGrid = false;  // the current cell moves because a mode was chosen, not by hand
    bool FCloseConfirmed = false;
};
