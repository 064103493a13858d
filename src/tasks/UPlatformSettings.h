#pragma once
// The task settings that a run on this platform does not follow: cron starts the wrapper at the
// trigger's minute whatever the power source, idleness or network and whether the user is logged
// on, never wakes the computer and never deletes a task by itself. The settings page shows them disabled with these reasons, and
// the note after OK names the ones a task has set.
#include "tasks/UTaskDefinition.h"

#include <QString>
#include <QStringList>

// The caption of settings flag bit (0 to 12) on the settings page.
QString VistaFlagCaption(int bit);
// Why the settings flag bit is not followed here; empty for one that is.
QString FlagNotFollowedReason(int bit);
extern const QString IdleSettingsNotFollowed;
extern const QString DeleteAfterNotFollowed;
// One line, "caption: reason", for each setting the task has set that its runs will not follow.
QStringList UnfollowedSettingNotes(const TTaskDefinition &definition);
