#include "tasks/TaskList.h"

#include "tasks/Props.h"
#include "tasks/TaskWizard.h"
#include "tasks/UTaskRunResult.h"
#include "tasks/UTaskWindowUtil.h"
#include "tasks/UTriggerControls.h"

#include <QAction>
#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Rows keep their task's name; the scheduler's item is looked up when needed.
constexpr int TaskRole = Qt::UserRole;
// What a row last saw of its task's run record, to tell when the record changed.
constexpr int RunSignatureRole = Qt::UserRole + 1;
// Runs start and end by cron while the list is open; a changed record shows within this.
constexpr int RunWatchIntervalMs = 1000;
constexpr int MaxScheduleWidth = 240;

QIcon FileIcon(const QString &path)
{
    static QFileIconProvider provider;
    return provider.icon(QFileInfo(path));
}

// A damaged task still runs as scheduled until it is deleted: its row must not look like a task
// that runs no more.
QString DamagedStatusText(const TKeptSchedule &kept)
{
    if (kept.Scheduled())
        return QStringLiteral("Damaged – still scheduled");
    if (kept.CrontabError.isEmpty())
        return QStringLiteral("Damaged – not scheduled");
    return QStringLiteral("Damaged");
}

QString DamageHint(const QString &damage, const TKeptSchedule &kept)
{
    QStringList runs;
    if (!kept.CronLines.isEmpty())
        runs << QStringLiteral("cron runs it from its %1 crontab %2, kept as they were")
                    .arg(kept.CronLines.size())
                    .arg(kept.CronLines.size() == 1 ? QStringLiteral("line") : QStringLiteral("lines"));
    if (kept.AtLogon)
        runs << QStringLiteral("it starts at logon from the desktop session's autostart");
    QString schedule;
    if (!runs.isEmpty())
        schedule = QStringLiteral("It is still scheduled: %1. Delete the task to stop it.").arg(runs.join(QStringLiteral(", and ")));
    else if (kept.CrontabError.isEmpty())
        schedule = QStringLiteral("Nothing runs it: it has no crontab line and no autostart entry.");
    else
        schedule = QStringLiteral("Whether cron still runs it is not known: %1").arg(kept.CrontabError);
    return damage + QStringLiteral("\nThe task file cannot be read, so the task can only be deleted. ") + schedule;
}
}

QString TaskStatusText(TTaskStatus status)
{
    switch (status) {
    case tsReady: return QStringLiteral("Ready");
    case tsRunning: return QStringLiteral("Running");
    case tsDisabled: return QStringLiteral("Disabled");
    case tsHasNotRun: return QStringLiteral("Has not run");
    case tsNoMoreRuns: return QStringLiteral("No more runs");
    case tsNotScheduled: return QStringLiteral("Not scheduled");
    case tsTerminated: return QStringLiteral("Terminated");
    case tsNoValidTriggers: return QStringLiteral("No valid triggers");
    case ts2Unknown: return QStringLiteral("Unknown");
    case ts2Disabled: return QStringLiteral("Disabled");
    case ts2Queued: return QStringLiteral("Queued");
    case ts2Ready: return QStringLiteral("Ready");
    case ts2Running: return QStringLiteral("Running");
    case tsCouldNotStart: return QStringLiteral("Could not start");
    case tsDamaged: return QStringLiteral("Damaged");
    }
    return {};
}

TTaskListForm::TTaskListForm(QWidget *parent, const QString &storeFolder)
    : QDialog(parent), FScheduler(std::make_unique<TTaskScheduler>(storeFolder))
{
    setObjectName(QStringLiteral("TaskListForm"));
    setWindowTitle(QStringLiteral("Task Scheduler"));
    resize(FOwnWidth = 760, 420);
    BuildActions();
    BuildControls();

    FScheduler->AutoRefresh = false;
    FScheduler->Duplicate = tdError;
    try {
        FScheduler->SetActive(true);
    } catch (const Exception &e) {
        ShowTaskError(e.Message());
    }
    acRefresh->trigger();

    FRunWatch = new QTimer(this);
    FRunWatch->setInterval(RunWatchIntervalMs);
    connect(FRunWatch, &QTimer::timeout, this, &TTaskListForm::RefillChangedRuns);
    FRunWatch->start();
}

TTaskListForm::~TTaskListForm() = default;

