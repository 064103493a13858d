#pragma once
// How a stored task reaches cron: each timed or start-up trigger becomes one line of the user's
// crontab (the cron fields and a guard from the trigger's plan, then the task's wrapper script);
// a logon trigger becomes an XDG autostart entry; other kinds are kept and reported as not run here.
#include "tasks/UCronPlan.h"
#include "tasks/UTaskDefinition.h"
#include <QMap>
#include <QString>
#include <QStringList>

struct TCronLine {
    bool Scheduled = false;
    bool AtLogon = false; // runs from the autostart entry, not from the crontab
    TCronPlan Plan;
    QString Line;   // the crontab line; for a logon trigger the guarded shell command of its launcher
    QString Reason; // why not, when not scheduled
};

// The crontab line of trigger triggerIndex of the task, running command when the guard accepts
// the day, or the reason it has none.
TCronLine CronLineOf(const TTaskDefinition &definition, int triggerIndex, const QString &command);

// The shell command that runs the task's program actions; empty with reason set when the actions
// cannot run from cron.
QString CronCommandOf(const TTaskDefinition &definition, QString &reason);

QString ShellQuote(const QString &word);

// The generated script every run goes through, by cron, autostart or the window: it sets the
// saved environment, records the start in recordFile, runs the actions and records end and exit.
QString WrapperScriptOf(const QString &taskName, const TTaskDefinition &definition, const QString &recordFile);

// The autostart entry that starts launcher when the user's desktop session starts.
QString AutostartEntryOf(const QString &taskName, const QString &launcher);

// The variables of this process that a scheduled run must see to convert values as this session
// does: LANG, LANGUAGE, LC_ALL, every LC_* and every XDG_*.
QMap<QString, QString> SessionEnvironment();

// Marks of the block of lines this system owns in the crontab.
extern const QString CronBlockBegin;
extern const QString CronBlockEnd;

// existing with this system's block replaced by blockLines (block dropped when they are empty);
// every other line stays as it was, CR LF line ends included. Marker lines are read without a
// final CR. Raises ESchedulerError, naming the line, for a BEGIN line
// without its END: the lines after it may be the user's own.
QString ReplaceCronBlock(const QString &existing, const QStringList &blockLines);

// The line that heads a task's lines in the block: "# task: " and the name on one line.
QString CronTaskHeader(const QString &taskName);
// The task's lines in the block of crontab, its header first; none when the block has none.
QStringList CronBlockLinesOf(const QString &crontab, const QString &taskName);

// Reads and writes the user's crontab through the crontab program. The program is "crontab" unless
// the environment variable RONDELO_CRONTAB_COMMAND names another (tests point it at a fake).
class TCrontab {
public:
    TCrontab();
    // The crontab's text; a line that the listing ends in a backslash and an r ends in a CR.
    QString Read() const;
    void Write(const QString &text) const;
    const QString &Program() const { return FProgram; }

private:
    QString FProgram;
};
