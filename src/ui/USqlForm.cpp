/*
 * Runs the SQL of an editor on the factory's connection and shows rows in a grid or messages in an
 * information pane. Run checks the connection, posts a pending record and passes the text to
 * RunText, which substitutes values and goes on through OpenQuery or RunScript. Both paths use
 * qrySql, whose state afterwards decides which pane appears. GridRowChanged keeps the query's
 * current record in step with the grid's current row, posting an edit before leaving it.
 * SetFactory must come before a run, and the grid model must let go of the query before it closes.
 */
#include "ui/USqlForm.h"

#include "frame/URecentFileList.h"
#include "frame/base/UFormatSettings.h"
#include "frame/base/ULog.h"
#include "mysql/UDBDictionary.h"
#include "mysql/UDBLogon.h"
#include "mysql/UDBObjectFactory.h"
#include "mysql/db/UDatabaseError.h"
#include "mysql/db/USqlLexer.h"
#include "mysql/db/UUniQuery.h"
#include "mysql/db/UUniScript.h"
#include "ui/UGridColumns.h"
#include "ui/UQueryGridModel.h"
#include "ui/UUserPrompts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStackedWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

namespace {

const QString SqlFileListKey = QStringLiteral("Software\\Korvanta\\Rondelo\\SqlFileList");

TFileDialogSetup SqlFileDialog(const QString &caption)
{
    return {caption, QStringLiteral("sql"), QStringLiteral("Sql file (*.sql)"), QString()};
}

// Shows the wait cursor for the lifetime of a scope, so it is also taken back when an exception
// leaves the block. The widget must outlive the object.
class TWaitCursor {
public:
    explicit TWaitCursor(QWidget *widget) : FWidget(widget) { FWidget->setCursor(Qt::WaitCursor); }
    ~TWaitCursor() { FWidget->unsetCursor(); }

private:
    QWidget *FWidget;
};

// DEFINE lines name values for the substitution step; they are this window's own commands and
// would only fail on the server, so the script runs without them (the line count stays).
QString WithoutDefineLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        const QString trimmed = line.trimmed();
        // A blank or tab must follow the word, so a line beginning with DEFINED_VALUE stays in the
        // script. Matching lines are emptied rather than removed, which keeps the line numbers of
        // the rest.
        if (trimmed == QStringLiteral("DEFINE") || trimmed.startsWith(QStringLiteral("DEFINE ")) ||
            trimmed.startsWith(QStringLiteral("DEFINE\t")))
            line.clear();
    }
    return lines.join(QLatin1Char('\n'));
}

// The window shown on its own: closing it asks about changed text as the window's close box does.
class TSqlFormDialog : public QDialog {
public:
    explicit TSqlFormDialog(TSqlForm *form) : FForm(form) {}
    void done(int result) override
    {
        // Accepting, rejecting and the close box all arrive here in a QDialog, so one check covers
        // them; without the base call the dialog simply stays open.
        if (FForm->ConfirmClose()) QDialog::done(result);
    }

private:
    TSqlForm *FForm;
};

// More than one statement, as the script splits them (quotes and comments known): the server
// takes one statement per call, so such a text runs as a script even when it starts with "select".
bool IsScript(const QString &text)
{
    return SplitSqlScript(WithoutDefineLines(text)).size() > 1;
}

// Looks at the first characters only. A text that opens with a comment, such as "-- list" above a
// select, fails the test and is run as a script instead.
bool StartsQuery(const QString &text)
{
    const QString head = text.trimmed().toLower();
    return head.startsWith(QStringLiteral("select")) || head.startsWith(QStringLiteral("pragma"));
}

} // namespace

TSqlForm::TSqlForm(QWidget *parent)
    : QWidget(parent), qrySql(std::make_unique<TUniQuery>()), scrSql(std::make_unique<TUniScript>()),
      FGridModel(std::make_unique<TQueryGridModel>()), FMruList(std::make_unique<TRecentFileList>())
{
    setObjectName(QStringLiteral("SqlForm"));
    setWindowTitle(QStringLiteral("Query"));
    qrySql->SetParamCheck(false);  // the user's text runs as written
    // The script works on the same query object, so RunText can ask qrySql for rows whichever path
    // ran.
    scrSql->SetDataSet(qrySql.get());
    FMruList->SetKey(SqlFileListKey);
    BuildControls();
}

// The members are destroyed before the base class deletes the child widgets, so the grid would
// outlive its model; it is detached first. The model then drops the query before the query closes.
TSqlForm::~TSqlForm()
{
    SqlGrid->setModel(nullptr);
    FGridModel->Clear();
    qrySql->Close();
}

