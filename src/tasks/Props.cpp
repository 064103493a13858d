/*
 * Shows the properties of one task on tabs and writes them back to the task after OK.
 * ExecuteTaskPropertiesDialog drives the sequence: activate the task, read its stored form, load
 * the controls, run the dialog, store the controls, deactivate. The actions share one set of edit
 * panels, so the selected grid row and the task's CurrentAction must move together, with the old
 * row stored before the new one is loaded. The schedule panels are likewise shared by the triggers
 * in the list. FQuiet and FLoadingGrid hold back the change handlers while code, not the user,
 * alters the controls.
 */
#include "tasks/Props.h"

#include "tasks/AccountDetails.h"
#include "tasks/UPlatformSettings.h"
#include "tasks/UTaskWindowUtil.h"
#include "tasks/UTriggerControls.h"
#include "tasks/saDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// These texts are keys as well as captions: RowKindOf compares the first grid column with them to
// find out which panel and which task fields belong to a row. A changed wording here makes rows
// with the old text count as Other.
const QString KindProgram = QStringLiteral("Start a programm");
const QString KindMail = QStringLiteral("Send e-mail");
const QString KindMessage = QStringLiteral("Display message");

QComboBox *ListOf(const char *name, const QStringList &entries, QWidget *parent)
{
    auto *list = Named(new QComboBox(parent), name);
    list->addItems(entries);
    return list;
}