void TTaskListForm::BuildActions()
{
    auto makeAction = [this](const char *name, const char *caption, const char *hint) {
        auto *action = Named(new QAction(QString::fromUtf8(caption), this), name);
        SetActionHint(action, QString::fromUtf8(hint));
        return action;
    };
    acNew = makeAction("acNew", "New Task", "New|Creates a new task");
    acRun = makeAction("acRun", "Run", "Run|Runs the task immediately");
    acDelete = makeAction("acDelete", "Delete", "Delete|Deletes the seleceted task(s)");
    acProperties = makeAction("acProperties", "Properties", "Properties|Displays Properties Dialog");
    acRefresh = makeAction("acRefresh", "Refresh", "Refresh|Refreshes the task list");
    acClose = makeAction("acClose", "Close", "Close|Closes the application");
    acShowHidden = Named(new QAction(QStringLiteral("Show Hidden Tasks"), this), "acShowHidden");
    acShowHidden->setCheckable(true);
    acShowHidden->setChecked(false);
    connect(acShowHidden, &QAction::toggled, this, [this](bool on) {
        FScheduler->ShowHidden = on;
        TaskSchedulerRefresh();
    });

    connect(acNew, &QAction::triggered, this, &TTaskListForm::acNewExecute);
    connect(acRun, &QAction::triggered, this, &TTaskListForm::acRunExecute);
    connect(acDelete, &QAction::triggered, this, &TTaskListForm::acDeleteExecute);
    connect(acProperties, &QAction::triggered, this, &TTaskListForm::acPropertiesExecute);
    connect(acRefresh, &QAction::triggered, this, &TTaskListForm::TaskSchedulerRefresh);
    connect(acClose, &QAction::triggered, this, &QDialog::close);
}

void TTaskListForm::BuildControls()
{
    ToolBar = Named(new QToolBar(this), "ToolBar");
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar->addAction(acNew);
    ToolBar->addSeparator();
    ToolBar->addAction(acRun);
    ToolBar->addSeparator();
    ToolBar->addAction(acDelete);
    ToolBar->addAction(acProperties);
    ToolBar->addSeparator();
    ToolBar->addAction(acRefresh);

    pnlTarget = Named(new QLabel(this), "pnlTarget");
    QFont bold = pnlTarget->font();
    bold.setBold(true);
    pnlTarget->setFont(bold);

    ListView = Named(new QTreeWidget(this), "ListView");
    ListView->setRootIsDecorated(false);
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Schedule"), QStringLiteral("Next Run Time"),
                               QStringLiteral("Last Run Time"), QStringLiteral("Status"), QStringLiteral("Creator")});
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView->header()->resizeSection(0, 160);
    ListView->header()->resizeSection(1, MaxScheduleWidth);

    StatusBar1 = Named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);

    popSelected = Named(new QMenu(this), "popSelected");
    popSelected->addAction(acRun);
    popSelected->addSeparator();
    popSelected->addAction(acDelete);
    popSelected->addAction(acProperties);
    popView = Named(new QMenu(this), "popView");
    popView->addAction(acNew);
    popView->addSeparator();
    popView->addAction(acRefresh);
    popView->addAction(acShowHidden);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(pnlTarget);
    layout->addWidget(ListView, 1);
    layout->addWidget(StatusBar1);

    connect(ListView, &QTreeWidget::itemSelectionChanged, this, &TTaskListForm::UpdateActions);
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this] {
        UpdateActions();
        if (acProperties->isEnabled())
            acProperties->trigger();
    });
    connect(ListView, &QTreeWidget::customContextMenuRequested, this, &TTaskListForm::ListViewContextMenu);
}