// An open cell editor is committed first, so that its text belongs to the record being posted. A
// refused post or a cancelled question keeps the window open and forgets any earlier confirmation,
// so the next attempt asks again.
void TSqlForm::closeEvent(QCloseEvent *event)
{
    SqlGrid->CommitEdit();
    if (!PostRecord() || !ConfirmClose()) {
        FCloseConfirmed = false;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool TSqlForm::TextChanged() const { return edtSql->isModified(); }

// Answers whether the window may close. A confirmation is remembered in FCloseConfirmed, so a
// further call does not ask a second time.
bool TSqlForm::ConfirmClose()
{
    // An emptied editor holds nothing to lose: a loaded file is still as it was on disk.
    if (FCloseConfirmed || !TextChanged() || edtSql->text().trimmed().isEmpty()) return true;
    const QString name = windowTitle().trimmed();
    const QString question = QStringLiteral("The SQL text of \"%1\" has changed. Save it?").arg(name.isEmpty() ? QStringLiteral("Query") : name);
    switch (TUserPrompts::AskSaveChanges(this, question)) {
    // SaveFile answers false when the file dialog is cancelled or writing fails, and the window
    // then stays open with its text.
    case TSaveAnswer::Save: FCloseConfirmed = SaveFile(); break;
    case TSaveAnswer::Discard: FCloseConfirmed = true; break;
    case TSaveAnswer::Cancel: break;
    }
    return FCloseConfirmed;
}

// Called once, from the constructor. Creates the editor, the two stacked panes and the status
// line, and connects the grid's signals to the record and copy logic.
void TSqlForm::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *toolBar = new QToolBar(this);
    auto addTool = [&](const char *name, const QString &text, const QString &hint, auto handler) {
        QAction *action = toolBar->addAction(text);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    // The handlers touch edtSql only when triggered, which is why the toolbar can be built before
    // the editor exists.
    addTool("tbLoad", QStringLiteral("Open"), QStringLiteral("Open Sql File"), [this] { LoadFile(); });
    addTool("tbSave", QStringLiteral("Save"), QStringLiteral("Save Sql"), [this] { SaveFile(); });
    actClear = addTool("actClear", QStringLiteral("Clear"), QStringLiteral("Clear Text"), [this] { edtSql->clear(); });
    actRunSql = addTool("actRunSql", QStringLiteral("Run"), QStringLiteral("Execute"), [this] { Run(); });
    actRunSql->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_F5)});
    actRunSql->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut context covers the widgets an action was added to and their children. Adding
    // the action to the form itself lets F8 and F5 work while the editor or the grid has the
    // focus, not just the toolbar.
    addAction(actRunSql);
    btnWrap = new QToolButton(toolBar);
    btnWrap->setObjectName(QStringLiteral("btnWrap"));
    btnWrap->setText(QStringLiteral("Wrap"));
    btnWrap->setToolTip(QStringLiteral("Word Wrap"));
    btnWrap->setCheckable(true);
    connect(btnWrap, &QToolButton::toggled, this, [this](bool down) {
        edtSql->setWrapMode(down ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    });
    toolBar->addWidget(btnWrap);
    layout->addWidget(toolBar);

    edtSql = new QsciScintilla(this);
    edtSql->setObjectName(QStringLiteral("edtSql"));
    edtSql->setLexer(new QsciLexerSQL(edtSql));
    edtSql->setUtf8(true);
    layout->addWidget(edtSql, 1);

    FPanes = new QStackedWidget(this);
    pnlGrid = new QWidget(FPanes);
    pnlGrid->setObjectName(QStringLiteral("pnlGrid"));
    auto *gridLayout = new QVBoxLayout(pnlGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    dbnvgr1 = new QToolBar(pnlGrid);
    dbnvgr1->setObjectName(QStringLiteral("dbnvgr1"));
    gridLayout->addWidget(dbnvgr1);
    SqlGrid = new TPanDBGrid(pnlGrid);
    SqlGrid->setObjectName(QStringLiteral("SqlGrid"));
    // Setting a model gives the view a new selection model, so this has to come before the
    // connections to selectionModel() below; made earlier, they would listen to the replaced one.
    SqlGrid->setModel(FGridModel.get());
    // Cells of an editable result open for typing as in a spreadsheet; the model refuses the rest.
    SqlGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    gridLayout->addWidget(SqlGrid);
    BuildNavigator(dbnvgr1);
    // Errors reported by the model appear in the same places as those of a failed post.
    FGridModel->OnError = [this](const QString &message) { ShowUpdateError(message); };
    connect(SqlGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { GridRowChanged(current.row()); });
    // Changed data can go with a changed edit state, which decides whether Edit, Post and Cancel
    // are enabled.
    connect(FGridModel.get(), &QAbstractItemModel::dataChanged, this, [this] { UpdateNavigator(); });
    pnlInfo = new QWidget(FPanes);
    pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    auto *infoLayout = new QVBoxLayout(pnlInfo);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    memInfo = new QPlainTextEdit(pnlInfo);
    memInfo->setObjectName(QStringLiteral("memInfo"));
    memInfo->setReadOnly(true);
    infoLayout->addWidget(memInfo);
    FPanes->addWidget(pnlGrid);
    FPanes->addWidget(pnlInfo);
    layout->addWidget(FPanes, 1);
    SqlStatusBar = new QLabel(this);
    SqlStatusBar->setObjectName(QStringLiteral("SqlStatusBar"));
    layout->addWidget(SqlStatusBar);

    // The grid's selection decides what "Copy" takes.
    connect(SqlGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { SelectGrid(TGridSelectMode::Column, column); });
    connect(SqlGrid->verticalHeader(), &QHeaderView::sectionClicked, this,
            [this](int row) { SelectGrid(TGridSelectMode::Row, -1, row); });
    connect(SqlGrid, &QTableView::clicked, this, [this](const QModelIndex &index) {
        SelectGrid(TGridSelectMode::Cell, index.column(), index.row());
        ShowCellViewer(index);
    });
    // A cell made current by a drag, a Shift- or Ctrl-click, the keys or the navigator is the
    // cell the grid then shows selected, so it is the cell Copy takes.
    connect(SqlGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        // SelectGrid moves the current cell itself; without the flag, a click on a row header
        // would end up here and turn the Row selection into a Cell one.
        if (!FSelectingGrid && current.isValid()) SelectGrid(TGridSelectMode::Cell, current.column(), current.row());
    });
    // The top-left corner and Ctrl+A both reach the grid's "select all".
    SqlGrid->OnSelectAll = [this] { SelectGrid(TGridSelectMode::All); };
    SqlGrid->OnCopy = [this] { CopyGrid(); };
    auto *gridMenu = new QMenu(this);
    gridMenu->addAction(QStringLiteral("Font"), this, [this] {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, SqlGrid->font(), this);
        if (ok) SqlGrid->setFont(font);
    });
    QAction *copy = gridMenu->addAction(QStringLiteral("Copy"), this, [this] { CopyGrid(); });
    copy->setObjectName(QStringLiteral("actCopyGrid"));
    copy->setToolTip(QStringLiteral("Copy From Grid"));
    QAction *paste = gridMenu->addAction(QStringLiteral("Paste"), this, [this] { PasteGrid(); });
    paste->setObjectName(QStringLiteral("actPasteGrid"));
    paste->setToolTip(QStringLiteral("Paste To Grid"));
    SqlGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the menu position in viewport coordinates, so the viewport does the
    // mapping; the grid's own mapping would be off by the size of its headers.
    connect(SqlGrid, &QWidget::customContextMenuRequested, this,
            [this, gridMenu](const QPoint &at) { gridMenu->popup(SqlGrid->viewport()->mapToGlobal(at)); });
    ShowInfo(true);
}

