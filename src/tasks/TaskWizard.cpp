/*
 * Builds and runs the wizard that makes a scheduled task or replaces an existing one. Its five
 * pages sit in PageControl; btnNextClick hands over to the NextOn... method of the current page,
 * which moves the input into FTask and then calls GoTo for the next page. FTask is null until Next
 * on the task name page creates or takes over a task, and it becomes null again when Back returns
 * to that page. ExecuteNewTaskWizard is the entry: it passes the scheduler in before the window
 * runs, since the page steps use FScheduler without testing it. Finish registers the task, and a
 * cancelled run ends with a refresh of the scheduler.
 */
#include "tasks/TaskWizard.h"

#include "tasks/UTaskWindowUtil.h"
#include "tasks/UTriggerControls.h"
#include "tasks/saDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// One line of the kind list: the text shown, read as UTF-8, and the trigger type it selects.
// ttMonthlyDow has no line of its own; SelectedKind derives it from the monthly line.
struct TKindEntry {
    const char *Caption;
    TTriggerType Kind;
};
// The kinds in the order of the list: only those this platform runs (cron, and the desktop
// session's autostart for logon); idle, lock and session events are never reported here.
const TKindEntry KindEntries[] = {
    {"One time only", ttOnce},
    {"Daily", ttDaily},
    {"Weekly", ttWeekly},
    {"Monthly", ttMonthlyDate},
    {"When my computer starts", ttAtStartup},
    {"When I log on", ttAtLogon},
};

// The value of the session= parameter, without quotes; empty when there is none.
QString SessionParameter(const QString &parameters)
{
    // splitCommand resolves the quotes, so session="/tmp/my file" arrives as the single word
    // session=/tmp/my file, and the value keeps its space.
    for (const QString &word : QProcess::splitCommand(parameters)) {
        const qsizetype equals = word.indexOf(u'=');
        // equals > 0 skips words without "=" and words that start with it. The key is matched in
        // any case, and the first match wins.
        if (equals > 0 && word.left(equals).trimmed().compare(u"session", Qt::CaseInsensitive) == 0)
            return word.mid(equals + 1).trimmed();
    }
    // An empty result also stands for "session=" with nothing after it; NextOnCustomData treats
    // both cases alike.
    return {};
}
}

// Tells the kinds for which the wizard skips the trigger details page, on the way forward as well
// as back.
bool IsEventTrigger(TTriggerType kind)
{
    // A range test on the enumerators: it depends on the order in which TTriggerType declares
    // them, so a kind inserted between these two counts as an event too.
    return kind >= ttOnIdle && kind <= ttOnUnlock;
}

// Builds the window without a scheduler, so what runs from here must cope with a null FScheduler;
// UpdateButtons and ComboBox1Change test for it. ExecuteNewTaskWizard calls UpdateButtons again
// once the scheduler is set.
TNewTaskWizard::TNewTaskWizard(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewTaskWizard"));
    setWindowTitle(QStringLiteral("Scheduled task wizard"));

    PageControl = Named(new QStackedWidget(this), "PageControl");
    // The order of these five calls is the order of the pages: btnBackClick goes to the page at
    // the current index minus one.
    PageControl->addWidget(tsCustomData = Named(BuildCustomDataPage(), "tsCustomData"));
    PageControl->addWidget(tsTaskName = Named(BuildTaskNamePage(), "tsTaskName"));
    PageControl->addWidget(tsTriggerDetails = Named(BuildTriggerDetailsPage(), "tsTriggerDetails"));
    PageControl->addWidget(tsAccountInfo = Named(BuildAccountInfoPage(), "tsAccountInfo"));
    PageControl->addWidget(tsFinished = Named(BuildFinishPage(), "tsFinished"));

    btnBack = Named(new QPushButton(QStringLiteral("< &Back"), this), "btnBack");
    btnNext = Named(new QPushButton(QStringLiteral("&Next >"), this), "btnNext");
    btnNext->setDefault(true);
    btnCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnBack);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);

    connect(btnNext, &QPushButton::clicked, this, &TNewTaskWizard::btnNextClick);
    connect(btnBack, &QPushButton::clicked, this, &TNewTaskWizard::btnBackClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBrowse, &QPushButton::clicked, this, &TNewTaskWizard::btnBrowseClick);
    connect(btnAdvanced, &QPushButton::clicked, this, &TNewTaskWizard::btnAdvancedClick);
    // Must follow the building of the pages and of btnNext: it connects their inputs to
    // UpdateNextEnabled, which uses btnNext, and the setText calls below already trigger it.
    ConnectNextEnabling();

    PageControl->setCurrentWidget(tsCustomData);
    edtAccount->setText(CurrentUserName());
    edtCreator->setText(CurrentUserName());
    // The default program is this application itself, which NextOnCustomData accepts only with a
    // session file in the parameters.
    edtApplicationName->setText(QCoreApplication::applicationFilePath());
    ComboBox1->setCurrentIndex(0);
    UpdateButtons();
}

