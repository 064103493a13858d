#include "tasks/UTaskWindowUtil.h"

#include "frame/UApp.h"
#include "tasks/USchedulerUtil.h"
#include "ui/UUserPrompts.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>

#include <pwd.h>
#include <unistd.h>

void ShowTaskError(const QString &message)
{
    if (GApp)
        GApp->AppException(message);
    else
        TApp::ShowErrorReport(message);
}

void SetActionHint(QAction *action, const QString &hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

QString RunTimeText(const QDateTime &when)
{
    if (!when.isValid())
        return QStringLiteral("Never");
    return QLocale().toString(when, QLocale::ShortFormat);
}

QString LongRunTimeText(const QDateTime &when)
{
    if (!when.isValid())
        return QStringLiteral("Never");
    const QLocale locale;
    return locale.toString(when.time(), QLocale::LongFormat) + QStringLiteral(", ")
        + locale.toString(when.date(), QLocale::LongFormat);
}

QString CurrentUserName()
{
    QString name;
    if (const passwd *entry = getpwuid(getuid()))
        name = QString::fromLocal8Bit(entry->pw_name);
    if (name.isEmpty())
        name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name.left(260);
}

void BrowseForProgram(QWidget *parent, QLineEdit *edit)
{
    // Programs here have no extension to filter by; batch files written by this program are .sh.
    // The shared file prompt opens where the user last chose a file rather than at the working
    // directory, which is "/" for a program started from the desktop.
    TFileDialogSetup setup;
    setup.Filter = QStringLiteral("All Files (*);;Shell scripts (*.sh)");
    setup.Current = edit->text();
    const QString chosen = TUserPrompts::OpenFileName(parent, setup);
    if (!chosen.isEmpty())
        edit->setText(chosen);
}

void ShowPrivilegesBox(QCheckBox *box, bool shown)
{
    box->setVisible(shown);
    if (!shown)
        return;
    box->setEnabled(IsUserAdmin());
    if (!box->isEnabled())
        box->setChecked(false);
}