// Gives the query and the script the same connection. The factory is used at once and must not be
// null; until one is set, RunText returns without doing anything.
void TSqlForm::SetFactory(TDBObjectFactory *factory)
{
    FFactory = factory;
    qrySql->SetConnection(factory->GetConnection());
    qrySql->SpecificOptions().SetValue(QStringLiteral("FetchAll"), QStringLiteral("False"));
    qrySql->SetCachedUpdates(true);
    scrSql->SetConnection(factory->GetConnection());
}

void TSqlForm::SetSqlText(const QString &text)
{
    edtSql->setText(text);
    // Text put in by the program does not count as the user's change, so ConfirmClose asks only
    // after later typing.
    edtSql->setModified(false);
}

QString TSqlForm::SqlText() const { return edtSql->text(); }

// Reads the file as UTF-8, the encoding SaveFile writes. When it cannot be opened, the editor
// keeps its present text and modified flag.
void TSqlForm::LoadSqlFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        TUserPrompts::ShowError(this, QStringLiteral("Error"),
                                QStringLiteral("Cannot open file \"") + fileName + QStringLiteral("\": ") + file.errorString());
        return;
    }
    SetSqlText(QString::fromUtf8(file.readAll()));
}

// The editor's own flag for a selection stays set after typing has replaced the selected text, so
// the selection is read from the editor's current positions instead.
QString TSqlForm::TextToRun() const
{
    if (edtSql->SendScintilla(QsciScintilla::SCI_GETSELECTIONEMPTY) != 0) return edtSql->text();
    // With several selections the start and end below would describe just one of them, so the
    // editor's own joined text is taken.
    if (edtSql->SendScintilla(QsciScintilla::SCI_GETSELECTIONS) > 1) return edtSql->selectedText();
    // These positions count bytes, not characters: in the UTF-8 editor an "é" takes two. They are
    // passed on to text(start, end), which expects the same unit, and must not be used as indexes
    // into a QString.
    const int start = static_cast<int>(edtSql->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART));
    const int end = static_cast<int>(edtSql->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND));
    return edtSql->text(start, end);
}