QWidget *TNewTaskWizard::BuildCustomDataPage()
{
    // Made without a parent, like the other pages; addWidget in the constructor hands the page to
    // the stack, which then owns it.
    auto *page = new QWidget;
    edtApplicationName = Named(new QLineEdit(page), "edtApplicationName");
    btnBrowse = Named(new QPushButton(QStringLiteral("&Browse..."), page), "btnBrowse");
    edtParameters = Named(new QLineEdit(page), "edtParameters");
    edtWorkDir = Named(new QLineEdit(page), "edtWorkDir");
    edtCreator = Named(new QLineEdit(page), "edtCreator");
    memComments = Named(new QPlainTextEdit(page), "memComments");
    // A hint, not a text: an untouched box leaves the task without a description.
    memComments->setPlaceholderText(QStringLiteral("Type your comments here..."));
    memComments->setMaximumHeight(80);
    ckbVistaHighestPrivileges = Named(new QCheckBox(QStringLiteral("Run with highest privileges"), page),
                                      "ckbVistaHighestPrivileges");
    // Hidden until UpdateButtons finds a scheduler that offers the choice.
    ckbVistaHighestPrivileges->setVisible(false);

    auto *application = new QHBoxLayout;
    application->addWidget(edtApplicationName);
    application->addWidget(btnBrowse);
    auto *form = new QFormLayout(page);
    form->addRow(BuddyLabel(QStringLiteral("&Application:"), edtApplicationName, page), application);
    form->addRow(BuddyLabel(QStringLiteral("&Parameters:"), edtParameters, page), edtParameters);
    form->addRow(BuddyLabel(QStringLiteral("&Work Dir:"), edtWorkDir, page), edtWorkDir);
    form->addRow(BuddyLabel(QStringLiteral("&Creator:"), edtCreator, page), edtCreator);
    form->addRow(BuddyLabel(QStringLiteral("C&omments:"), memComments, page), memComments);
    form->addRow(ckbVistaHighestPrivileges);
    return page;
}

QWidget *TNewTaskWizard::BuildTaskNamePage()
{
    auto *page = new QWidget;
    edtTaskName = Named(new QLineEdit(page), "edtTaskName");
    ComboBox1 = Named(new QComboBox(page), "ComboBox1");
    // Fills the list straight from KindEntries, so that an index in ComboBox1 is also an index
    // into the table. SelectedKind relies on this: an entry added to the box alone would read past
    // the end of the table.
    for (const TKindEntry &entry : KindEntries)
        ComboBox1->addItem(QString::fromUtf8(entry.Caption));

    GroupBox1 = Named(new QGroupBox(page), "GroupBox1");
    rbAnyUser = Named(new QRadioButton(QStringLiteral("Any User"), GroupBox1), "rbAnyUser");
    rbSpecificUser = Named(new QRadioButton(QStringLiteral("Specific User"), GroupBox1), "rbSpecificUser");
    edUser = Named(new QLineEdit(GroupBox1), "edUser");
    rbAnyUser->setChecked(true);
    // Matches the preselected "Any User" by hand, because the connection that lets edUser follow
    // rbSpecificUser is made only at the end of this method.
    edUser->setEnabled(false);
    auto *users = new QVBoxLayout(GroupBox1);
    users->addWidget(rbAnyUser);
    users->addWidget(rbSpecificUser);
    users->addWidget(edUser);
    GroupBox1->setVisible(false);

    GroupBox2 = Named(new QGroupBox(page), "GroupBox2");
    rbRemoteConnection = Named(new QRadioButton(QStringLiteral("Connection from remote computer"), GroupBox2),
                               "rbRemoteConnection");
    rbLocalConnection = Named(new QRadioButton(QStringLiteral("Connection from local computer"), GroupBox2),
                              "rbLocalConnection");
    rbRemoteConnection->setChecked(true);
    auto *connections = new QVBoxLayout(GroupBox2);
    connections->addWidget(rbRemoteConnection);
    connections->addWidget(rbLocalConnection);
    GroupBox2->setVisible(false);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(BuddyLabel(QStringLiteral("&Type a name for this task.  The task name can be the same name as the program name."),
                                 edtTaskName, page));
    layout->addWidget(edtTaskName);
    layout->addWidget(new QLabel(QStringLiteral("Perform this task:"), page));
    layout->addWidget(ComboBox1);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addStretch();

    // Connected after the list is filled and both group boxes exist: addItem changes the index
    // from -1 to 0, and ComboBox1Change uses the boxes.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TNewTaskWizard::ComboBox1Change);
    connect(rbSpecificUser, &QRadioButton::toggled, edUser, &QWidget::setEnabled);
    return page;
}