// An entry's position is its meaning: CheckedBits and CheckByBits use the index as a bit number,
// so entries must be passed in bit order. The check state is set explicitly because an item shows
// a check box only once it has one.
QListWidget *CheckList(const char *name, const QStringList &entries, QWidget *parent)
{
    auto *list = Named(new QListWidget(parent), name);
    for (const QString &entry : entries) {
        auto *item = new QListWidgetItem(entry, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

bool IsChecked(const QListWidget *list, int index)
{
    return list->item(index)->checkState() == Qt::Checked;
}

void SetChecked(QListWidget *list, int index, bool checked)
{
    list->item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Bit n of the result is entry n of the check list.
quint32 CheckedBits(const QListWidget *list)
{
    // One unsigned 32-bit word limits the list to 32 entries, as a shift by 32 is undefined. The
    // day list uses 31. With days 1 and 3 checked, entries 0 and 2 give 1 + 4 = 5.
    quint32 bits = 0;
    for (int i = 0; i < list->count(); ++i) {
        if (IsChecked(list, i))
            bits |= 1u << i;
    }
    return bits;
}

// The reverse of CheckedBits. It writes every entry, set or not, so no check from a previously
// shown trigger survives.
void CheckByBits(QListWidget *list, quint32 bits)
{
    for (int i = 0; i < list->count(); ++i)
        SetChecked(list, i, bits & (1u << i));
}

// Changing an item's flags makes the list emit itemChanged, just as a changed check mark does.
// Callers therefore set FQuiet first, or FlagClick would start another refresh from inside the
// current one.
void SetItemEnabled(QListWidget *list, int index, bool enabled)
{
    QListWidgetItem *item = list->item(index);
    item->setFlags(enabled ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
}

// Other covers a row whose text matches none of the three kinds. Such an action is listed in the
// grid but gets no panel, and neither loading nor storing touches its fields.
enum class TActionRowKind { Program, Mail, Message, Other };

// Ignores case, which matters for mail: btnAddActionClick writes "Send E-mail" while the constant
// reads "Send e-mail".
TActionRowKind RowKindOf(const QString &kindText)
{
    if (kindText.compare(KindProgram, Qt::CaseInsensitive) == 0)
        return TActionRowKind::Program;
    if (kindText.compare(KindMail, Qt::CaseInsensitive) == 0)
        return TActionRowKind::Mail;
    if (kindText.compare(KindMessage, Qt::CaseInsensitive) == 0)
        return TActionRowKind::Message;
    return TActionRowKind::Other;
}

// A duration in words, in the largest unit that divides it; a text that is no duration stays as it is.
QString DurationText(const QString &duration)
{
    const qint64 seconds = ISODurationToSeconds(duration);
    if (seconds <= 0)
        return duration;
    // The units must run from largest to smallest, as the first one that divides the length wins.
    // 5400 seconds leave a remainder for days and hours but not for minutes, so the text is "90
    // minutes"; 86400 seconds become "1 day" and not "24 hours". The last unit divides everything.
    const struct {
        qint64 Seconds;
        const char *One, *Many;
    } units[] = {{86400, "1 day", "%1 days"}, {3600, "1 hour", "%1 hours"}, {60, "1 minute", "%1 minutes"}, {1, "1 second", "%1 seconds"}};
    for (const auto &unit : units) {
        if (seconds % unit.Seconds == 0) {
            const qint64 count = seconds / unit.Seconds;
            return count == 1 ? QString::fromUtf8(unit.One) : QString::fromUtf8(unit.Many).arg(count);
        }
    }
    return duration;
}

// Selects the entry that stands for duration: the one written the same way, else one as long; a
// duration no entry stands for gets an entry of its own. An entry chosen for a stored duration
// keeps that text, so a task saved without a change keeps it byte for byte.
void SelectDuration(QComboBox *list, const QString &duration)
{
    // An empty duration means the setting is not set, shown as no selection. DurationOf turns that
    // back into an empty text.
    if (duration.isEmpty()) {
        list->setCurrentIndex(-1);
        return;
    }
    int index = -1;
    // The first pass compares the written form, so an exact match is preferred over an earlier
    // entry that is merely as long.
    for (int i = 0; i < list->count() && index < 0; ++i) {
        if (ListTextToDuration(list->itemText(i)) == duration)
            index = i;
    }
    // The second pass compares lengths: PT60M is written unlike any entry, but its 3600 seconds
    // equal those of "1 hour". Lengths of zero or less are left out, so a text that cannot be
    // measured does not match another such text.
    const qint64 seconds = ISODurationToSeconds(duration);
    for (int i = 0; i < list->count() && index < 0 && seconds > 0; ++i) {
        if (ISODurationToSeconds(ListTextToDuration(list->itemText(i))) == seconds)
            index = i;
    }
    if (index < 0) {
        // The new entry goes to the end, which keeps the positions of the built-in entries;
        // CheckBoxClick relies on position 3.
        list->addItem(DurationText(duration));
        index = list->count() - 1;
    }
    // The data holds the stored spelling. When PT60M selected "1 hour", DurationOf returns PT60M
    // from here and not the PT1H its text would give.
    list->setItemData(index, duration);
    list->setCurrentIndex(index);
}

// The duration the list's selection stands for.
QString DurationOf(const QComboBox *list)
{
    // Data is present only on entries SelectDuration has chosen. For another entry picked by the
    // user, or for no selection, it is invalid and the visible text is converted, where an empty
    // text gives an empty duration.
    const QVariant stored = list->currentData();
    return stored.isValid() ? stored.toString() : ListTextToDuration(list->currentText());
}

void DisableWithReason(QWidget *control, const QString &reason)
{
    control->setEnabled(false);
    control->setToolTip(reason);
}

QStringList NumberTexts(int from, int to)
{
    QStringList texts;
    for (int i = from; i <= to; ++i)
        texts << QString::number(i);
    return texts;
}
}

// Splits at the first blank and looks at one letter after it: "90 days" becomes P90D, "12 hours"
// PT12H and "15 minutes" PT15M. Singular and plural need no separate treatment, as only the first
// letter of the unit counts.
QString ListTextToDuration(const QString &text)
{
    if (text.isEmpty())
        return {};
    const qsizetype blank = text.indexOf(u' ');
    // A text without a blank passes through unchanged. That is how "Immediately" and the plain
    // number of the restart count come through.
    if (blank < 0)
        return text;
    const QString number = text.left(blank);
    // A blank at the very end has no character after it; the null character then matches neither
    // letter and the number is taken as minutes.
    const QChar unit = blank + 1 < text.size() ? text.at(blank + 1) : QChar();
    if (unit == u'd')
        return QStringLiteral("P%1D").arg(number);
    if (unit == u'h')
        return QStringLiteral("PT%1H").arg(number);
    return QStringLiteral("PT%1M").arg(number);
}

// Finds an entry by digits alone, not by length, and uses the search direction to tell units
// apart. This relies on lists that begin with the smaller units and end with the larger ones.
// Returns -1 for an empty duration or when no entry contains the digits.
int GetTimeIndex(const QStringList &entries, const QString &duration)
{
    if (duration.isEmpty())
        return -1;
    QString key;
    bool backwards;
    // Three characters are a form like P1D: the digit is at position 1, and the search starts from
    // the end. In "1 hour", ..., "1 day", "3 days" it therefore meets "1 day" before "1 hour".
    if (duration.size() == 3) {
        key = duration.at(1);
        backwards = true;
    } else {
        // A duration shorter than three characters has no key character and matches nothing.
        if (duration.size() < 3)
            return -1;
        // Longer forms like PT15M have their digits from position 2. Five or more characters give
        // a two-digit key, here "15"; PT1H has four and gives "1".
        key = duration.at(2);
        if (duration.size() > 4)
            key += duration.at(3);
        // Hours search from the end, the rest from the start. In "1 minute", "5 minutes", ..., "1
        // hour", PT1H finds the last entry and PT1M the first, though both look for "1".
        backwards = duration.endsWith(u'H');
    }
    const int count = int(entries.size());
    for (int step = 0; step < count; ++step) {
        const int index = backwards ? count - 1 - step : step;
        if (entries.at(index).contains(key))
            return index;
    }
    return -1;
}

// Creates the controls and connects them but reads no settings; LoadVista does that later. The
// dialog keeps the task pointer and works on that object directly, so the task must outlive the
// dialog.
TPropsDlg::TPropsDlg(TTaskItem *task, QWidget *parent) : QDialog(parent), FTask(task)
{
    setObjectName(QStringLiteral("PropsDlg"));
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    PageControl1->addTab(TabSheet1 = Named(BuildTaskTab(), "TabSheet1"), QStringLiteral("Task"));
    PageControl1->addTab(TabSheet2 = Named(BuildScheduleTab(), "TabSheet2"), QStringLiteral("Schedule"));
    PageControl1->addTab(TabSheet3 = Named(BuildSettingsTab(), "TabSheet3"), QStringLiteral("Settings"));
    PageControl1->addTab(TabSheet4 = Named(BuildCustomTab(), "TabSheet4"), QStringLiteral("Custom"));
    PageControl1->setCurrentWidget(TabSheet1);

    btnOK = Named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnOK->setDefault(true);
    btnCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    // accept is virtual, so this connection ends up in TPropsDlg::accept, which may refuse to
    // close the window.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    TaskPropertiesDialog1 = Named(new TTaskPropertiesDialog(this), "TaskPropertiesDialog1");
    TaskPropertiesDialog1->SetOptions(otDisplayIcon);
    TaskPropertiesDialog1->SetPages(ptSchedule | ptSettings);
    TaskPropertiesDialog1->SetTaskScheduler(task->TaskScheduler());
    // Applying in the inner dialog changes the triggers this window shows, so the schedule tab is
    // read again at once, without waiting for that dialog to close.
    TaskPropertiesDialog1->OnApply = [this](QObject *, TTaskItem *) { LoadScheduleTab(); };
    // btnEdit is created by BuildScheduleTab, so this can be connected only after the tabs are
    // built.
    connect(btnEdit, &QPushButton::clicked, this, &TPropsDlg::btnEditClick);

    // These selections last until LoadVista, where SelectDuration replaces each of the five, with
    // no selection if the task has no value.
    EditIdle->setCurrentText(QStringLiteral("15 minutes"));
    EditIdleWait->setCurrentText(QStringLiteral("15 minutes"));
    EditRestartTime->setCurrentText(QStringLiteral("15 minutes"));
    EditStopRuning->setCurrentText(QStringLiteral("12 hours"));
    EditDeleteAfter->setCurrentText(QStringLiteral("90 days"));
}

// Puts the three action panels under the grid in one layout, all hidden at first. ShowActionPanel
// later makes visible the one that fits the selected row. The tab has no parent here; adding it to
// the tab widget gives it one.
QWidget *TPropsDlg::BuildTaskTab()
{
    auto *tab = new QWidget;
    PanelVistaTasks = Named(new QWidget(tab), "PanelVistaTasks");
    StringGrid1 = Named(new QTableWidget(0, 2, PanelVistaTasks), "StringGrid1");
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("Action"), QStringLiteral("Details")});
    StringGrid1->setColumnWidth(0, 100);
    StringGrid1->setColumnWidth(1, 180);
    // Cells cannot be edited in place: the first column is read back as the action kind, so free
    // text there would break that link.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->verticalHeader()->setVisible(false);

    PanelExec = Named(new QWidget(PanelVistaTasks), "PanelExec");
    LabeledEditName = Named(new QLineEdit(PanelExec), "LabeledEditName");
    LabeledEditParameters = Named(new QLineEdit(PanelExec), "LabeledEditParameters");
    LabeledEditWorkDir = Named(new QLineEdit(PanelExec), "LabeledEditWorkDir");
    Button1 = Named(new QPushButton(QStringLiteral("Browse..."), PanelExec), "Button1");
    {
        auto *name = new QHBoxLayout;
        name->addWidget(LabeledEditName);
        name->addWidget(Button1);
        auto *form = new QFormLayout(PanelExec);
        form->addRow(BuddyLabel(QStringLiteral("&Name:"), LabeledEditName, PanelExec), name);
        form->addRow(BuddyLabel(QStringLiteral("&Parameters:"), LabeledEditParameters, PanelExec), LabeledEditParameters);
        form->addRow(BuddyLabel(QStringLiteral("&Start in:"), LabeledEditWorkDir, PanelExec), LabeledEditWorkDir);
    }

    PanelEMail = Named(new QWidget(PanelVistaTasks), "PanelEMail");
    EditFrom = Named(new QLineEdit(PanelEMail), "EditFrom");
    EditTo = Named(new QLineEdit(PanelEMail), "EditTo");
    EditSubject = Named(new QLineEdit(PanelEMail), "EditSubject");
    EditMailMessage = Named(new QPlainTextEdit(PanelEMail), "EditMailMessage");
    EditSMTPServer = Named(new QLineEdit(PanelEMail), "EditSMTPServer");
    EditAttachment = Named(new QLineEdit(PanelEMail), "EditAttachment");
    // This edit has no row in the form layout below. Left visible, it would lie at the panel's top
    // left corner over the other controls.
    EditAttachment->setVisible(false);
    {
        auto *form = new QFormLayout(PanelEMail);
        form->addRow(BuddyLabel(QStringLiteral("&From:"), EditFrom, PanelEMail), EditFrom);
        form->addRow(BuddyLabel(QStringLiteral("&To:"), EditTo, PanelEMail), EditTo);
        form->addRow(BuddyLabel(QStringLiteral("&Subject:"), EditSubject, PanelEMail), EditSubject);
        form->addRow(BuddyLabel(QStringLiteral("&Message:"), EditMailMessage, PanelEMail), EditMailMessage);
        form->addRow(BuddyLabel(QStringLiteral("SMT&P Server:"), EditSMTPServer, PanelEMail), EditSMTPServer);
    }

    PanelMessageBox = Named(new QWidget(PanelVistaTasks), "PanelMessageBox");
    EditMessageTitle = Named(new QLineEdit(PanelMessageBox), "EditMessageTitle");
    EditMessage = Named(new QPlainTextEdit(PanelMessageBox), "EditMessage");
    {
        auto *form = new QFormLayout(PanelMessageBox);
        form->addRow(BuddyLabel(QStringLiteral("&Title:"), EditMessageTitle, PanelMessageBox), EditMessageTitle);
        form->addRow(BuddyLabel(QStringLiteral("&Message:"), EditMessage, PanelMessageBox), EditMessage);
    }

    btnAddAction = Named(new QPushButton(QStringLiteral("&Add"), PanelVistaTasks), "btnAddAction");
    btDeleteAction = Named(new QPushButton(QStringLiteral("&Delete"), PanelVistaTasks), "btDeleteAction");
    btnAddAction->setVisible(false);
    btDeleteAction->setVisible(false);
    ckbVistaHighestPrivileges = Named(new QCheckBox(QStringLiteral("Run with highest privileges"), PanelVistaTasks),
                                      "ckbVistaHighestPrivileges");
    ckbVistaHighestPrivileges->setVisible(false);

    auto *actionButtons = new QHBoxLayout;
    actionButtons->addWidget(btnAddAction);
    actionButtons->addWidget(btDeleteAction);
    actionButtons->addStretch();
    auto *panelLayout = new QVBoxLayout(PanelVistaTasks);
    panelLayout->addWidget(StringGrid1);
    panelLayout->addLayout(actionButtons);
    for (QWidget *panel : {PanelExec, PanelEMail, PanelMessageBox}) {
        panelLayout->addWidget(panel);
        panel->setVisible(false);
    }
    panelLayout->addWidget(ckbVistaHighestPrivileges);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(PanelVistaTasks);

    // The column arguments are dropped, since an action is a whole row. A move between the two
    // cells of one row arrives with equal row numbers and is ignored by the handler.
    connect(StringGrid1, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previousRow, int) { StringGrid1SelectCell(row, previousRow); });
    connect(btnAddAction, &QPushButton::clicked, this, &TPropsDlg::btnAddActionClick);
    connect(btDeleteAction, &QPushButton::clicked, this, &TPropsDlg::btDeleteActionClick);
    connect(Button1, &QPushButton::clicked, this, &TPropsDlg::BrowseProgram);
    return tab;
}

// Makes one panel for each of once, daily and weekly, and a single panel for both monthly trigger
// types. The panel helpers return their controls in a struct, whose pointers are copied to members
// so that ShowSelectedTrigger and StoreSchedule can reach them.
QWidget *TPropsDlg::BuildScheduleTab()
{
    auto *tab = new QWidget;
    lblNextRunTime = Named(new QLabel(tab), "lblNextRunTime");
    lblLastRunTime = Named(new QLabel(tab), "lblLastRunTime");
    cbSchedule = Named(new QComboBox(tab), "cbSchedule");
    btnEdit = Named(new QPushButton(QStringLiteral("&Edit..."), tab), "btnEdit");

    const TOnceTriggerPanel once = MakeOnceTriggerPanel(tab);
    pnlOneTimeOnly = once.Panel;
    dtStartTimeOnce = once.StartTime;
    dtStartDateOnce = once.StartDate;

    const TDailyTriggerPanel daily = MakeDailyTriggerPanel("udIntervalDaily", tab);
    pnlDaily = daily.Panel;
    dtStartTimeDaily = daily.StartTime;
    rbEveryDay = daily.EveryDay;
    rbEvery = daily.Every;
    udIntervalDaily = daily.Interval;
    dtStartDateDaily = daily.StartDate;

    const TWeeklyTriggerPanel weekly = MakeWeeklyTriggerPanel("udWeekInterval", tab);
    pnlWeekly = weekly.Panel;
    dtStartTimeWeekly = weekly.StartTime;
    udWeekInterval = weekly.Interval;
    WeekDayBoxes = weekly.WeekDayBoxes;

    pnlMonthly = Named(new QWidget(tab), "pnlMonthly");
    dtStartTimeMonthly = NowTimeEdit("dtStartTimeMonthly", pnlMonthly);
    rbMonthlyDate = Named(new QRadioButton(QStringLiteral("&Day"), pnlMonthly), "rbMonthlyDate");
    // Entry 0 is day 1, so day n is bit n - 1 of the trigger's day mask.
    seMonthDays = CheckList("seMonthDays", NumberTexts(1, 31), pnlMonthly);
    rbMonthlyDow = Named(new QRadioButton(QStringLiteral("T&he"), pnlMonthly), "rbMonthlyDow");
    // The order is fixed by the trigger's week number, which is the list index plus one: "First"
    // is 1 and "Last" is 5.
    cbWhichWeek = ListOf("cbWhichWeek", {"First", "Second", "Third", "Fourth", "Last"}, pnlMonthly);
    // Sunday must stay first: the list index is the bit number in the trigger's weekday mask,
    // where Sunday is bit 0.
    cbDaysOfTheWeeks = CheckList("cbDaysOfTheWeeks",
                                 {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
                                 pnlMonthly);
    MonthBoxes = MakeMonthBoxes(pnlMonthly);
    {
        auto *choices = new QGridLayout;
        choices->addWidget(rbMonthlyDate, 0, 0);
        choices->addWidget(seMonthDays, 0, 1);
        choices->addWidget(rbMonthlyDow, 1, 0);
        choices->addWidget(cbWhichWeek, 1, 1);
        choices->addWidget(cbDaysOfTheWeeks, 1, 2);
        QGridLayout *months = MonthBoxGrid(MonthBoxes);
        QFormLayout *form = TriggerPanelForm(pnlMonthly, dtStartTimeMonthly);
        form->addRow(choices);
        form->addRow(new QLabel(QStringLiteral("of the month(s):"), pnlMonthly));
        form->addRow(months);
    }

    auto *schedule = new QHBoxLayout;
    schedule->addWidget(cbSchedule, 1);
    schedule->addWidget(btnEdit);
    auto *form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("Next Run Time:"), tab), lblNextRunTime);
    form->addRow(new QLabel(QStringLiteral("Last Run Time:"), tab), lblLastRunTime);
    form->addRow(BuddyLabel(QStringLiteral("&Schedule:"), cbSchedule, tab), schedule);
    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(form);
    // The panels stand one below the other in the layout; hidden ones take no room, so the visible
    // one appears directly under the schedule line.
    for (QWidget *panel : {pnlOneTimeOnly, pnlDaily, pnlWeekly, pnlMonthly}) {
        layout->addWidget(panel);
        panel->setVisible(false);
    }
    layout->addStretch();

    connect(cbSchedule, &QComboBox::currentIndexChanged, this, &TPropsDlg::ShowSelectedTrigger);
    return tab;
}