void TSqlForm::Run()
{
    // A server that went away since the last run is connected again first; when that fails the
    // check has told the user and nothing is sent.
    if (FFactory && !FFactory->GetLogon()->CheckConnection()) return;
    // A record being edited is saved first, as moving to another record would; when the table
    // refuses it the run waits, so the user's change is not dropped with the old result.
    SqlGrid->CommitEdit();
    if (!PostRecord()) return;
    RunText(TextToRun());
}

// Runs the text and fills the panes. The old result is dropped on the way, so a caller has to post
// a pending record first, as Run does.
void TSqlForm::RunText(const QString &text)
{
    if (!FFactory) return;
    FAffectedTotal = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    FRunStatus.clear();
    ShowRunStatus();
    memInfo->clear();
    FInfoIsError = false;
    memInfo->setStyleSheet(QString());
    memInfo->appendPlainText(QStringLiteral("Executing..."));
    // The dictionary decides whether a record count may be asked for with this text; the steps
    // below can still switch the count off, but never on again.
    FQueryRecCount = FFactory->GetDictionary()->CanQueryRecCount(text);

    // The grid reads the query's rows; it lets go of them before the query runs again.
    FGridModel->Clear();
    UpdateNavigator();
    // At most two passes: OpenQuery asks for another only while FQueryRecCount is set, and clears
    // it before doing so.
    bool retry = true;
    bool gotRows = false;
    while (retry) {
        retry = false;
        scrSql->SetSQL(text);
        TLog::GetGlobalLogger()->Debug(text);
        TWaitCursor wait(edtSql);
        ShowInfo(true);
        const QString sql = Substitute(text);
        scrSql->SetSQL(sql);
        qrySql->Close();
        // "select 1" is opened as a query, while "select 1; select 2" and "update t set a = 1" go
        // to the script.
        if (IsScript(sql) || !StartsQuery(sql)) {
            RunScript(sql);
        } else {
            const QString lower = sql.trimmed().toLower();
            // These texts are opened without the record count. The blank before "pivot" keeps a
            // name like "mypivot" from matching; a false match costs no more than the count in the
            // status bar.
            if (lower.startsWith(QStringLiteral("pragma")) || sql.toLower().contains(QStringLiteral(" pivot")))
                FQueryRecCount = false;
            retry = !OpenQuery(sql);
        }
    }
    // The first line is the "Executing..." line or its progress replacement.
    QTextCursor cursor(memInfo->document()->findBlockByNumber(0));
    cursor.select(QTextCursor::BlockUnderCursor);
    // Extending the selection to the start of the next block takes the line break along, so no
    // empty line stays at the top when messages follow.
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();

    // The query's state decides, not the path taken, so a script that leaves a result open in
    // qrySql shows its rows too.
    gotRows = qrySql->Active() && qrySql->FieldCount() > 0;
    if (gotRows) {
        ShowRows();
        QString status;
        // The number is shown only if the count was really requested; otherwise the status holds
        // just the time.
        if (FQueryRecCount) status = QString::number(qrySql->RecordCount()) + QStringLiteral(" record(s)  ");
        FRunStatus = status + SecondsText(elapsed.elapsed()) + QStringLiteral(" second(s)");
        SqlStatusBar->setText(FRunStatus);
    } else {
        // Also reached after an error, where the total tells how many rows the statements before
        // the failing one affected.
        memInfo->appendPlainText(QString::number(FAffectedTotal) + QStringLiteral(" Affected"));
        memInfo->appendPlainText(SecondsText(elapsed.elapsed()) + QStringLiteral(" seconds. "));
    }
}

// Replaces the names set by DEFINE lines first and searches the resulting text for macros, so the
// user is asked only about what is still open then. Reversing the two steps would ask before the
// defines had been applied.
QString TSqlForm::Substitute(const QString &text)
{
    FDefinedValues.CollectDefines(text.split(QLatin1Char('\n')));
    const QString defined = FDefinedValues.ReplaceDefines(text);
    QHash<QString, QString> macros;
    for (const QString &name : TDefinedValuesParser::FindMacros(defined))
        macros.insert(name, TDefinedValuesParser::AskValue(name));
    return macros.isEmpty() ? defined : TDefinedValuesParser::ReplaceMacros(defined, macros);
}

// Answers false when the run should start again without the record count.
bool TSqlForm::OpenQuery(const QString &sql)
{
    qrySql->SetSQL(sql);
    qrySql->SetQueryRecCount(FQueryRecCount);
    // "Invalid expression" gets one more try: attempt 0 goes round the loop, and the same message
    // in attempt 1 falls through to the error report.
    for (int attempt = 0;; ++attempt) {
        try {
            qrySql->Open();
            return true;
        } catch (const std::exception &e) {
            const QString message = QString::fromUtf8(e.what()).trimmed();
            if (message == QStringLiteral("Invalid expression") && attempt == 0) continue;
            // Messages with these beginnings are put down to the record count, and so matter only
            // while it was requested. Without the count the same message is reported as an
            // ordinary error.
            if (FQueryRecCount && (message.startsWith(QStringLiteral("23"))
                                   || message.startsWith(QStringLiteral("Cannot access field 'count(*)' as type Integer")))) {
                FQueryRecCount = false;
                return false;
            }
            // A reported error also answers true: the result says that no new run is wanted, not
            // that the query is open. RunText finds that out from qrySql.
            AddInfo(message, true);
            return true;
        }
    }
}

