#pragma once
// The window "Task Scheduler": lists the scheduled tasks, one row a task, and creates, runs,
// deletes and edits them. It owns the only task scheduler of the system; the wizard and the
// properties form work on it.
#include "tasks/saTask.h"

#include <QDialog>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

class TTaskListForm : public QDialog {
    Q_OBJECT
public:
    // storeFolder empty: the user's own task store.
    explicit TTaskListForm(QWidget *parent = nullptr, const QString &storeFolder = {});
    ~TTaskListForm() override;

    // Runs the new-task wizard with path as the program; OK reloads the list.
    void NewTaskForApplication(const QString &path);
    // Reloads the whole list from the scheduler.
    void TaskSchedulerRefresh();
    // The folder path of a tree node: "\" and each node's text from below the root down to
    // node, then "\" and name when name is not empty; "\" when that is empty.
    static QString GetCurPath(const QTreeWidgetItem *node, const QString &name);

    TTaskScheduler *Scheduler() const { return FScheduler.get(); }
    // The task a row stands for.
    TTaskItem *TaskOfRow(const QTreeWidgetItem *row) const;
    // Enables the actions by the selection.
    void UpdateActions();

    QLabel *pnlTarget;
    QToolBar *ToolBar;
    QTreeWidget *ListView;
    QStatusBar *StatusBar1;
    QMenu *popSelected;
    QMenu *popView;
    QAction *acNew, *acRun, *acDelete, *acProperties, *acRefresh, *acClose;
    // Lists hidden tasks too; off when the window opens.
    QAction *acShowHidden;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildActions();
    void BuildControls();
    void FillRow(QTreeWidgetItem *row);
    QString RunSignature(const QString &taskName) const;
    // Refills the rows whose run record changed since they were filled.
    void RefillChangedRuns();
    void FitRunColumns();
    void WidenToShowColumns();
    void RunNewTaskWizard(const QString &programPath);
    QList<QTreeWidgetItem *> SelectedRowsInListOrder() const;

    void acNewExecute();
    void acRunExecute();
    void acDeleteExecute();
    void acPropertiesExecute();
    void ListViewContextMenu(const QPoint &position);

    std::unique_ptr<TTaskScheduler> FScheduler;
    QTimer *FRunWatch = nullptr;
    // The width the window last gave itself; once the user sets another, it keeps the user's.
    int FOwnWidth = 0;
    bool FSizedByUser = false;
};

// Shows a new task list window modally and frees it.
void ShowTaskListWindow(QWidget *parent = nullptr);

// The status text of a task's state.
QString TaskStatusText(TTaskStatus status);