// Puts the four trigger panels on one page, all hidden; ShowTriggerPanel shows the one for the
// chosen kind. The controls of the ready-made panels are copied into fields so that
// NextOnTriggerDetails can read them.
QWidget *TNewTaskWizard::BuildTriggerDetailsPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    const TOnceTriggerPanel once = MakeOnceTriggerPanel(page);
    pnlOneTimeOnly = once.Panel;
    dtStartTimeOnce = once.StartTime;
    dtStartDateOnce = once.StartDate;

    const TDailyTriggerPanel daily = MakeDailyTriggerPanel("seIntervalDaily", page);
    pnlDaily = daily.Panel;
    dtStartTimeDaily = daily.StartTime;
    rbEveryDay = daily.EveryDay;
    rbEvery = daily.Every;
    seIntervalDaily = daily.Interval;
    lblDays = Named(daily.DaysLabel, "lblDays");
    dtStartDateDaily = daily.StartDate;

    const TWeeklyTriggerPanel weekly = MakeWeeklyTriggerPanel("seWeekInterval", page);
    pnlWeekly = weekly.Panel;
    dtStartTimeWeekly = weekly.StartTime;
    seWeekInterval = weekly.Interval;
    WeekDayBoxes = weekly.WeekDayBoxes;

    pnlMonthly = Named(new QWidget(page), "pnlMonthly");
    dtStartTimeMonthly = NowTimeEdit("dtStartTimeMonthly", pnlMonthly);
    rbMonthlyDate = Named(new QRadioButton(QStringLiteral("&Day"), pnlMonthly), "rbMonthlyDate");
    seMonthDay = Named(new QSpinBox(pnlMonthly), "seMonthDay");
    // The range keeps the shift in NextOnTriggerDetails between 0 and 30, which fits a 32-bit
    // mask.
    seMonthDay->setRange(1, 31);
    rbMonthlyDow = Named(new QRadioButton(QStringLiteral("T&he"), pnlMonthly), "rbMonthlyDow");
    cbWhichWeek = Named(new QComboBox(pnlMonthly), "cbWhichWeek");
    // The position matters, not the text: NextOnTriggerDetails stores index + 1, so "First" gives
    // 1 and "Last" gives 5.
    cbWhichWeek->addItems({"First", "Second", "Third", "Fourth", "Last"});
    cbDaysOfTheWeek = Named(new QComboBox(pnlMonthly), "cbDaysOfTheWeek");
    // Sunday must stay first: the index becomes the bit number of the day, 0 for Sunday up to 6
    // for Saturday.
    cbDaysOfTheWeek->addItems({"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"});
    rbMonthlyDate->setChecked(true);
    // The starting state is set by hand to fit "Day", since UpdateTriggerChoices is connected
    // further down and has not run yet.
    cbWhichWeek->setEnabled(false);
    cbDaysOfTheWeek->setEnabled(false);
    MonthBoxes = MakeMonthBoxes(pnlMonthly);
    {
        auto *byDate = new QHBoxLayout;
        byDate->addWidget(rbMonthlyDate);
        byDate->addWidget(seMonthDay);
        byDate->addStretch();
        auto *byWeekDay = new QHBoxLayout;
        byWeekDay->addWidget(rbMonthlyDow);
        byWeekDay->addWidget(cbWhichWeek);
        byWeekDay->addWidget(cbDaysOfTheWeek);
        byWeekDay->addStretch();
        QGridLayout *months = MonthBoxGrid(MonthBoxes);
        QFormLayout *form = TriggerPanelForm(pnlMonthly, dtStartTimeMonthly);
        form->addRow(byDate);
        form->addRow(byWeekDay);
        form->addRow(new QLabel(QStringLiteral("of the month(s):"), pnlMonthly));
        form->addRow(months);
    }
    // One connection serves both choices: the two radio buttons share a parent and exclude each
    // other, so rbMonthlyDate toggles whichever of them is clicked.
    connect(rbMonthlyDate, &QRadioButton::toggled, this, &TNewTaskWizard::UpdateTriggerChoices);

    for (QWidget *panel : {pnlOneTimeOnly, pnlDaily, pnlWeekly, pnlMonthly}) {
        layout->addWidget(panel);
        panel->setVisible(false);
    }
    layout->addStretch();
    return page;
}