// Executes the text statement by statement. The two handlers write into the information pane, so
// RunText must have prepared its first line before.
void TSqlForm::RunScript(const QString &sql)
{
    scrSql->SetOnError([this](const EDatabaseError &error, const TScriptStatement &, TErrorAction &action) {
        AddInfo(QString::fromUtf8(error.what()), true);
        memInfo->appendPlainText(QString());
        // The first failing statement ends the script; those after it are not sent.
        action = eaAbort;
    });
    scrSql->SetAfterExecute([this](const TScriptStatement &, qint64 rowsAffected, bool hasRows) {
        // Statements that return rows are not counted as affecting any, and neither are those
        // reporting zero or a negative number.
        if (hasRows || rowsAffected <= 0) return;
        FAffectedTotal += rowsAffected;
        // With one row per statement the progress line changes at 1000, 2000 and so on, which
        // keeps a long script from spending its time on redrawing.
        if (FAffectedTotal % 1000 == 0) {
            QTextBlock first = memInfo->document()->findBlockByNumber(0);
            QTextCursor cursor(first);
            cursor.select(QTextCursor::BlockUnderCursor);
            // The insertion replaces the selected first block, so progress stays on one line.
            // RunText removes that first block at the end and relies on it not being a message.
            cursor.insertText(QStringLiteral("Executing... ") + QString::number(FAffectedTotal) + QStringLiteral(" Affected"));
            QApplication::processEvents();
        }
    });
    // IsScript only counted statements without the DEFINE lines; here they are really left out of
    // what is sent.
    scrSql->SetSQL(WithoutDefineLines(sql));
    scrSql->Execute();
}

void TSqlForm::AddInfo(const QString &line, bool error)
{
    memInfo->appendPlainText(line);
    if (error) {
        FInfoIsError = true;
        // The style colours the whole pane, earlier lines included, and stays until RunText resets
        // it for the next run.
        memInfo->setStyleSheet(QStringLiteral("color: red;"));
    }
}

void TSqlForm::ShowInfo(bool show) { FPanes->setCurrentWidget(show ? pnlInfo : pnlGrid); }

void TSqlForm::ShowRows()
{
    qrySql->FindKeyFields();
    FGridModel->SetQuery(qrySql.get());
    // Clears the selection left from the previous result. If there are rows, making the first cell
    // current below selects it through currentChanged, so Copy takes that cell; with an empty
    // result the mode stays None and Copy does nothing.
    FSelectMode = TGridSelectMode::None;
    ShowInfo(false);
    FitColumnsToTexts(*SqlGrid);
    if (FGridModel->rowCount() > 0) SqlGrid->setCurrentIndex(FGridModel->index(0, 0));
    UpdateNavigator();
}

void TSqlForm::BuildNavigator(QToolBar *navigator)
{
    struct TButton {
        TNavigateButton Button;
        const char *Name;
        const char *Text;
        const char *Hint;
    };
    static const TButton buttons[] = {
        {TNavigateButton::First, "nbFirst", "First", "First record"},
        {TNavigateButton::Prior, "nbPrior", "Prior", "Prior record"},
        {TNavigateButton::Next, "nbNext", "Next", "Next record"},
        {TNavigateButton::Last, "nbLast", "Last", "Last record"},
        {TNavigateButton::Edit, "nbEdit", "Edit", "Edit record"},
        {TNavigateButton::Post, "nbPost", "Post", "Post edit"},
        {TNavigateButton::Cancel, "nbCancel", "Cancel", "Cancel edit"},
    };
    for (const TButton &button : buttons) {
        QAction *action = navigator->addAction(QLatin1String(button.Text));
        action->setObjectName(QLatin1String(button.Name));
        action->setToolTip(QLatin1String(button.Hint));
        const TNavigateButton which = button.Button;
        connect(action, &QAction::triggered, this, [this, which] { Navigate(which); });
        // Action and button get different names, "nbFirst" and "nbFirstButton", so that each can
        // be found by name without hitting the other.
        navigator->widgetForAction(action)->setObjectName(QLatin1String(button.Name) + QStringLiteral("Button"));
        FNavigatorActions.emplace_back(which, action);
    }
}

