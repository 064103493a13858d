#pragma once
// The component that shows a first-generation task's own property pages (task, schedule,
// settings) and reports when the user applied changes. This platform has no such pages: the
// component keeps its settings and checks, reloads the task's triggers and shows nothing.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class TTaskItem;
class TTaskScheduler;

class TTaskCommonDialog : public QObject {
    Q_OBJECT
public:
    explicit TTaskCommonDialog(QObject *owner = nullptr) : QObject(owner) {}

    TTaskScheduler *TaskScheduler() const { return FTaskScheduler; }
    void SetTaskScheduler(TTaskScheduler *scheduler) { FTaskScheduler = scheduler; }

protected:
    TTaskScheduler *FTaskScheduler = nullptr; // not owned
};

enum TTaskPropDlgOption { otNoApplyNow = 0x1, otNoContextHelp = 0x2, otDisplayIcon = 0x4 };
using TTaskPropDlgOptions = int;
enum TPageType { ptTask = 0x1, ptSchedule = 0x2, ptSettings = 0x4 };
using TPageTypes = int;
using TTaskApplyEvent = std::function<void(QObject *sender, TTaskItem *task)>;

class TTaskPropertiesDialog : public TTaskCommonDialog {
    Q_OBJECT
public:
    explicit TTaskPropertiesDialog(QObject *owner = nullptr) : TTaskCommonDialog(owner) {}

    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &caption) { FCaption = caption; }
    TTaskPropDlgOptions Options() const { return FOptions; }
    void SetOptions(TTaskPropDlgOptions options) { FOptions = options; }
    TPageTypes Pages() const { return FPages; }
    // Raises ETaskDialogError and keeps the old pages when pages is empty.
    void SetPages(TPageTypes pages);
    const QString &TaskName() const { return FTaskName; }
    void SetTaskName(const QString &name) { FTaskName = name; }
    TTaskApplyEvent OnApply;

    // True when the user applied changes. Raises ETaskDialogError without a scheduler or when the
    // task cannot be found.
    bool Execute();

private:
    QString FCaption;
    QString FTaskName;
    TTaskPropDlgOptions FOptions = 0;
    TPageTypes FPages = ptSchedule | ptSettings;
};