// The long part of a hint goes to the status bar, as a main window would show it.
bool TTaskListForm::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        StatusBar1->showMessage(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

TTaskItem *TTaskListForm::TaskOfRow(const QTreeWidgetItem *row) const
{
    if (!row)
        return nullptr;
    const QString name = row->data(0, TaskRole).toString();
    for (int i = 0; i < FScheduler->Count(); ++i) {
        if (FScheduler->Items(i)->InternalName() == name)
            return FScheduler->Items(i);
    }
    return nullptr;
}

void TTaskListForm::UpdateActions()
{
    const QList<QTreeWidgetItem *> rows = ListView->selectedItems();
    const int selected = int(rows.size());
    // A damaged task can only be deleted.
    bool damaged = false;
    for (const QTreeWidgetItem *row : rows) {
        const TTaskItem *task = TaskOfRow(row);
        damaged = damaged || (task && !task->Damage().isEmpty());
    }
    acProperties->setEnabled(selected == 1 && !damaged);
    acRun->setEnabled(selected > 0 && !damaged);
    acDelete->setEnabled(selected > 0);
}

void TTaskListForm::TaskSchedulerRefresh()
{
    try {
        ListView->clear();
        FScheduler->Refresh();
        for (int i = 0; i < FScheduler->Count(); ++i) {
            TTaskItem *task = FScheduler->Items(i);
            auto *row = new QTreeWidgetItem(ListView, {task->Name()});
            row->setData(0, TaskRole, task->InternalName());
            FillRow(row);
        }
        FitRunColumns();
        pnlTarget->setText(QStringLiteral(" Scheduled tasks on %1").arg(FScheduler->TargetComputer()));
    } catch (const Exception &e) {
        ShowTaskError(e.Message());
    }
    UpdateActions();
}

void TTaskListForm::FillRow(QTreeWidgetItem *row)
{
    TTaskItem *task = TaskOfRow(row);
    if (!task)
        return;
    for (int column = 1; column < ListView->columnCount(); ++column) {
        row->setText(column, QString());
        row->setToolTip(column, QString());
    }
    if (!task->Damage().isEmpty()) {
        const TKeptSchedule kept = FScheduler->Store().KeptScheduleOf(task->Name());
        row->setText(4, DamagedStatusText(kept));
        row->setToolTip(4, DamageHint(task->Damage(), kept));
        return;
    }
    task->Activate();
    // An icon or a column that cannot be read leaves the rest of the row empty, not the list.
    try {
        row->setIcon(0, FileIcon(task->ApplicationName()));
        row->setText(1, task->TriggerString());
        row->setText(2, RunTimeText(task->NextRunTime()));
        row->setText(3, RunTimeText(task->MostRecentRunTime()));
        const TTaskStatus status = task->Status();
        const auto run = FScheduler->Store().LastRun(task->Name());
        row->setText(4, TaskStatusText(status) + (run ? RunResultSuffix(*run) : QString()));
        if (run)
            row->setToolTip(4, RunResultHint(*run, LogFileOf(task->Definition())));
        row->setText(5, task->Creator());
        row->setData(0, RunSignatureRole, RunSignature(task->Name()));
    } catch (...) {
        task->Deactivate(false);
        throw;
    }
    task->Deactivate(false);
}

// The record file's size and time, and whether its run still goes: a run that starts, ends or
// dies changes one of them.
QString TTaskListForm::RunSignature(const QString &name) const
{
    const QFileInfo info(FScheduler->Store().RecordOf(name));
    if (!info.exists())
        return {};
    const auto run = FScheduler->Store().LastRun(name);
    return QStringLiteral("%1/%2/%3").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch()).arg(run && run->Running());
}

void TTaskListForm::RefillChangedRuns()
{
    // A dialog of this window may be editing a task; its rows wait until it closes.
    const QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != this)
        return;
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = ListView->topLevelItem(i);
        const TTaskItem *task = TaskOfRow(row);
        if (!task || !task->Damage().isEmpty() || row->data(0, RunSignatureRole).toString() == RunSignature(task->Name()))
            continue;
        try {
            FillRow(row);
        } catch (const Exception &) {
            // The next Refresh reports it; a watch must not raise a dialog every second.
        }
        FitRunColumns();
    }
}

// The run times and the status with its last result are read whole, not cut off. The schedule
// takes no more room than its texts need, up to its first width: a long one is cut, not the status.
void TTaskListForm::FitRunColumns()
{
    ListView->resizeColumnToContents(1);
    ListView->header()->resizeSection(1, std::min(ListView->header()->sectionSize(1), MaxScheduleWidth));
    for (int column = 2; column <= 4; ++column)
        ListView->resizeColumnToContents(column);
    WidenToShowColumns();
}

// A status with its last result ("Ready – some rows failed (exit code 2)") makes the row wider
// than the window's first size: the window grows, up to its screen, so that every column shows
// whole without scrolling, unless the user has sized it.
void TTaskListForm::WidenToShowColumns()
{
    if (FSizedByUser)
        return;
    // Before the window is first shown its children have no size yet, and the list's viewport is
    // laid out only when it shows: its room is taken from the list's own size.
    layout()->activate();
    const QHeaderView *header = ListView->header();
    const int last = header->count() - 1;
    // The last column stretches to the edge, but keeps at least its default width.
    const int needed = header->sectionPosition(last) + std::max(header->sectionSizeHint(last), header->defaultSectionSize());
    const int missing = needed - ListView->maximumViewportSize().width();
    if (missing <= 0)
        return;
    int wanted = width() + missing;
    if (const QScreen *shownOn = screen())
        wanted = std::min(wanted, shownOn->availableGeometry().width());
    if (wanted <= width())
        return;
    FOwnWidth = wanted;
    resize(wanted, height());
}

