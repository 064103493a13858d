/*
 * Lays out the concrete wizard pages and the small dialog that asks for the source type. Controls
 * carry object names, and SetFileMasks finds its combo box by such a name, so renaming one can
 * break a lookup that still compiles. On the input pages Next and Cancel lead to the base's DoNext
 * and ClosePage. The output page instead keeps a running flag, switched by BeginRun and EndRun,
 * which governs its buttons, Escape and the close box.
 */
#include "ui/UWizardPages.h"

#include "frame/UConvertSession.h"
#include "ui/UFileNameEdit.h"

#include <algorithm>
#include <limits>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Hands back the same pointer with its own type, so a control can be created, named and placed in
// one expression. Ownership stays with the parent widget.
template <class T>
T *Named(T *control, const QString &name)
{
    control->setObjectName(name);
    return control;
}

QLabel *NamedLabel(QWidget *parent, const QString &name, const QString &text)
{
    return Named(new QLabel(text, parent), name);
}

// A label whose text comes from a run or a scan (counts, times, paths): a long text is cut at the
// page's edge instead of widening the page past the one it replaced.
QLabel *LineLabel(QWidget *parent, const QString &name, const QString &text = QString())
{
    QLabel *label = NamedLabel(parent, name, text);
    // Ignored takes the text's width out of the layout's reckoning, while its height still counts.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

}  // namespace

