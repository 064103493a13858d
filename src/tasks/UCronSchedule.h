#pragma once
// How a stored task reaches cron: each trigger that cron can express becomes one line of the user's
// crontab; the others are kept in the task store and reported as not scheduled on this platform.
#include "tasks/UTaskDefinition.h"
#include <QString>
#include <QStringList>

struct TCronLine {
    bool Scheduled = false;
    QString Line;   // the crontab line when scheduled
    QString Reason; // why not, when not scheduled
};

// The crontab line of trigger triggerIndex of the task, or the reason it has none.
TCronLine CronLineOf(const TTaskDefinition &definition, int triggerIndex);

// The shell command that runs the task's program actions, quoted for a crontab line; empty with
// reason set when the actions cannot run from cron.
QString CronCommandOf(const TTaskDefinition &definition, QString &reason);

// Marks of the block of lines this system owns in the crontab.
extern const QString CronBlockBegin;
extern const QString CronBlockEnd;

// existing with this system's block replaced by blockLines (block dropped when they are empty);
// every other line stays as it was.
QString ReplaceCronBlock(const QString &existing, const QStringList &blockLines);

// Reads and writes the user's crontab through the crontab program. The program is "crontab" unless
// the environment variable RONDELO_CRONTAB_COMMAND names another (tests point it at a fake).
class TCrontab {
public:
    TCrontab();
    QString Read() const;
    void Write(const QString &text) const;
    const QString &Program() const { return FProgram; }

private:
    QString FProgram;
};