// Record numbers start at 1. On record 1 of 3, First and Prior are off while Next and Last are on;
// on record 3 it is the other way round. Without a query or without records, every button is off.
bool TSqlForm::NavigatorEnabled(TNavigateButton button) const
{
    const TUniQuery *query = FGridModel->Query();
    if (!query || query->IsEmpty()) return false;
    const bool editing = query->State() == TDataSetState::dsEdit;
    const int recNo = query->RecNo();
    switch (button) {
    case TNavigateButton::First:
    case TNavigateButton::Prior: return recNo > 1;
    case TNavigateButton::Next:
    case TNavigateButton::Last: return recNo < query->RecordCount();
    case TNavigateButton::Edit: return query->CanModify() && !editing;
    case TNavigateButton::Post:
    case TNavigateButton::Cancel: return editing;
    }
    return false;
}

// Has to be called after each change of query, current record or edit state, as nothing else
// updates the buttons.
void TSqlForm::UpdateNavigator()
{
    for (const auto &[button, action] : FNavigatorActions) action->setEnabled(NavigatorEnabled(button));
}

void TSqlForm::Navigate(TNavigateButton button)
{
    TUniQuery *query = FGridModel->Query();
    if (!query || !NavigatorEnabled(button)) return;
    // The query counts records from 1 and the grid counts rows from 0, so record 5 is row 4.
    const int row = query->RecNo() - 1;
    const int column = qMax(SqlGrid->currentIndex().column(), 0);
    // The query is not moved here. The new current index raises currentRowChanged, and
    // GridRowChanged posts the edit and sets the record number; committing first makes sure that
    // post includes the text still in the cell editor.
    auto moveTo = [&](int target) {
        SqlGrid->CommitEdit();
        SqlGrid->setCurrentIndex(FGridModel->index(target, column));
    };
    switch (button) {
    case TNavigateButton::First: moveTo(0); break;
    case TNavigateButton::Prior: moveTo(row - 1); break;
    case TNavigateButton::Next: moveTo(row + 1); break;
    case TNavigateButton::Last: moveTo(query->RecordCount() - 1); break;
    case TNavigateButton::Edit:
        query->Edit();
        FGridModel->RecordChanged(row);
        SqlGrid->setCurrentIndex(FGridModel->index(row, column));
        // The record is in edit either way, but a cell editor opens only in a column the model
        // lets the user change.
        if (FGridModel->CanEdit(column)) SqlGrid->edit(SqlGrid->currentIndex());
        break;
    case TNavigateButton::Post:
        SqlGrid->CommitEdit();
        PostRecord();
        break;
    case TNavigateButton::Cancel:
        // The open cell editor goes before the record is cancelled, so its text cannot be written
        // back into the restored record.
        SqlGrid->DiscardEdit();
        query->Cancel();
        FGridModel->RecordChanged(row);
        ShowRunStatus();
        break;
    }
    UpdateNavigator();
}

// Answers false when the table refused the record; it stays in edit with what the user typed.
bool TSqlForm::PostRecord()
{
    TUniQuery *query = FGridModel->Query();
    // Nothing to post counts as success, so callers can call this unconditionally before they
    // leave or replace a record.
    if (!query || query->State() != TDataSetState::dsEdit) return true;
    const int row = query->RecNo() - 1;
    try {
        // The cursor object lives inside the try block, so the normal cursor is back before a
        // message is shown or a reconnect begins.
        TWaitCursor wait(SqlGrid);
        query->Post();
    } catch (const EDatabaseError &error) {
        // An error on a working connection is the table's refusal and is only reported; sending
        // the record again is reserved for a lost connection.
        if (!ConnectionGone(error)) {
            ShowUpdateError(error.Message());
            return false;
        }
        if (!PostAgainAfterReconnect(*query, error)) return false;
    }
    FGridModel->RecordChanged(row);
    ShowRunStatus();
    return true;
}

// Asks the connection as well, because an error need not itself say that the connection was lost.
bool TSqlForm::ConnectionGone(const EDatabaseError &error) const
{
    return error.IsConnectionLost() || (FFactory && !FFactory->GetConnection()->Connected());
}

// The server went away since the rows were read (a restart, say): the connection is opened again as
// a run would open it, and the edit, which the lost attempt never stored, goes once more. A failed
// reconnect has told the user; a second failure keeps the record in edit with its message.
bool TSqlForm::PostAgainAfterReconnect(TUniQuery &query, const EDatabaseError &lost)
{
    if (!FFactory || !FFactory->GetLogon()->CheckConnection()) {
        // The first error is shown, since it is the reason the record is still unsaved.
        ShowUpdateError(lost.Message());
        return false;
    }
    try {
        TWaitCursor wait(SqlGrid);
        query.Post();
    } catch (const EDatabaseError &error) {
        ShowUpdateError(error.Message());
        return false;
    }
    return true;
}

