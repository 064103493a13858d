#include "tasks/saDialogs.h"

#include "tasks/saTask.h"

void TTaskPropertiesDialog::SetPages(TPageTypes pages)
{
    if ((pages & (ptTask | ptSchedule | ptSettings)) == 0)
        throw ETaskDialogError(QStringLiteral("At least one page must be specified."));
    FPages = pages;
}

bool TTaskPropertiesDialog::Execute()
{
    if (!FTaskScheduler)
        throw ETaskDialogError(QStringLiteral("Task Scheduler not found."));
    TTaskItem *task = FTaskScheduler->ActivateTask(FTaskName);
    if (!task)
        throw ETaskDialogError(QStringLiteral("Could not activate the task \"%1\".").arg(FTaskName));
    if (FTaskScheduler->RunningVistaOrLater())
        return false;
    // No system property pages exist here, so nothing can be applied; the triggers are reloaded
    // as after any sheet.
    task->Triggers()->InitTriggers();
    return false;
}