// The user name is prefilled by the constructor. Both fields are read in NextOnAccountInfo; Next
// needs only the name, so the password may stay empty.
QWidget *TNewTaskWizard::BuildAccountInfoPage()
{
    auto *page = new QWidget;
    edtAccount = Named(new QLineEdit(page), "edtAccount");
    edtPassword1 = Named(new QLineEdit(page), "edtPassword1");
    edtPassword1->setEchoMode(QLineEdit::Password);
    auto *layout = new QVBoxLayout(page);
    auto *intro = new QLabel(QStringLiteral("The task runs as the user who saves it; no password is stored."), page);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    layout->addWidget(BuddyLabel(QStringLiteral("Enter the user n&ame:"), edtAccount, page));
    layout->addWidget(edtAccount);
    layout->addWidget(BuddyLabel(QStringLiteral("Enter the &password:"), edtPassword1, page));
    layout->addWidget(edtPassword1);
    layout->addStretch();
    return page;
}

QWidget *TNewTaskWizard::BuildFinishPage()
{
    auto *page = new QWidget;
    // This label and the next one stay empty until UpdateSummary fills them from the task; it also
    // replaces the starting text of lblPerformedBy.
    lblTaskResult = Named(new QLabel(page), "lblTaskResult");
    lblTaskNextTime = Named(new QLabel(page), "lblTaskNextTime");
    lblPerformedBy = Named(new QLabel(QStringLiteral("cron will perform this task:"), page), "lblPerformedBy");
    btnAdvanced = Named(new QPushButton(QStringLiteral("&Advanced..."), page), "btnAdvanced");
    auto *layout = new QVBoxLayout(page);
    // Nothing is stored before Finish: Cancel here leaves the schedule as it was.
    layout->addWidget(new QLabel(QStringLiteral("The following task will be scheduled when you press Finish:"), page));
    layout->addWidget(lblTaskResult);
    layout->addWidget(lblPerformedBy);
    layout->addWidget(lblTaskNextTime);
    layout->addWidget(new QLabel(QStringLiteral("Click Finish to add this task to your schedule."), page));
    layout->addWidget(btnAdvanced, 0, Qt::AlignLeft);
    layout->addStretch();
    return page;
}

// Next follows the page's inputs as they change, so it is never stale.
void TNewTaskWizard::ConnectNextEnabling()
{
    connect(PageControl, &QStackedWidget::currentChanged, this, &TNewTaskWizard::UpdateNextEnabled);
    connect(edtTaskName, &QLineEdit::textChanged, this, &TNewTaskWizard::UpdateNextEnabled);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TNewTaskWizard::UpdateNextEnabled);
    connect(edtAccount, &QLineEdit::textChanged, this, &TNewTaskWizard::UpdateNextEnabled);
    connect(rbMonthlyDate, &QRadioButton::toggled, this, &TNewTaskWizard::UpdateNextEnabled);
    // The boxes exist only after BuildTriggerDetailsPage; called earlier, this loop would run over
    // empty lists and connect nothing.
    for (QCheckBox *box : WeekDayBoxes + MonthBoxes)
        connect(box, &QCheckBox::toggled, this, &TNewTaskWizard::UpdateNextEnabled);
}

