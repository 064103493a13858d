#pragma once
// What the task list says of a task's last run: a few words beside the task's status, and the
// whole result in the status hint, with the log file the run writes when its command names one.
#include "tasks/UTaskDefinition.h"
#include "tasks/UTaskStore.h"

#include <QString>

// " – last run failed (exit code N)", " – some rows failed (exit code 2)" or " – stopped at the
// time limit" for a run that ended so; empty for a run that succeeded, still runs, or never started.
QString RunResultSuffix(const TRunRecord &record);

// The whole result of the last run: when it started and ended, how it ended, the log file and a
// start that was skipped while it ran.
QString RunResultHint(const TRunRecord &record, const QString &logFile);

// The "logfile=" argument of the task's program: in its parameters, or in the batch file it runs.
QString LogFileOf(const TTaskDefinition &definition);