// Moving to another record posts the one being edited; when that fails the grid goes back to it.
void TSqlForm::GridRowChanged(int row)
{
    TUniQuery *query = FGridModel->Query();
    // The row already belongs to the current record, so there is nothing to post or move. The way
    // back after a refused post ends here as well, which keeps it from posting again.
    if (!query || row < 0 || row == query->RecNo() - 1) {
        UpdateNavigator();
        return;
    }
    if (!PostRecord()) {
        const int editRow = query->RecNo() - 1;
        // This runs inside the grid's own change of current row. Queuing the step back lets that
        // change finish first; the query has not moved yet, so its record number still names the
        // row being edited.
        QMetaObject::invokeMethod(this, [this, editRow] {
            SqlGrid->setCurrentIndex(FGridModel->index(editRow, qMax(SqlGrid->currentIndex().column(), 0)));
        }, Qt::QueuedConnection);
        return;
    }
    query->SetRecNo(row + 1);
    UpdateNavigator();
}

// The grid hides the information pane, so the status bar repeats the message there.
void TSqlForm::ShowUpdateError(const QString &message)
{
    AddInfo(message, true);
    memInfo->appendPlainText(QString());
    // The label is a single status line, so line breaks and runs of blanks in the message become
    // single blanks.
    SqlStatusBar->setText(message.simplified());
    SqlStatusBar->setStyleSheet(QStringLiteral("color: red;"));
}

// Once the record is saved or its change dropped, the status bar shows the run's result again.
void TSqlForm::ShowRunStatus()
{
    SqlStatusBar->setText(FRunStatus);
    SqlStatusBar->setStyleSheet(QString());
}

void TSqlForm::PasteGrid()
{
    TUniQuery *query = FGridModel->Query();
    const QModelIndex current = SqlGrid->currentIndex();
    if (!query || !current.isValid()) return;
    // Pasting does not start an edit by itself: the record must already be in edit and the column
    // changeable, otherwise the user is told and the cell stays as it is.
    if (query->State() != TDataSetState::dsEdit || !FGridModel->CanEdit(current.column())) {
        TUserPrompts::ShowError(this, QStringLiteral("Error"), QStringLiteral("Dataset not in edit or insert mode"));
        return;
    }
    FGridModel->setData(current, QApplication::clipboard()->text());
}

// Formats without trailing zeros and with the configured decimal separator: 1500 gives "1.5", or
// "1,5" with a comma, and 2000 gives "2".
QString TSqlForm::SecondsText(qint64 milliseconds) const
{
    QString text = QString::number(static_cast<double>(milliseconds) / 1000.0, 'g', 15);
    return text.replace(QLatin1Char('.'), DefaultFormatSettings().DecimalSeparator);
}

// Lends the form to a dialog on the stack for the length of the call. Run comes before the dialog
// is executed, so it opens with the result already in place.
void TSqlForm::ShowModalAndRun()
{
    setParent(nullptr, Qt::Dialog);
    TSqlFormDialog dialog(this);
    dialog.setWindowTitle(windowTitle());
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(this);
    dialog.resize(800, 600);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    Run();
    TUserPrompts::ExecDialog(dialog);
    // The form must leave the dialog before the function ends: a widget deletes its children, so
    // the local dialog would otherwise destroy the form along with itself.
    layout->removeWidget(this);
    setParent(nullptr);
}

QString TSqlForm::InfoText() const { return memInfo->toPlainText(); }
bool TSqlForm::InfoIsError() const { return FInfoIsError; }
bool TSqlForm::GridShown() const { return FPanes->currentWidget() == pnlGrid; }
QString TSqlForm::StatusText() const { return SqlStatusBar->text(); }

// Sets what Copy takes and paints it. Column mode ignores the row, Row mode ignores the column,
// and All ignores both.
void TSqlForm::SelectGrid(TGridSelectMode mode, int column, int row)
{
    // Keeps the currentChanged handler quiet while the current cell is moved below, and restores
    // the previous value on every way out.
    const QScopedValueRollback<bool> selecting(FSelectingGrid, true);
    const TQueryGridModel &model = *FGridModel;
    // A row or a cell becomes the current record, as the copy of both reads the current record.
    if (mode == TGridSelectMode::Row || mode == TGridSelectMode::Cell) {
        // A row selection stays in the column the user was in; with no current cell, column -1
        // becomes 0.
        const int currentColumn = mode == TGridSelectMode::Cell ? column : qMax(SqlGrid->currentIndex().column(), 0);
        const QModelIndex current = model.index(row, currentColumn);
        // Changing the current index can post the record being edited by way of GridRowChanged, so
        // it is left alone when the cell is already current.
        if (current.isValid() && current != SqlGrid->currentIndex()) SqlGrid->setCurrentIndex(current);
    }
    FSelectMode = mode;
    FSelectedColumn = column;
    FSelectedRow = row;
    // The grid paints exactly what Copy takes: every earlier selection goes first.
    const int lastRow = model.rowCount() - 1;
    const int lastColumn = model.columnCount() - 1;
    QItemSelection painted;
    switch (mode) {
    case TGridSelectMode::Column: painted.select(model.index(0, column), model.index(lastRow, column)); break;
    case TGridSelectMode::Row: painted.select(model.index(row, 0), model.index(row, lastColumn)); break;
    case TGridSelectMode::Cell: painted.select(model.index(row, column), model.index(row, column)); break;
    case TGridSelectMode::All: painted.select(model.index(0, 0), model.index(lastRow, lastColumn)); break;
    case TGridSelectMode::None: break;
    }
    // Clearing and selecting in one call also replaces what the grid selected by itself on the
    // click or key.
    SqlGrid->selectionModel()->select(painted, QItemSelectionModel::ClearAndSelect);
}