// Combines two pages: the kind comes from the list on the name page, but whether "Monthly" means a
// date or a weekday is decided by the radio buttons on the details page.
TTriggerType TNewTaskWizard::SelectedKind() const
{
    const int index = ComboBox1->currentIndex();
    // With nothing selected the index is -1, which must not reach the table.
    if (index < 0)
        return ttOnce;
    const TTriggerType kind = KindEntries[index].Kind;
    if (kind == ttMonthlyDate && rbMonthlyDow->isChecked())
        return ttMonthlyDow;
    return kind;
}

// Sets everything that depends on the current page or the scheduler. GoTo calls it after each
// change of page; call it also after setting the scheduler.
void TNewTaskWizard::UpdateButtons()
{
    const bool privilegesShown = FScheduler && FScheduler->RunningVistaOrLater() && !FScheduler->UseTaskScheduler1Only;
    ShowPrivilegesBox(ckbVistaHighestPrivileges, privilegesShown);
    // Without the privileges box the comments may grow into its room. The flag makes this a single
    // change.
    if (!privilegesShown && !FCommentsEnlarged) {
        memComments->setMaximumHeight(QWIDGETSIZE_MAX);
        FCommentsEnlarged = true;
    }
    btnBack->setEnabled(PageControl->currentWidget() != tsCustomData);
    btnNext->setText(PageControl->currentWidget() == tsFinished ? QStringLiteral("&Finish") : QStringLiteral("&Next >"));
    UpdateNextEnabled();
}

// Judges only the page in view, so a signal from an input on another page does no harm. The first
// and the last page set no condition, and neither do trigger kinds other than weekly and monthly.
void TNewTaskWizard::UpdateNextEnabled()
{
    bool enabled = true;
    const QWidget *page = PageControl->currentWidget();
    if (page == tsTaskName) {
        enabled = ComboBox1->currentIndex() >= 0 && !edtTaskName->text().isEmpty();
    } else if (page == tsTriggerDetails) {
        const TTriggerType kind = SelectedKind();
        // A weekly trigger needs at least one day and a monthly one at least one month; with none
        // ticked, no date would ever match.
        if (kind == ttWeekly)
            enabled = AnyChecked(WeekDayBoxes);
        else if (kind == ttMonthlyDate || kind == ttMonthlyDow)
            enabled = AnyChecked(MonthBoxes);
    } else if (page == tsAccountInfo) {
        enabled = !edtAccount->text().isEmpty();
    }
    btnNext->setEnabled(enabled);
}

void TNewTaskWizard::ComboBox1Change()
{
    // Both groups are hidden first, so the early return below leaves none from the previous kind
    // in view.
    GroupBox1->setVisible(false);
    GroupBox2->setVisible(false);
    if (!FScheduler || !FScheduler->RunningVistaOrLater())
        return;
    const TTriggerType kind = SelectedKind();
    GroupBox1->setVisible(kind == ttAtLogon || (kind >= ttOnConnect && kind <= ttOnUnlock));
    edUser->setEnabled(rbSpecificUser->isChecked());
    GroupBox2->setVisible(kind == ttOnConnect || kind == ttOnDisconnect);
}

void TNewTaskWizard::UpdateTriggerChoices()
{
    const bool byDate = rbMonthlyDate->isChecked();
    seMonthDay->setEnabled(byDate);
    cbWhichWeek->setEnabled(!byDate);
    cbDaysOfTheWeek->setEnabled(!byDate);
}

void TNewTaskWizard::GoTo(QWidget *page)
{
    PageControl->setCurrentWidget(page);
    UpdateButtons();
}

// Sends the click to the step for the current page. Each step changes the page only near its end,
// so an Exception from the task work before that leaves the user on the same page with the input
// intact.
void TNewTaskWizard::btnNextClick()
{
    try {
        QWidget *page = PageControl->currentWidget();
        if (page == tsCustomData)
            NextOnCustomData();
        else if (page == tsTaskName)
            NextOnTaskName();
        else if (page == tsTriggerDetails)
            NextOnTriggerDetails();
        else if (page == tsAccountInfo)
            NextOnAccountInfo();
        else if (page == tsFinished)
            Finish();
    } catch (const Exception &e) {
        ShowTaskError(e.Message());
    }
}