void TTaskListForm::resizeEvent(QResizeEvent *event)
{
    if (width() != FOwnWidth)
        FSizedByUser = true;
    QDialog::resizeEvent(event);
}

QList<QTreeWidgetItem *> TTaskListForm::SelectedRowsInListOrder() const
{
    QList<QTreeWidgetItem *> rows;
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
        if (ListView->topLevelItem(i)->isSelected())
            rows << ListView->topLevelItem(i);
    }
    return rows;
}

void TTaskListForm::RunNewTaskWizard(const QString &programPath)
{
    try {
        TTaskItem *task = nullptr;
        ExecuteNewTaskWizard(FScheduler.get(), task, programPath, this);
    } catch (const Exception &e) {
        ShowTaskError(e.Message());
    }
    // Reloaded after Cancel too: the wizard may have refreshed the scheduler, and the rows must
    // not outlive the tasks they were made from.
    TaskSchedulerRefresh();
}

void TTaskListForm::NewTaskForApplication(const QString &path)
{
    RunNewTaskWizard(path);
}

void TTaskListForm::acNewExecute()
{
    RunNewTaskWizard(QString());
}

void TTaskListForm::acRunExecute()
{
    for (QTreeWidgetItem *row : SelectedRowsInListOrder()) {
        TTaskItem *task = TaskOfRow(row);
        if (!task)
            continue;
        try {
            task->Activate();
            task->Run();
            task->Deactivate(false);
        } catch (const ETaskRefused &e) {
            task->Deactivate(false);
            QMessageBox::information(this, windowTitle(), e.Message());
            break;
        } catch (const Exception &e) {
            task->Deactivate(false);
            ShowTaskError(e.Message());
            break;
        }
    }
}

void TTaskListForm::acDeleteExecute()
{
    const auto answer = QMessageBox::warning(this, windowTitle(),
                                             QStringLiteral("Are you sure you want to delete the selected task(s)?"),
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    const QList<QTreeWidgetItem *> rows = SelectedRowsInListOrder();
    // A task that could not be deleted keeps its row and the others are still deleted; the user
    // is told why, once for each distinct reason (a damaged crontab refuses every task alike).
    QStringList failures;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        QTreeWidgetItem *row = *it;
        TTaskItem *task = TaskOfRow(row);
        if (!task)
            continue;
        try {
            FScheduler->DeleteTask(task->Name());
            delete row;
        } catch (const Exception &e) {
            if (!failures.contains(e.Message()))
                failures << e.Message();
        }
    }
    if (!failures.isEmpty()) {
        // The scheduler drops its entry before the store refuses: read the list again, so that a
        // row kept for a task that still exists stands for it, and Delete can be tried again.
        try {
            FScheduler->Refresh();
        } catch (const Exception &e) {
            failures << e.Message();
        }
        ShowTaskError(failures.join(u'\n'));
    }
    UpdateActions();
}

void TTaskListForm::acPropertiesExecute()
{
    const QList<QTreeWidgetItem *> rows = ListView->selectedItems();
    if (rows.size() != 1)
        return;
    QTreeWidgetItem *row = rows.front();
    TTaskItem *task = TaskOfRow(row);
    if (!task)
        return;
    try {
        if (ExecuteTaskPropertiesDialog(task, this)) {
            FillRow(row);
            return;
        }
    } catch (const Exception &e) {
        ShowTaskError(e.Message());
    }
    // Cancel, or a failed store: the scheduler's copy may differ from the store.
    TaskSchedulerRefresh();
}

void TTaskListForm::ListViewContextMenu(const QPoint &position)
{
    UpdateActions();
    QMenu *menu = ListView->selectedItems().isEmpty() ? popView : popSelected;
    menu->popup(ListView->viewport()->mapToGlobal(position));
}

QString TTaskListForm::GetCurPath(const QTreeWidgetItem *node, const QString &name)
{
    QString path = name.isEmpty() ? QString() : QStringLiteral("\\") + name;
    // The root adds nothing: only nodes that have a parent contribute their text.
    for (const QTreeWidgetItem *item = node; item && item->parent(); item = item->parent())
        path.prepend(QStringLiteral("\\") + item->text(0));
    return path.isEmpty() ? QStringLiteral("\\") : path;
}

void ShowTaskListWindow(QWidget *parent)
{
    TTaskListForm form(parent);
    form.exec();
}