TOpenExcelDlg::TOpenExcelDlg(QWidget *parent) : TWizardDlg(parent)
{
    btnNext = AddButton(QStringLiteral("btnNext"), tr("Next"));
    // The base turns autoDefault off for its buttons, so this is what makes Enter press Next.
    btnNext->setDefault(true);
    btnCancel = AddButton(QStringLiteral("btnCancel"), tr("Cancel"));
    connect(btnNext, &QPushButton::clicked, this, [this] { DoNext(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { ClosePage(); });

    AddWide(NamedLabel(pnlWork, QStringLiteral("lblDataFile"), tr("Open an Excel file")));
    auto *dataFile = Named(new TFileNameEdit(pnlWork), QStringLiteral("edtDataFile"));
    dataFile->SetFilter(QStringLiteral("Excel files (*.xls *.xlsx *.xlsm)"));
    AddWide(dataFile);
    AddRow(tr("Sheet"), Named(new QComboBox(pnlWork), QStringLiteral("cbbSheet")));
    AddWide(Named(new QCheckBox(tr("Fieldname in Header"), pnlWork), QStringLiteral("chkHeader")));
    auto *grid = Named(new QTableWidget(pnlWork), QStringLiteral("grdSheet"));
    // The grid only displays the sheet; its cells cannot be typed into.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    AddWide(grid);
    AddWide(NamedLabel(pnlWork, QStringLiteral("lblRows"), QString()));
}

// Passing false leaves btnBack null, so this page has no Back button.
TOpenFolderDlg::TOpenFolderDlg(QWidget *parent) : TWizardDlg(parent, false)
{
    btnNext = AddButton(QStringLiteral("btnNext"), tr("Next"));
    btnNext->setDefault(true);
    btnCancel = AddButton(QStringLiteral("btnCancel"), tr("Cancel"));
    connect(btnNext, &QPushButton::clicked, this, [this] { DoNext(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { ClosePage(); });

    auto *folder = Named(new TFileNameEdit(pnlWork), QStringLiteral("edtDataFolder"));
    folder->SetPickFolder(true);
    AddRow(tr("Data Folder"), folder);
    auto *filter = Named(new QComboBox(pnlWork), QStringLiteral("cbbFilter"));
    // The three masks are only suggestions; the user can type another.
    filter->setEditable(true);
    filter->addItems({QStringLiteral("*.xls"), QStringLiteral("*.xlsx"), QStringLiteral("*.*")});
    AddRow(tr("Filter"), filter);
    AddWide(Named(new QCheckBox(tr("Recursive Folders"), pnlWork), QStringLiteral("chkRecursive")));
    auto *previewRow = new QWidget(pnlWork);
    auto *previewLayout = new QHBoxLayout(previewRow);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(Named(new QPushButton(tr("Preview"), previewRow), QStringLiteral("btnPreview")));
    auto *hint = NamedLabel(previewRow, QStringLiteral("hintPreview"), QString());
    hint->setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; border: 1px solid #767676; padding: 2px; }"));
    // Stays out of the layout until it is shown, with no text yet.
    hint->hide();
    previewLayout->addWidget(hint);
    previewLayout->addStretch();
    AddWide(previewRow);
    AddWide(NamedLabel(pnlWork, QStringLiteral("lblFileCount"), tr("Files:")));
    AddWide(LineLabel(pnlWork, QStringLiteral("lblFirstFile"), tr("First File: ")));
    AddWide(Named(new QCheckBox(tr("FileName As Column"), pnlWork), QStringLiteral("chkFileNameAsColumn")));
    auto *withoutExt = Named(new QCheckBox(tr("Without File Ext"), pnlWork), QStringLiteral("chkWithoutExt"));
    // Starts disabled beside an unchecked "FileName As Column" box; the constructor does not
    // connect the two.
    withoutExt->setEnabled(false);
    AddWide(withoutExt);
    AddWide(Named(new QCheckBox(tr("After Converting, move successful files to another folder"), pnlWork),
                  QStringLiteral("chkMoveFiles")));
    auto *moveTo = Named(new TFileNameEdit(pnlWork), QStringLiteral("edtMoveToFolder"));
    moveTo->SetPickFolder(true);
    // Starts disabled because the box for moving files starts unchecked.
    moveTo->setEnabled(false);
    // Caption and field must use the same row number, read before the caption raises rowCount().
    // AddRow is not used because its caption gets no object name.
    const int moveRow = FWorkLayout->rowCount();
    FWorkLayout->addWidget(NamedLabel(pnlWork, QStringLiteral("lblMoveToFolder"), tr("Move To Folder")), moveRow, 0);
    FWorkLayout->addWidget(moveTo, moveRow, 1);
}

QStringList TOpenFolderDlg::SplitMasks(const QString &masks)
{
    QStringList items;
    QString current;
    bool quoted = false;
    for (const QChar c : masks) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(';') && !quoted) {
            items << current;
            current.clear();
        } else
            current += c;
    }
    // Empty input gives an empty list, but a trailing semicolon counts as a separator: *.xls;
    // gives *.xls and an empty mask.
    if (!current.isEmpty() || !items.isEmpty())
        items << current;
    return items;
}

// The given masks replace the suggestions made in the constructor, and the first becomes current.
// An empty text leaves the list without entries. The lookup result is used unchecked, so the combo
// box must keep its object name.
void TOpenFolderDlg::SetFileMasks(const QString &masks)
{
    auto *filter = findChild<QComboBox *>(QStringLiteral("cbbFilter"));
    filter->clear();
    filter->addItems(SplitMasks(masks));
    if (filter->count() > 0)
        filter->setCurrentIndex(0);
}

TSetTableDlg::TSetTableDlg(QWidget *parent) : TWizardDlg(parent)
{
    btnNext = AddButton(QStringLiteral("btnNext"), tr("Next"));
    btnNext->setDefault(true);
    btnCancel = AddButton(QStringLiteral("btnCancel"), tr("Cancel"));
    connect(btnNext, &QPushButton::clicked, this, [this] { DoNext(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { ClosePage(); });

    const int schemaRow = FWorkLayout->rowCount();
    FWorkLayout->addWidget(NamedLabel(pnlWork, QStringLiteral("lblDestSchema"), tr("Schema")), schemaRow, 0);
    FWorkLayout->addWidget(Named(new QComboBox(pnlWork), QStringLiteral("cbbDestSchema")), schemaRow, 1);

    auto *tableRow = new QWidget(pnlWork);
    auto *tableLayout = new QHBoxLayout(tableRow);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the table list all the spare width and leaves the two tool buttons at
    // their own size.
    tableLayout->addWidget(Named(new QComboBox(tableRow), QStringLiteral("cbbDestTable")), 1);
    auto *newTable = Named(new QToolButton(tableRow), QStringLiteral("btnNewTable"));
    newTable->setText(QStringLiteral("+"));
    newTable->setToolTip(tr("Create New Table"));
    tableLayout->addWidget(newTable);
    auto *refresh = Named(new QToolButton(tableRow), QStringLiteral("btnRefreshTables"));
    refresh->setText(QStringLiteral("R"));
    refresh->setToolTip(tr("Refresh Tables"));
    tableLayout->addWidget(refresh);
    AddRow(tr("Table"), tableRow);

    auto *loadType = Named(new QComboBox(pnlWork), QStringLiteral("cbbLoadType"));
    // These words bypass tr(), unlike the captions, so their text is the same in every interface
    // language.
    loadType->addItems({QStringLiteral("Append"), QStringLiteral("Replace"), QStringLiteral("Update"),
                        QStringLiteral("Upsert")});
    loadType->setCurrentIndex(0);
    AddRow(tr("Load Type "), loadType);
    // The key row is built by hand so that its caption has a name and can be hidden together with
    // its field.
    const int keyRow = FWorkLayout->rowCount();
    auto *keyLabel = NamedLabel(pnlWork, QStringLiteral("lblUpdateKey"), tr("Update Key"));
    auto *key = Named(new QComboBox(pnlWork), QStringLiteral("cbbUpdateKey"));
    key->setEditable(true);
    FWorkLayout->addWidget(keyLabel, keyRow, 0);
    FWorkLayout->addWidget(key, keyRow, 1);
    // The page opens with "Append" selected and the key hidden. Hidden widgets take no space, so
    // the grid below moves up.
    keyLabel->hide();
    key->hide();

    // Starts with no rows. The first four columns take 60 + 3 * 150 = 510 pixels at first, and the
    // last stretches over what is left.
    auto *fields = Named(new QTableWidget(0, 5, pnlWork), QStringLiteral("grdFields"));
    fields->setHorizontalHeaderLabels({tr("Include"), tr("File Column"), tr("Table Field"), tr("Date/Number Format"),
                                       tr("NULLIF")});
    fields->setColumnWidth(0, 60);
    fields->setColumnWidth(1, 150);
    fields->setColumnWidth(2, 150);
    fields->setColumnWidth(3, 150);
    fields->horizontalHeader()->setStretchLastSection(true);
    AddWide(fields);
    auto *buttons = new QWidget(pnlWork);
    auto *buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->addWidget(Named(new QPushButton(tr("Select All"), buttons), QStringLiteral("btnSelectAll")));
    buttonLayout->addWidget(Named(new QPushButton(tr("Select None"), buttons), QStringLiteral("btnSelectNone")));
    buttonLayout->addStretch();
    AddWide(buttons);
}

// With withPreview false the preview grid is not created at all, so a search for "grdPreview"
// finds null. The other controls are made either way.
TPreviewSummaryDlg::TPreviewSummaryDlg(QWidget *parent, bool withPreview) : TSummaryDlg(parent)
{
    btnNext = AddButton(QStringLiteral("btnNext"), tr("Next"));
    btnNext->setDefault(true);
    btnCancel = AddButton(QStringLiteral("btnCancel"), tr("Cancel"));
    connect(btnNext, &QPushButton::clicked, this, [this] { DoNext(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { ClosePage(); });

    memSummary = Named(new QPlainTextEdit(pnlWork), QStringLiteral("memSummary"));
    memSummary->setReadOnly(true);
    memSummary->setMaximumHeight(80);
    AddRow(tr("Summary"), memSummary);
    if (withPreview) {
        auto *preview = Named(new QTableWidget(2, 2, pnlWork), QStringLiteral("grdPreview"));
        preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
        preview->verticalHeader()->hide();
        // Small square cells of 16 by 16 pixels, for a grid that starts at two rows by two
        // columns.
        preview->horizontalHeader()->setDefaultSectionSize(16);
        preview->verticalHeader()->setDefaultSectionSize(16);
        AddRow(tr("Preview"), preview);
    }
    auto *rows = new QWidget(pnlWork);
    auto *rowsLayout = new QHBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    auto *convertRows = Named(new QComboBox(rows), QStringLiteral("cbbConvertRows"));
    convertRows->addItems({QStringLiteral("All"), QStringLiteral("Part")});
    rowsLayout->addWidget(convertRows);
    auto *rowCount = Named(new QSpinBox(rows), QStringLiteral("edtConvertRows"));
    // A session may ask for any row count the file can hold ("LoadRows", up to the largest int).
    rowCount->setRange(0, std::numeric_limits<int>::max());
    rowsLayout->addWidget(rowCount);
    rowsLayout->addWidget(NamedLabel(rows, QStringLiteral("lblSkipRows"), tr("Skip Rows")));
    auto *skipRows = Named(new QSpinBox(rows), QStringLiteral("edtSkipRows"));
    skipRows->setRange(0, std::numeric_limits<int>::max());
    rowsLayout->addWidget(skipRows);
    rowsLayout->addStretch();
    AddRow(tr("Convert Rows "), rows);
    auto *errors = Named(new QSpinBox(pnlWork), QStringLiteral("edtErrorsToAllow"));
    // A spin box stops at 99 unless given a range; this upper limit still fits an int.
    errors->setRange(0, 1000000000);
    FWorkLayout->addWidget(NamedLabel(pnlWork, QStringLiteral("lblErrorsToAllow"), tr("Errors to allow")),
                           FWorkLayout->rowCount(), 0);
    // The caption has just raised rowCount(), hence the minus one: if the count was 6, the caption
    // went to row 6, the count became 7 and the field joins it in row 6.
    FWorkLayout->addWidget(errors, FWorkLayout->rowCount() - 1, 1);
    auto *logFile = Named(new TFileNameEdit(pnlWork), QStringLiteral("edtLogFile"));
    logFile->SetFilter(QStringLiteral("Log files (*.log);;All files (*)"));
    AddRow(tr("Log File"), logFile);
}

// Describe() is asked at each call, so later changes to the session appear only when this is
// called again.
void TPreviewSummaryDlg::ShowSession(TConvertSession &session)
{
    memSummary->setPlainText(session.Describe());
}

// Adds Stop, Close, Save Session and View after the base's Back button; btnNext and btnCancel stay
// null here. No button is made the default, so Enter does not press one by accident of focus. Stop
// and View start disabled: BeginRun enables the first and EndRun the second.
TOutputDlg::TOutputDlg(QWidget *parent) : TConvertDlg(parent)
{
    btnStop = AddButton(QStringLiteral("btnStop"), tr("Stop"));
    btnStop->setEnabled(false);
    btnClose = AddButton(QStringLiteral("btnClose"), tr("Close"));
    btnClose->setToolTip(tr("Close wizard and see import results"));
    btnSaveConfig = AddButton(QStringLiteral("btnSaveConfig"), tr("Save Session"));
    btnView = AddButton(QStringLiteral("btnView"), tr("View"));
    btnView->setEnabled(false);
    connect(btnStop, &QPushButton::clicked, this, [this] { Stop(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { CloseClick(); });
    connect(btnSaveConfig, &QPushButton::clicked, this, [this] { SafeCall(OnSaveSession); });
    connect(btnView, &QPushButton::clicked, this, [this] { SafeCall(OnView); });

    AddWide(LineLabel(pnlWork, QStringLiteral("lblNotify")));
    AddWide(Named(new QProgressBar(pnlWork), QStringLiteral("pbConvert")));
    AddWide(LineLabel(pnlWork, QStringLiteral("lblPercent")));
    AddWide(LineLabel(pnlWork, QStringLiteral("lblMessage")));
    memOutput = Named(new QPlainTextEdit(pnlWork), QStringLiteral("memOutput"));
    memOutput->setReadOnly(true);
    AddRow(tr("Output"), memOutput);
}

// Stop is enabled exactly when the other buttons are not. The flag is kept as well because Escape
// and the close box do not pass through a button. The null check allows for a page without Back.
void TOutputDlg::SetRunning(bool running)
{
    FRunning = running;
    for (QPushButton *button : {btnBack, btnClose, btnSaveConfig, btnView})
        if (button)
            button->setEnabled(!running);
    btnStop->setEnabled(running);
}

void TOutputDlg::BeginRun()
{
    SetRunning(true);
}

void TOutputDlg::EndRun()
{
    SetRunning(false);
}

// SafeCall shows a std::exception from OnStop instead of passing it on, so the "Stopped" line is
// still written and Close still enabled. The running flag does not change here: until EndRun,
// Escape and the close box stay without effect, while the Close button works.
void TOutputDlg::Stop()
{
    SafeCall(OnStop);
    memOutput->appendPlainText(QStringLiteral("Stopped"));
    btnClose->setEnabled(true);
}

// Without an OnCloseQuery callback the page may close. A refusal leaves it open, and OnClose is
// not called.
void TOutputDlg::CloseClick()
{
    const bool mayClose = OnCloseQuery ? OnCloseQuery(this) : true;
    if (mayClose)
        ClosePage();
}

// During a run Escape is dropped without asking OnCloseQuery; otherwise it takes the same path as
// the Close button.
void TOutputDlg::reject()
{
    if (!FRunning)
        CloseClick();
}

void TOutputDlg::closeEvent(QCloseEvent *event)
{
    // The page hides itself through ClosePage when it may close; the window system must not.
    event->ignore();
    // When closing is allowed, ClosePage hides the page itself, so the ignored event does not keep
    // it open.
    if (!FRunning)
        CloseClick();
}

// The base constructor has already placed the controls of the single run, so the batch's own
// progress bar and labels follow below the output text. Both sets exist side by side under
// different names.
TOutputAllDlg::TOutputAllDlg(QWidget *parent) : TOutputDlg(parent)
{
    AddWide(LineLabel(pnlWork, QStringLiteral("lblBatchNotify")));
    AddWide(Named(new QProgressBar(pnlWork), QStringLiteral("pbBatch")));
    AddWide(LineLabel(pnlWork, QStringLiteral("lblBatchPercent")));
    AddWide(LineLabel(pnlWork, QStringLiteral("lblBatchMessage")));
}

// Estimates the width needed to show the whole title. With a bold title of 150 pixels, a style
// height of 24 and a bold font height of 18, the button size is max(24, 26) = 26 and the result
// 150 + 5 * 26 = 280.
int TitleBarWidth(const QWidget *window)
{
    // The window manager draws the title in a bold font near the application's, beside its icon
    // and its buttons (minimise, maximise, close), each about a title bar high.
    QFont bold = window->font();
    bold.setBold(true);
    const int title = QFontMetrics(bold).horizontalAdvance(window->windowTitle());
    const int button = std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window), QFontMetrics(bold).height() + 8);
    return title + 5 * button;
}

// Reuses the wizard frame as a plain dialog: no Back button, the step list hidden, and OK and
// Cancel ending it with a dialog result instead of going through OnNext and OnClose.
TSelectSourceFileTypeDlg::TSelectSourceFileTypeDlg(QWidget *parent) : TWizardDlg(parent, false)
{
    setWindowTitle(tr("Select Convert Type"));
    wimg1->hide();
    btnNext = AddButton(QStringLiteral("btnNext"), tr("OK"));
    btnNext->setDefault(true);
    btnCancel = AddButton(QStringLiteral("btnCancel"), tr("Cancel"));
    connect(btnNext, &QPushButton::clicked, this, [this] {
        // Set before accept(), so the flag is already in place when the dialog finishes.
        OK = true;
        accept();
    });
    // The qualified call passes over the wizard's own reject(), which would hide the page and call
    // OnClose, and ends the dialog with the Rejected result.
    connect(btnCancel, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    auto *frame = new QGroupBox(tr("Source Type"), pnlWork);
    auto *frameLayout = new QVBoxLayout(frame);
    rgSourceFormat = Named(new QGroupBox(tr("Format"), frame), QStringLiteral("rgSourceFormat"));
    // The format group has no choices in it and stays hidden, so only "From" is seen.
    rgSourceFormat->hide();
    frameLayout->addWidget(rgSourceFormat);
    auto *from = Named(new QGroupBox(tr("From"), frame), QStringLiteral("rgSourceFrom"));
    auto *fromLayout = new QVBoxLayout(from);
    rbFile = Named(new QRadioButton(QStringLiteral("File"), from), QStringLiteral("rbFile"));
    rbUrl = Named(new QRadioButton(QStringLiteral("Url"), from), QStringLiteral("rbUrl"));
    // Radio buttons with the same parent exclude each other, so one of the two is chosen from the
    // start.
    rbFile->setChecked(true);
    fromLayout->addWidget(rbFile);
    fromLayout->addWidget(rbUrl);
    frameLayout->addWidget(from);
    AddWide(frame);
    // Two choices need no wizard-sized page: the window takes its content's size when it shows,
    // as a window never sized by hand does. It is still wide enough for its whole title.
    setAttribute(Qt::WA_Resized, false);
    // Comes after setWindowTitle because the title is measured. The flag cleared above had been
    // set by the resize() in the base constructor.
    setMinimumWidth(TitleBarWidth(this));
}

// The answers are fixed words outside tr(), so callers can compare them in any interface language.
QString TSelectSourceFileTypeDlg::SourceFrom() const
{
    return rbUrl->isChecked() ? QStringLiteral("Url") : QStringLiteral("File");
}