QWidget *TPropsDlg::BuildSettingsTab()
{
    auto *tab = new QWidget;
    PanelVistaSettings = Named(new QWidget(tab), "PanelVistaSettings");
    // The captions are made in bit order from 0 to tfvNeedLogon, so that entry n of the list is
    // flag bit n. LoadVista, StoreVista and the tooltips all index the list by these bits.
    QStringList flagCaptions;
    for (int bit = 0; bit <= tfvNeedLogon; ++bit)
        flagCaptions << VistaFlagCaption(bit);
    ListVistaFlags = CheckList("ListVistaFlags", flagCaptions, PanelVistaSettings);

    auto *idle = new QGroupBox(QStringLiteral(" Idle "), PanelVistaSettings);
    EditIdle = ListOf("EditIdle", {"1 minute", "5 minutes", "10 minutes", "15 minutes", "30 minutes", "1 hour"}, idle);
    EditIdleWait = ListOf("EditIdleWait", {"0 minutes", "1 minute", "5 minutes", "10 minutes", "15 minutes",
                                           "30 minutes", "1 hour", "2 hours"}, idle);
    {
        auto *form = new QFormLayout(idle);
        form->addRow(new QLabel(QStringLiteral("Start if the computer is idle for"), idle), EditIdle);
        form->addRow(new QLabel(QStringLiteral("Wait idle for"), idle), EditIdleWait);
    }

    CheckTaskFails = Named(new QCheckBox(QStringLiteral("If task fails, restart every"), PanelVistaSettings), "CheckTaskFails");
    // Positions in this list and in the two limit lists below matter: checking a box selects entry
    // 3, here "15 minutes". In the delete list, entry 0, "Immediately", also counts as switched
    // off.
    EditRestartTime = ListOf("EditRestartTime", {"1 minute", "5 minutes", "10 minutes", "15 minutes", "30 minutes", "1 hour"},
                             PanelVistaSettings);
    EditRestartCount = Named(new QSpinBox(PanelVistaSettings), "EditRestartCount");
    EditRestartCount->setRange(0, 1000);
    CheckStopRuning = Named(new QCheckBox(QStringLiteral("Stop the task, if it runs longer than"), PanelVistaSettings),
                            "CheckStopRuning");
    EditStopRuning = ListOf("EditStopRuning", {"1 hour", "2 hours", "4 hours", "8 hours", "12 hours", "1 day", "3 days"},
                            PanelVistaSettings);
    CheckDeleteAfter = Named(new QCheckBox(QStringLiteral("If the task not scheduled to run again, delete after"),
                                           PanelVistaSettings), "CheckDeleteAfter");
    EditDeleteAfter = ListOf("EditDeleteAfter", {"Immediately", "30 days", "90 days", "180 days", "365 days"},
                             PanelVistaSettings);

    auto *grid = new QGridLayout(PanelVistaSettings);
    grid->addWidget(new QLabel(QStringLiteral("Flags"), PanelVistaSettings), 0, 0, 1, 2);
    grid->addWidget(ListVistaFlags, 1, 0, 1, 2);
    grid->addWidget(idle, 2, 0, 1, 2);
    grid->addWidget(CheckTaskFails, 3, 0);
    grid->addWidget(EditRestartTime, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Attempt to restart up to"), PanelVistaSettings), 4, 0);
    grid->addWidget(EditRestartCount, 4, 1);
    grid->addWidget(CheckStopRuning, 5, 0);
    grid->addWidget(EditStopRuning, 5, 1);
    grid->addWidget(CheckDeleteAfter, 6, 0);
    grid->addWidget(EditDeleteAfter, 6, 1);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(PanelVistaSettings);

    // clicked is emitted for the user's clicks and not for setChecked, so the refresh that sets
    // these boxes does not come back here.
    connect(CheckTaskFails, &QCheckBox::clicked, this, [this] { CheckBoxClick(CheckTaskFails, EditRestartTime); });
    connect(CheckStopRuning, &QCheckBox::clicked, this, [this] { CheckBoxClick(CheckStopRuning, EditStopRuning); });
    connect(CheckDeleteAfter, &QCheckBox::clicked, this, [this] { CheckBoxClick(CheckDeleteAfter, EditDeleteAfter); });
    // itemChanged has no such distinction: it also fires when code sets a check mark or item
    // flags, which is why FlagClick tests FQuiet.
    connect(ListVistaFlags, &QListWidget::itemChanged, this, &TPropsDlg::FlagClick);
    return tab;
}

QWidget *TPropsDlg::BuildCustomTab()
{
    auto *tab = new QWidget;
    memComments = Named(new QPlainTextEdit(tab), "memComments");
    memData = Named(new QPlainTextEdit(tab), "memData");
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(BuddyLabel(QStringLiteral("&Comments:"), memComments, tab));
    layout->addWidget(memComments);
    layout->addWidget(BuddyLabel(QStringLiteral("&Binary Data:"), memData, tab));
    layout->addWidget(memData);
    return tab;
}

// ---------------------------------------------------------------- loading and storing

void TPropsDlg::LoadVista()
{
    // Fills the controls from a task that has already been read. The actions come before the times
    // and the schedule, and the refresh of the enabled states comes last, as it depends on the
    // flags and on the list selections set here.
    setWindowTitle(QStringLiteral("%1 Properties").arg(FTask->Name()));
    // Without this, each check mark set in the loop would run FlagClick and refresh the tab from a
    // half-loaded flag list.
    FQuiet = true;
    const TTaskVistaFlags flags = FTask->VistaFlags();
    for (int bit = 0; bit <= tfvNeedLogon; ++bit)
        SetChecked(ListVistaFlags, bit, flags & (1 << bit));
    FQuiet = false;

    QStringList targets, kinds;
    FTask->GetTasksLists(targets, kinds);
    if (!kinds.isEmpty()) {
        // Keeps StringGrid1SelectCell from acting while rows are filled in. Otherwise the first
        // selection change could store panel contents that belong to another action.
        FLoadingGrid = true;
        StringGrid1->setRowCount(int(kinds.size()));
        for (int row = 0; row < kinds.size(); ++row) {
            StringGrid1->setItem(row, 0, new QTableWidgetItem(kinds[row]));
            StringGrid1->setItem(row, 1, new QTableWidgetItem(targets[row]));
            // Actions are numbered from 1 and grid rows from 0. The accessors used by
            // LoadActionRow work on CurrentAction, so it has to be set before the call.
            FTask->CurrentAction = row + 1;
            LoadActionRow(row);
        }
        StringGrid1->setCurrentCell(0, 0);
        FLoadingGrid = false;
        // The loop left the panels with the last action of each kind, and the handler ignored the
        // selection of row 0. The first action is therefore made current, loaded again and shown
        // by hand.
        FTask->CurrentAction = 1;
        LoadActionRow(0);
        ShowActionPanel(0);
    }

    TTimeProperties times;
    FTask->GetTimeProperties(times);
    // The six positions are time limit, restart interval, restart count, delete delay, idle time
    // and idle wait. StoreVista builds its array in the same order; the two must be changed
    // together.
    SelectDuration(EditStopRuning, times[0]);
    SelectDuration(EditRestartTime, times[1]);
    // An empty count leaves the spin box as it is, where toInt would have turned it into 0.
    if (!times[2].isEmpty())
        EditRestartCount->setValue(times[2].toInt());
    SelectDuration(EditDeleteAfter, times[3]);
    SelectDuration(EditIdle, times[4]);
    SelectDuration(EditIdleWait, times[5]);

    LoadScheduleTab();
    memComments->setPlainText(FTask->Comment());
    ckbVistaHighestPrivileges->setChecked(FTask->Definition().RunLevel == 1);
    // A disabled box is shown unchecked whatever the run level. StoreVista skips a disabled box,
    // so this display does not overwrite the task's value.
    if (!ckbVistaHighestPrivileges->isEnabled())
        ckbVistaHighestPrivileges->setChecked(false);
    RefreshSettingsStates();
}

// Writes the controls back to the task object in memory; the caller finishes with Deactivate. The
// account question is asked from here, after the main window has been accepted, so cancelling it
// leaves just the account unchanged and the other settings are still stored.
void TPropsDlg::StoreVista()
{
    FTask->SetComment(memComments->toPlainText());
    if (ckbVistaHighestPrivileges->isEnabled())
        FTask->Definition().RunLevel = ckbVistaHighestPrivileges->isChecked() ? 1 : 0;

    // The restart count goes through the text conversion too: "3" has no blank and stays "3". A
    // list without a selection yields an empty text, meaning not set.
    TTimeProperties times = {DurationOf(EditStopRuning),
                             DurationOf(EditRestartTime),
                             ListTextToDuration(EditRestartCount->text()),
                             DurationOf(EditDeleteAfter),
                             DurationOf(EditIdle),
                             DurationOf(EditIdleWait)};
    FTask->SetTimeProperties(times);

    for (int row = 0; row < StringGrid1->rowCount(); ++row) {
        // Selecting a row runs StringGrid1SelectCell, which stores the row being left and loads
        // the new one. With two rows and the second selected, going to row 0 first saves the
        // second row's edits, then fills the panels with row 0. When the row is already current,
        // no signal comes and the panels still hold its edits.
        StringGrid1->setCurrentCell(row, 0);
        // Set again here because the handler does not run when the row was already selected.
        FTask->CurrentAction = row + 1;
        StoreActionRow(row);
    }

    const TTaskVistaFlags flags = TTaskVistaFlags(CheckedBits(ListVistaFlags));
    // The account is asked for only when the need-logon flag is off. The password starts empty
    // because only the name is taken from the task, so an empty account name opens the question
    // with the system account preselected.
    if (!(flags & VistaFlag(tfvNeedLogon))) {
        QString user = FTask->AccountName();
        QString password;
        if (ExecuteTaskAccountDialog(user, password, this))
            FTask->SetAccountInformation(user, password);
    }
    FTask->SetVistaFlags(flags);
    // The loop left the last action current; the first is made current again, as it is after
    // loading.
    FTask->CurrentAction = 1;
    StoreSchedule();
}

// Copies the fields of the task's current action to the panel for its kind. The row serves only to
// look up the kind, so the caller must first set CurrentAction to row + 1, or another action's
// values would appear.
void TPropsDlg::LoadActionRow(int row)
{
    const QTableWidgetItem *kindItem = StringGrid1->item(row, 0);
    if (!kindItem)
        return;
    switch (RowKindOf(kindItem->text())) {
    case TActionRowKind::Program:
        LabeledEditName->setText(FTask->ApplicationName());
        LabeledEditParameters->setText(FTask->Parameters());
        LabeledEditWorkDir->setText(FTask->WorkingDirectory());
        break;
    case TActionRowKind::Mail:
        EditFrom->setText(FTask->MailSendFrom());
        EditTo->setText(FTask->MailSendTo());
        EditSubject->setText(FTask->MailSubject());
        EditMailMessage->setPlainText(FTask->MailContent());
        EditSMTPServer->setText(FTask->MailServer());
        break;
    case TActionRowKind::Message:
        EditMessageTitle->setText(FTask->MessTitle());
        EditMessage->setPlainText(FTask->MessText());
        break;
    case TActionRowKind::Other:
        break;
    }
}

// The counterpart of LoadActionRow, with the same condition: CurrentAction must already be row +
// 1. The panels must also hold this row's values, as their contents are written without any check
// of where they came from.
void TPropsDlg::StoreActionRow(int row)
{
    const QTableWidgetItem *kindItem = StringGrid1->item(row, 0);
    if (!kindItem)
        return;
    switch (RowKindOf(kindItem->text())) {
    case TActionRowKind::Program:
        FTask->SetApplicationName(LabeledEditName->text());
        FTask->SetParameters(LabeledEditParameters->text());
        FTask->SetWorkingDirectory(LabeledEditWorkDir->text());
        break;
    case TActionRowKind::Mail:
        FTask->SetMailSendFrom(EditFrom->text());
        FTask->SetMailSendTo(EditTo->text());
        FTask->SetMailSubject(EditSubject->text());
        FTask->SetMailContent(EditMailMessage->toPlainText());
        FTask->SetMailServer(EditSMTPServer->text());
        break;
    case TActionRowKind::Message:
        FTask->SetMessTitle(EditMessageTitle->text());
        FTask->SetMessText(EditMessage->toPlainText());
        break;
    case TActionRowKind::Other:
        break;
    }
}

// Shows at most one panel. A negative row, as after the last action was deleted, or a row of
// unknown kind hides all three.
void TPropsDlg::ShowActionPanel(int row)
{
    const QTableWidgetItem *kindItem = row >= 0 ? StringGrid1->item(row, 0) : nullptr;
    const TActionRowKind kind = kindItem ? RowKindOf(kindItem->text()) : TActionRowKind::Other;
    PanelExec->setVisible(kind == TActionRowKind::Program);
    PanelEMail->setVisible(kind == TActionRowKind::Mail);
    PanelMessageBox->setVisible(kind == TActionRowKind::Message);
}

// Moves the shared panels from one action to another. The old row is stored before the new one is
// loaded, since loading overwrites the edits in the panels.
void TPropsDlg::StringGrid1SelectCell(int row, int previousRow)
{
    if (FLoadingGrid || row == previousRow)
        return;
    // Errors are reported here because an exception must not travel out of a slot through Qt's
    // signal code.
    try {
        // There is no previous row at the first selection (-1), and one beyond the row count no
        // longer exists; neither has an action to store to.
        if (previousRow >= 0 && previousRow < StringGrid1->rowCount()) {
            FTask->CurrentAction = previousRow + 1;
            StoreActionRow(previousRow);
        }
        if (row < 0)
            return;
        FTask->CurrentAction = row + 1;
        LoadActionRow(row);
        ShowActionPanel(row);
    } catch (const Exception &e) {
        ShowTaskError(e.Message());
    }
}

// The choices of a replacement for the "Select Action" dialog, with the action each inserts and
// the kind text of its row.
void TPropsDlg::btnAddActionClick()
{
    const QStringList choices = {QStringLiteral("Run application"), QStringLiteral("Send E-Mail"),
                                 QStringLiteral("Show Message")};
    bool ok = false;
    const QString choice = QInputDialog::getItem(this, QStringLiteral("Select Action"), QString(), choices, 0, false, &ok);
    if (!ok)
        return;
    // The index also selects from the two arrays below, so choices, kinds and kindTexts must keep
    // the same order. Choosing "Send E-Mail" gives 1, hence SendEmail and "Send E-mail".
    const int index = int(choices.indexOf(choice));
    const TActionKind kinds[] = {TActionKind::Exec, TActionKind::SendEmail, TActionKind::ShowMessage};
    const QString kindTexts[] = {KindProgram, QStringLiteral("Send E-mail"), KindMessage};
    try {
        // The action is inserted before the grid grows, so if this throws, no row is left without
        // an action. The new row is the last one, and its number plus one is used as the action's
        // number.
        FTask->InsertAction(kinds[index]);
        const int row = StringGrid1->rowCount();
        StringGrid1->setRowCount(row + 1);
        StringGrid1->setItem(row, 0, new QTableWidgetItem(kindTexts[index]));
        StringGrid1->setItem(row, 1, new QTableWidgetItem);
        // The kind text must be in place by now: this selection runs StringGrid1SelectCell, which
        // stores the row being left, then loads the new action and picks the panel by that text.
        StringGrid1->setCurrentCell(row, 0);
    } catch (const Exception &e) {
        ShowTaskError(e.Message());
    }
}

void TPropsDlg::btDeleteActionClick()
{
    const int row = StringGrid1->currentRow();
    if (row < 0)
        return;
    // Removing a row moves the selection. With the handler active, the deleted action's panel
    // contents would be stored under a number that now belongs to another action.
    FLoadingGrid = true;
    FTask->RemoveAction(row + 1);
    StringGrid1->removeRow(row);
    FLoadingGrid = false;
    // The handler was held back, so the row the grid has chosen is loaded here. When no row is
    // left this is -1, nothing is loaded and all panels are hidden.
    const int current = StringGrid1->currentRow();
    if (current >= 0) {
        FTask->CurrentAction = current + 1;
        LoadActionRow(current);
    }
    ShowActionPanel(current);
}

void TPropsDlg::BrowseProgram()
{
    BrowseForProgram(this, LabeledEditName);
}

// ---------------------------------------------------------------- schedule tab

void TPropsDlg::LoadScheduleTab()
{
    // Reads the run times and trigger lines afresh, and is used both for loading and after the
    // inner dialog has changed the triggers. The selection goes back to the first entry.
    lblLastRunTime->setText(LongRunTimeText(FTask->MostRecentRunTime()));
    lblNextRunTime->setText(LongRunTimeText(FTask->NextRunTime()));
    QStringList lines;
    FTask->Triggers()->GetTriggerStrings(lines);
    // Clearing and refilling the list would otherwise call ShowSelectedTrigger at each index
    // change. The blocker lasts to the end of the function, so the calls below are made by hand.
    const QSignalBlocker quiet(cbSchedule);
    cbSchedule->clear();
    cbSchedule->addItems(lines);
    // Visiting the other entries fills the panel of each one's trigger type. Entry 0 comes last,
    // so it is the one left visible, and its values stand where several triggers share a panel.
    for (int i = 1; i < cbSchedule->count(); ++i) {
        cbSchedule->setCurrentIndex(i);
        ShowSelectedTrigger();
    }
    cbSchedule->setCurrentIndex(cbSchedule->count() > 0 ? 0 : -1);
    ShowSelectedTrigger();
}

// Shows the panel for the selected trigger's type and fills it from the trigger. The position in
// the list is also the trigger's index. The type itself is not editable here; StoreSchedule
// switches on the same type to read the panel back.
void TPropsDlg::ShowSelectedTrigger()
{
    for (QWidget *panel : {pnlOneTimeOnly, pnlDaily, pnlWeekly, pnlMonthly})
        panel->setVisible(false);
    const int index = cbSchedule->currentIndex();
    // The line of a task without triggers stands for no trigger.
    if (index < 0 || index >= FTask->Triggers()->Count())
        return;
    const TTrigger *trigger = FTask->Triggers()->Items(index);
    const QDate date = trigger->BeginDate();
    const QTime time = trigger->StartTime();
    const TRIGGER_TYPE_UNION &details = trigger->Details();
    switch (trigger->TriggerType()) {
    case ttOnce:
        pnlOneTimeOnly->setVisible(true);
        dtStartDateOnce->setDate(date);
        dtStartTimeOnce->setTime(time);
        break;
    case ttDaily:
        pnlDaily->setVisible(true);
        dtStartDateDaily->setDate(date);
        dtStartTimeDaily->setTime(time);
        // An interval of 1 is shown as "every day" and leaves the number field alone; an interval
        // of 3 selects the other button and puts 3 in the field.
        if (details.Daily.DaysInterval == 1) {
            rbEveryDay->setChecked(true);
        } else {
            rbEvery->setChecked(true);
            udIntervalDaily->setValue(details.Daily.DaysInterval);
        }
        break;
    case ttWeekly:
        pnlWeekly->setVisible(true);
        dtStartTimeWeekly->setTime(time);
        CheckByTags(WeekDayBoxes, details.Weekly.rgfDaysOfTheWeek);
        udWeekInterval->setValue(details.Weekly.WeeksInterval);
        break;
    case ttMonthlyDate:
        pnlMonthly->setVisible(true);
        rbMonthlyDate->setChecked(true);
        rbMonthlyDate->setEnabled(true);
        // The two monthly types share this panel, and the radio buttons show which one the trigger
        // has. The other button and its lists are disabled, as the choice cannot change the
        // trigger's type.
        rbMonthlyDow->setEnabled(false);
        seMonthDays->setEnabled(true);
        cbWhichWeek->setEnabled(false);
        cbDaysOfTheWeeks->setEnabled(false);
        CheckByTags(MonthBoxes, details.MonthlyDate.rgfMonths);
        // Bit 0 is day 1, so a mask with only bit 14 set checks day 15.
        CheckByBits(seMonthDays, details.MonthlyDate.rgfDays);
        dtStartTimeMonthly->setTime(time);
        break;
    case ttMonthlyDow:
        pnlMonthly->setVisible(true);
        rbMonthlyDow->setChecked(true);
        rbMonthlyDow->setEnabled(true);
        rbMonthlyDate->setEnabled(false);
        seMonthDays->setEnabled(false);
        cbWhichWeek->setEnabled(true);
        cbDaysOfTheWeeks->setEnabled(true);
        CheckByTags(MonthBoxes, details.MonthlyDOW.rgfMonths);
        // Week numbers start at 1 and list entries at 0: 5 selects "Last". A 0 becomes -1, which
        // is no selection.
        cbWhichWeek->setCurrentIndex(details.MonthlyDOW.wWhichWeek - 1);
        CheckByBits(cbDaysOfTheWeeks, details.MonthlyDOW.rgfDaysOfTheWeek);
        dtStartTimeMonthly->setTime(time);
        break;
    default:
        break;
    }
}

// The weekly and monthly panels show no start date. Replacing it with today on every OK would move
// the weeks an "every N weeks" task runs in, so a trigger keeps its own and only one without gets today.
static void KeepBeginDate(TTrigger &trigger)
{
    if (!trigger.BeginDate().isValid())
        trigger.SetBeginDate(QDate::currentDate());
}

// Writes the visible panel back to the selected trigger; the other triggers are not touched. With
// no selection, or with a list line that has no trigger behind it, nothing is stored.
void TPropsDlg::StoreSchedule()
{
    const int index = cbSchedule->currentIndex();
    if (index < 0 || index >= FTask->Triggers()->Count())
        return;
    TTrigger *trigger = FTask->Triggers()->Items(index);
    // Starts as zero because SetDetails receives the whole union; each case fills in the member
    // for its type. A one-time trigger has only its start time and date, so its details stay zero.
    TRIGGER_TYPE_UNION details{};
    switch (trigger->TriggerType()) {
    case ttOnce:
        trigger->SetStartTime(dtStartTimeOnce->time());
        trigger->SetBeginDate(dtStartDateOnce->date());
        break;
    case ttDaily:
        trigger->SetStartTime(dtStartTimeDaily->time());
        trigger->SetBeginDate(dtStartDateDaily->date());
        // The number field keeps its old value while "every day" is chosen, so the button decides
        // and the field is read only for the other choice.
        details.Daily.DaysInterval = rbEveryDay->isChecked() ? 1 : quint16(udIntervalDaily->value());
        break;
    case ttWeekly:
        trigger->SetStartTime(dtStartTimeWeekly->time());
        KeepBeginDate(*trigger);
        details.Weekly.WeeksInterval = quint16(udWeekInterval->value());
        details.Weekly.rgfDaysOfTheWeek = quint16(SumOfCheckedTags(WeekDayBoxes));
        break;
    case ttMonthlyDate:
        trigger->SetStartTime(dtStartTimeMonthly->time());
        KeepBeginDate(*trigger);
        details.MonthlyDate.rgfMonths = quint16(SumOfCheckedTags(MonthBoxes));
        details.MonthlyDate.rgfDays = CheckedBits(seMonthDays);
        break;
    case ttMonthlyDow: {
        trigger->SetStartTime(dtStartTimeMonthly->time());
        details.MonthlyDOW.rgfMonths = quint16(SumOfCheckedTags(MonthBoxes));
        // No selection gives index -1 and so week number 0, which also leaves the mask below at 0.
        // "Last" has index 4, so the number is 5 and the mask 1 << 4 = 16.
        const int which = cbWhichWeek->currentIndex() + 1;
        details.MonthlyDOW.wWhichWeek = quint16(which);
        details.MonthlyDOW.rgfDaysOfTheWeek = quint16(CheckedBits(cbDaysOfTheWeeks));
        // The loaded trigger remembers its weeks of the month, which would win over the week
        // chosen here when the trigger is written back.
        trigger->SetVistaMonthlyDOWWeeks(which >= 1 ? 1 << (which - 1) : 0);
        break;
    }
    default:
        break;
    }
    trigger->SetDetails(details);
    // Comes after SetDetails, so that the update works with the trigger's new start and details.
    FTask->Triggers()->UpdateTriggers();
}

// ---------------------------------------------------------------- settings tab

void TPropsDlg::RefreshSettingsStates()
{
    // Derives check boxes and enabled states from the list selections and flags, never the other
    // way round. Callers change a selection or flag first and then call this. FQuiet must be on
    // because the item flags changed below emit itemChanged; it is always off on return, so a
    // caller cannot hold it across this call.
    FQuiet = true;
    const struct {
        QCheckBox *Check;
        QComboBox *List;
        QWidget *Extra;
    } groups[] = {{CheckTaskFails, EditRestartTime, EditRestartCount},
                  {CheckStopRuning, EditStopRuning, nullptr},
                  {CheckDeleteAfter, EditDeleteAfter, nullptr}};
    // A restart interval and a time limit are set by any entry, the first one too ("1 minute",
    // "1 hour"), and the runs follow it: the box shows that. No run here deletes a task, so the
    // delete group keeps its older rule.
    for (const auto &group : groups) {
        // The first delete entry, index 0, counts as off, while index 0 in the other lists counts
        // as on. With no selection, -1, all three are off.
        const bool on = group.List == EditDeleteAfter ? group.List->currentIndex() > 0 : group.List->currentIndex() >= 0;
        group.List->setEnabled(on);
        if (group.Extra)
            group.Extra->setEnabled(on);
        group.Check->setChecked(on);
    }
    // The idle fields and the two flags about the end of idling depend on the run-only-if-idle
    // flag, so they follow its check mark.
    const bool idle = IsChecked(ListVistaFlags, tfvRunOnlyIfIdle);
    EditIdle->setEnabled(idle);
    EditIdleWait->setEnabled(idle);
    SetItemEnabled(ListVistaFlags, tfvStopOnIdleEnd, idle);
    SetItemEnabled(ListVistaFlags, tfvRestartOnIdle, idle);
    // Has to follow the lines above, which may just have enabled some of the same controls.
    DisableUnfollowedSettings();
    FQuiet = false;
}

// What a run here does not follow stays visible with its stored value, but cannot be changed,
// and its hint says why.
void TPropsDlg::DisableUnfollowedSettings()
{
    for (int bit = 0; bit <= tfvNeedLogon; ++bit) {
        const QString reason = FlagNotFollowedReason(bit);
        // An empty reason means the flag is followed, so it stays as the refresh left it.
        if (reason.isEmpty())
            continue;
        SetItemEnabled(ListVistaFlags, bit, false);
        ListVistaFlags->item(bit)->setToolTip(reason);
    }
    for (QWidget *control : {static_cast<QWidget *>(EditIdle), static_cast<QWidget *>(EditIdleWait)})
        DisableWithReason(control, IdleSettingsNotFollowed);
    for (QWidget *control : {static_cast<QWidget *>(CheckDeleteAfter), static_cast<QWidget *>(EditDeleteAfter)})
        DisableWithReason(control, DeleteAfterNotFollowed);
}

void TPropsDlg::CheckBoxClick(QCheckBox *check, QComboBox *list)
{
    if (FQuiet)
        return;
    // Checking selects the fourth entry: "15 minutes" for a restart, "8 hours" for the time limit,
    // "180 days" for deletion. Unchecking clears the selection, which is stored as an empty
    // duration. The refresh then sets box and list from this selection.
    list->setCurrentIndex(check->isChecked() ? 3 : -1);
    RefreshSettingsStates();
}

// Runs for a check mark changed by the user; changes made by loading or by the refresh itself
// arrive with FQuiet set and are ignored.
void TPropsDlg::FlagClick()
{
    if (FQuiet)
        return;
    RefreshSettingsStates();
    ListVistaFlags->viewport()->update();
}

void TPropsDlg::btnEditClick()
{
    try {
        // The name is passed on each click, so the inner dialog opens for the task as it is named
        // now.
        TaskPropertiesDialog1->SetTaskName(FTask->Name());
        if (TaskPropertiesDialog1->Execute())
            LoadScheduleTab();
    } catch (const Exception &e) {
        ShowTaskError(e.Message());
    }
}

void TPropsDlg::ReadStoredTask()
{
    // Taken before the task is read: a change between the two makes OK ask, never pass unseen.
    FStoredText = FTask->TaskScheduler()->Store().StoredText(FTask->Name());
    // Set only once the stored text has been taken, so StoredTaskChanged has something to compare
    // with.
    FStoredRead = true;
    FTask->ReadStored();
}

// Compares the full stored text with the one kept by ReadStoredTask, so a difference in any
// setting counts, even one this window does not show. Before the task has been read there is no
// basis for comparison and the answer is false.
bool TPropsDlg::StoredTaskChanged() const
{
    if (!FStoredRead)
        return false;
    try {
        return FTask->TaskScheduler()->Store().StoredText(FTask->Name()) != FStoredText;
    } catch (const Exception &) {
        return true; // what is there now cannot be read: it is not what the form showed
    }
}

// Asks whether to overwrite, with wording that depends on whether the task's file still exists. No
// is the default button, so pressing Enter does not replace the newer task.
bool TPropsDlg::MayReplaceChangedTask()
{
    const QString file = FTask->TaskScheduler()->Store().FileOf(FTask->Name());
    const QString question =
        QFileInfo::exists(file)
            ? QStringLiteral("The task \"%1\" was changed after this window read it (%2).\nReplace the newer task with the settings shown here?")
            : QStringLiteral("The task \"%1\" was deleted after this window read it (%2).\nSave it again with the settings shown here?");
    // Both values go into one arg call, which fills the markers in a single pass; a task name that
    // itself contains %2 is left as it is.
    return QMessageBox::question(this, windowTitle(), question.arg(FTask->Name(), file), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

// Returning without calling the base class keeps the window open with all edits, so the user can
// still cancel or try again. The check is made before closing because StoreVista runs only after
// exec has returned.
void TPropsDlg::accept()
{
    if (StoredTaskChanged() && !MayReplaceChangedTask())
        return;
    QDialog::accept();
}

bool ExecuteTaskPropertiesDialog(TTaskItem *task, QWidget *parent)
{
    TPropsDlg form(task, parent);
    // The task must be active before it is read, and the matching Deactivate comes after storing.
    task->Activate();
    form.ReadStoredTask();
    // Goes before LoadVista, which looks at whether this box is enabled to decide if the run level
    // may be shown in it.
    ShowPrivilegesBox(form.ckbVistaHighestPrivileges, !task->TaskScheduler()->UseTaskScheduler1Only);
    form.LoadVista();
    form.btnEdit->setVisible(false);
    const bool ok = form.exec() == QDialog::Accepted;
    if (ok)
        form.StoreVista();
    // Passes on whether the user accepted. StoreVista has to be finished by then, since the
    // settings from the form are in the task object only after it.
    task->Deactivate(ok);
    // The task is stored as the form left it; what this platform will not run is said at once.
    if (ok) {
        // The notes are collected after storing, so they describe the settings just chosen and not
        // those the window opened with. An empty list shows no message.
        const QStringList notes = task->PlatformNotes();
        if (!notes.isEmpty())
            QMessageBox::information(parent, form.windowTitle(), notes.join(u'\n'));
    }
    return ok;
}