// Puts the selected part on the clipboard and returns the same text. With no rows or no selection
// it returns an empty string and leaves the clipboard untouched.
QString TSqlForm::CopyGrid()
{
    const TQueryGridModel &model = *FGridModel;
    const int rows = model.rowCount();
    const int columns = model.columnCount();
    if (rows == 0 || FSelectMode == TGridSelectMode::None) return QString();
    TWaitCursor wait(SqlGrid);
    const QString crlf = QStringLiteral("\r\n");
    auto rowText = [&](int row) {
        QStringList values;
        for (int c = 0; c < columns; ++c) values << model.Text(row, c);
        return values.join(QLatin1Char('\t'));
    };
    QString text;
    switch (FSelectMode) {
    case TGridSelectMode::Column:
        // The title comes first and every line is ended: a column "id" holding 1 and 2 gives "id",
        // "1" and "2", each followed by CR LF.
        text = model.Title(FSelectedColumn) + crlf;
        for (int r = 0; r < rows; ++r) text += model.Text(r, FSelectedColumn) + crlf;
        break;
    // A single row is copied without titles or a line end, its values separated by tabs; a single
    // cell is copied as its bare text.
    case TGridSelectMode::Row: text = rowText(FSelectedRow); break;
    case TGridSelectMode::Cell: text = model.Text(FSelectedRow, FSelectedColumn); break;
    case TGridSelectMode::All: {
        QStringList titles;
        for (int c = 0; c < columns; ++c) titles << model.Title(c);
        text = titles.join(QLatin1Char('\t')) + crlf;
        for (int r = 0; r < rows; ++r) text += rowText(r) + crlf;
        break;
    }
    case TGridSelectMode::None: break;
    }
    QApplication::clipboard()->setText(text);
    return text;
}

// Called on each cell click, but opens a window only for memo and variable-length binary fields;
// for other types it returns at once.
void TSqlForm::ShowCellViewer(const QModelIndex &index)
{
    const TFieldType type = FGridModel->FieldType(index.column());
    const bool memo = type == TFieldType::ftMemo || type == TFieldType::ftWideMemo;
    if (!memo && type != TFieldType::ftVarBytes) return;
    QDialog viewer(this);
    viewer.setWindowTitle(QStringLiteral("Text"));
    auto *layout = new QVBoxLayout(&viewer);
    auto *memLog = new QPlainTextEdit(&viewer);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setReadOnly(true);
    memLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    memLog->setPlainText(FGridModel->ViewerText(index.row(), index.column()));
    layout->addWidget(memLog);
    viewer.resize(600, 400);
    TUserPrompts::ExecDialog(viewer);
}

void TSqlForm::AddRecentFile(const QString &fileName) { FMruList->Add(fileName); }

void TSqlForm::LoadFile()
{
    const QString fileName = TUserPrompts::OpenFileName(this, SqlFileDialog(QStringLiteral("Open Sql File")));
    // An empty name means the dialog was cancelled; the editor and the recent files stay
    // unchanged.
    if (fileName.isEmpty()) return;
    LoadSqlFile(fileName);
    AddRecentFile(fileName);
}

// Always asks for a file name. Answers true only after writing succeeded, which ConfirmClose takes
// as leave to close; an empty editor, a cancelled dialog and an error all answer false.
bool TSqlForm::SaveFile()
{
    if (edtSql->text().isEmpty()) return false;
    const QString fileName = TUserPrompts::SaveFileName(this, SqlFileDialog(QStringLiteral("Save Sql")));
    if (fileName.isEmpty()) return false;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(edtSql->text().toUtf8()) < 0) {
        TUserPrompts::ShowError(this, QStringLiteral("Error"),
                                QStringLiteral("Cannot save file \"") + fileName + QStringLiteral("\": ") + file.errorString());
        return false;
    }
    file.close();
    // Reached only after a successful write, so a failed save leaves the text marked as changed
    // and ConfirmClose still asks about it.
    edtSql->setModified(false);
    AddRecentFile(fileName);
    TUserPrompts::ShowMessage(this, QStringLiteral("Sql File \"") + fileName + QStringLiteral("\" Saved"));
    return true;
}