// The program started with no session only shows its window, which a scheduled run cannot use.
void TNewTaskWizard::NextOnCustomData()
{
    const QString application = edtApplicationName->text().trimmed();
    // Compares files rather than strings, so another spelling of the same path, such as one with
    // "..", is recognised too. Any other program goes on without this check.
    if (QFileInfo(application) == QFileInfo(QCoreApplication::applicationFilePath())) {
        const QString session = SessionParameter(edtParameters->text());
        if (session.isEmpty() || !QFileInfo(session).isFile()) {
            ShowTaskError(session.isEmpty()
                ? QStringLiteral("Parameters: a scheduled run of %1 needs session= and a session file; or choose a batch file as the program.").arg(application)
                : QStringLiteral("Parameters: the session file %1 does not exist.").arg(session));
            edtParameters->setFocus();
            return;
        }
    }
    GoTo(tsTaskName);
}

// Makes or takes over the task under the typed name, fills it from the first page and gives it one
// trigger of the chosen kind. Event kinds are complete after this and go straight to the account
// page.
void TNewTaskWizard::NextOnTaskName()
{
    FKind = SelectedKind();
    const QString name = edtTaskName->text();
    // Back to this page drops the task, so the name is normally looked up afresh. A task still
    // held from a Next that failed halfway is filled again instead of being created twice.
    if (!FTask) {
        if (TTaskItem *existing = FScheduler->ActivateTask(name)) {
            const auto answer = QMessageBox::question(
                this, windowTitle(),
                QStringLiteral("A task with the name %1 already exists.  Do you want to replace it?").arg(name),
                QMessageBox::Yes | QMessageBox::No);
            // On No nothing has been changed yet and the page stays, so the user can type another
            // name.
            if (answer != QMessageBox::Yes)
                return;
            existing->Activate();
            existing->Triggers()->Clear();
            existing->Triggers()->Add(FKind);
            FTask = existing;
        } else {
            FTask = FScheduler->CreateNewItem(name);
            FTask->Triggers()->Add(FKind);
        }
    }
    FillTaskFromCustomData();

    const bool eventKind = IsEventTrigger(FKind);
    // The stored trigger must carry the kind chosen now, also when the task was made earlier.
    if (FScheduler->RunningVistaOrLater() || FTask->Triggers()->Count() == 0) {
        FTask->Triggers()->Clear();
        FTask->Triggers()->Add(FKind);
    }
    // Item 0 exists on every path: either the block above has just added a trigger or the count
    // was not zero.
    TTrigger *trigger = FTask->Triggers()->Items(0);
    trigger->SetTriggerType(FKind);
    // Today serves the kinds that offer no start date; for "once" and "daily" the details page
    // overwrites it.
    trigger->SetBeginDate(QDate::currentDate());
    ShowTriggerPanel();
    if (eventKind) {
        trigger->SetStartTime(QTime::currentTime());
        trigger->SetBeginDate(QDate::currentDate());
        trigger->SetUserName(rbSpecificUser->isChecked() ? edUser->text() : QString());
        trigger->SetConnectionType(rbLocalConnection->isChecked() ? 1 : 2);
        // Written back now so that the start and the user reach the store when the task is saved.
        FTask->Triggers()->UpdateTriggers();
        GoTo(tsAccountInfo);
    } else {
        GoTo(tsTriggerDetails);
    }
    UpdateSummary();
}

void TNewTaskWizard::FillTaskFromCustomData()
{
    const QString application = edtApplicationName->text();
    const QString parameters = edtParameters->text();
    if (FScheduler->RunningVistaOrLater()) {
        // A replaced task keeps nothing of its old actions: the task runs exactly this program.
        while (FTask->ActionsCount() > 0)
            FTask->RemoveAction(1);
        // Actions are numbered from 1. After the loop has emptied the list, the new one is number
        // 1 and is made the current action before the program is set.
        FTask->InsertAction(TActionKind::Exec);
        FTask->CurrentAction = 1;
        if (ckbVistaHighestPrivileges->isChecked() && IsUserAdmin())
            FTask->Definition().RunLevel = 1;
    }
    FTask->SetApplicationName(application);
    FTask->SetParameters(parameters);
    FTask->SetWorkingDirectory(edtWorkDir->text());
    FTask->SetComment(memComments->toPlainText());
    FTask->SetCreator(edtCreator->text());
}

