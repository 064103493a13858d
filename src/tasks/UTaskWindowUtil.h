#pragma once
// Small helpers the task windows share: the application's error display, hints, run times.
#include <QDateTime>
#include <QString>

class QAction;
class QCheckBox;
class QLineEdit;
class QWidget;

// Hands a failure to the application's error display (logged, and reported in the windowed run).
void ShowTaskError(const QString &message);

// "Short|Long": the short part becomes the tool tip, the long part the status-bar text.
void SetActionHint(QAction *action, const QString &hint);

// The user's short date-and-time text of a run time, "Never" when there is none.
QString RunTimeText(const QDateTime &when);

// The user's long time, ", ", then the user's long date; "Never" when there is none.
QString LongRunTimeText(const QDateTime &when);

// The current user's login name.
QString CurrentUserName();

// Lets the user pick a program for edit, starting from the edit's text; Cancel leaves it as it is.
void BrowseForProgram(QWidget *parent, QLineEdit *edit);

// Shows the "Run with highest privileges" box where the scheduler offers it; only an administrator
// may tick it, so for anyone else it is disabled and cleared.
void ShowPrivilegesBox(QCheckBox *box, bool shown);