// Shows at most one panel. Both monthly kinds share pnlMonthly, and a kind without a panel, such
// as ttAtStartup, leaves all four hidden.
void TNewTaskWizard::ShowTriggerPanel()
{
    pnlOneTimeOnly->setVisible(FKind == ttOnce);
    pnlDaily->setVisible(FKind == ttDaily);
    pnlWeekly->setVisible(FKind == ttWeekly);
    pnlMonthly->setVisible(FKind == ttMonthlyDate || FKind == ttMonthlyDow);
}

void TNewTaskWizard::NextOnTriggerDetails()
{
    // Read again because the choice between day and weekday is made on this page: FKind may have
    // been ttMonthlyDate on arrival and be ttMonthlyDow now.
    FKind = SelectedKind();
    if (FScheduler->RunningVistaOrLater()) {
        FTask->Triggers()->Clear();
        FTask->Triggers()->Add(FKind)->SetBeginDate(QDate::currentDate());
    }
    TTrigger *trigger = FTask->Triggers()->Items(0);
    trigger->SetTriggerType(FKind);
    // A local copy: the values set below reach the trigger only through SetDetails after the
    // switch. It is taken after SetTriggerType, so it starts from the details of the new kind.
    TRIGGER_TYPE_UNION details = trigger->Details();
    switch (FKind) {
    case ttOnce:
        trigger->SetStartTime(dtStartTimeOnce->time());
        trigger->SetBeginDate(dtStartDateOnce->date());
        break;
    case ttDaily:
        trigger->SetStartTime(dtStartTimeDaily->time());
        trigger->SetBeginDate(dtStartDateDaily->date());
        details.Daily.DaysInterval = rbEveryDay->isChecked() ? 1 : quint16(seIntervalDaily->value());
        break;
    case ttWeekly:
        trigger->SetStartTime(dtStartTimeWeekly->time());
        trigger->SetBeginDate(QDate::currentDate());
        details.Weekly.WeeksInterval = quint16(seWeekInterval->value());
        details.Weekly.rgfDaysOfTheWeek = quint16(SumOfCheckedTags(WeekDayBoxes));
        break;
    case ttMonthlyDate:
        trigger->SetStartTime(dtStartTimeMonthly->time());
        trigger->SetBeginDate(QDate::currentDate());
        // Bit 0 stands for day 1: day 15 gives 1 << 14 = 16384, and day 31 gives 1 << 30.
        details.MonthlyDate.rgfDays = 1u << (seMonthDay->value() - 1);
        details.MonthlyDate.rgfMonths = quint16(SumOfCheckedTags(MonthBoxes));
        break;
    case ttMonthlyDow:
        trigger->SetStartTime(dtStartTimeMonthly->time());
        details.MonthlyDOW.wWhichWeek = quint16(cbWhichWeek->currentIndex() + 1);
        // Here the day is a bit, not a number: Sunday gives 1, Wednesday 1 << 3 = 8, Saturday 64.
        // With no selection the mask is 0, which avoids a shift by -1.
        details.MonthlyDOW.rgfDaysOfTheWeek =
            cbDaysOfTheWeek->currentIndex() < 0 ? 0 : quint16(1u << cbDaysOfTheWeek->currentIndex());
        details.MonthlyDOW.rgfMonths = quint16(SumOfCheckedTags(MonthBoxes));
        break;
    default:
        break;
    }
    trigger->SetDetails(details);
    // Comes after SetDetails, so that the finished trigger is written back, and before
    // UpdateSummary, which reads the task's trigger text.
    FTask->Triggers()->UpdateTriggers();
    GoTo(tsAccountInfo);
    UpdateSummary();
}

void TNewTaskWizard::NextOnAccountInfo()
{
    // UpdateNextEnabled tests the untrimmed text, so a name made of spaces gets this far and is
    // stopped here.
    const QString account = edtAccount->text().trimmed();
    if (account.isEmpty())
        return;
    FTask->SetAccount(account, edtPassword1->text());
    GoTo(tsFinished);
    UpdateSummary();
}

// The task is registered here, not by the caller, so that a crontab that cannot be written keeps
// the wizard open with everything the user entered.
void TNewTaskWizard::Finish()
{
    // An Exception from here skips accept() and is shown by btnNextClick, so the window closes as
    // accepted only after this call has returned.
    if (FTask)
        FTask->Deactivate(true);
    accept();
}

void TNewTaskWizard::UpdateSummary()
{
    if (!FTask)
        return;
    lblTaskResult->setText(edtTaskName->text());
    lblTaskNextTime->setText(FTask->TriggerString());
    lblPerformedBy->setText(PerformedByText());
}

// A logon trigger is started by the desktop session's autostart entry, every other kind by cron.
QString TNewTaskWizard::PerformedByText() const
{
    // Goes over all triggers, as the task can have several: one at logon plus a daily one sets
    // both flags and gives the combined text. Without any trigger the cron text is used.
    bool cron = false, autostart = false;
    for (int i = 0; i < FTask->Triggers()->Count(); ++i) {
        const bool atLogon = FTask->Triggers()->Items(i)->TriggerType() == ttAtLogon;
        autostart = autostart || atLogon;
        cron = cron || !atLogon;
    }
    if (autostart && cron)
        return QStringLiteral("cron and your desktop session's autostart will perform this task:");
    if (autostart)
        return QStringLiteral("Your desktop session's autostart will perform this task when you log on:");
    return QStringLiteral("cron will perform this task:");
}

// Gives up the task when Back returns to the name page. The pointer is cleared before Refresh(),
// so no task from before the refresh is used again, even if Refresh() throws.
void TNewTaskWizard::DropTask()
{
    FTask = nullptr;
    FScheduler->Refresh();
}

// Uses FKind, the kind stored by the last Next, not the current selection, so Back retraces the
// way actually taken.
bool TNewTaskWizard::ContinuesToTriggerDetails() const
{
    return !IsEventTrigger(FKind);
}

// Returning to the name page drops the task, as name and kind may change there. Other steps back
// keep it: from the account page to the details, FTask stays and the next Next sets its trigger
// again.
void TNewTaskWizard::btnBackClick()
{
    try {
        QWidget *page = PageControl->currentWidget();
        if (page == tsTriggerDetails) {
            GoTo(tsTaskName);
            DropTask();
        } else if (page == tsAccountInfo && !ContinuesToTriggerDetails()) {
            // As from the details page: Next on "Task Name" makes the task again under the name
            // then typed.
            GoTo(tsTaskName);
            DropTask();
        } else if (page != tsCustomData) {
            GoTo(PageControl->widget(PageControl->currentIndex() - 1));
        }
    } catch (const Exception &e) {
        ShowTaskError(e.Message());
    }
}

void TNewTaskWizard::btnBrowseClick()
{
    BrowseForProgram(this, edtApplicationName);
}

void TNewTaskWizard::btnAdvancedClick()
{
    if (!FTask)
        return;
    try {
        TTaskPropertiesDialog pages;
        // The dialog gets the same scheduler and finds the task by its name, so both work on one
        // set of tasks.
        pages.SetTaskScheduler(FScheduler);
        pages.SetTaskName(FTask->Name());
        pages.SetPages(ptSchedule | ptSettings);
        pages.SetCaption(QStringLiteral("%1 Properties").arg(FTask->Name()));
        pages.Execute();
    } catch (const Exception &e) {
        ShowTaskError(e.Message());
    }
    // Runs also after an error or a cancelled dialog, since the triggers may have changed and the
    // summary must show their present state.
    UpdateSummary();
}

// Runs the wizard modally and returns true when it was finished. The scheduler must not be null.
// An empty programPath keeps the default program set by the constructor.
bool ExecuteNewTaskWizard(TTaskScheduler *scheduler, TTaskItem *&task, const QString &programPath, QWidget *parent)
{
    TNewTaskWizard wizard(parent);
    wizard.SetScheduler(scheduler);
    if (!programPath.isEmpty())
        wizard.edtApplicationName->setText(programPath);
    if (scheduler->RunningVistaOrLater())
        wizard.btnAdvanced->setVisible(false);
    // The constructor did this without a scheduler; only now can the privileges box be decided.
    wizard.UpdateButtons();
    const bool ok = wizard.exec() == QDialog::Accepted;
    // Cancel after the name page leaves a task that was created or altered but not registered. The
    // wizard lets go of it before the refresh, and the caller's pointer is read only afterwards.
    if (!ok && wizard.Task()) {
        wizard.ForgetTask();
        scheduler->Refresh();
    }
    task = wizard.Task();
    return ok;
}
