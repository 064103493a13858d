/*
 * Opens the main window's small dialogs one at a time, each built on the stack for a single
 * showing and, where it takes a parent, placed over FMainForm.
 */
#include "ui/UDialogFactory.h"

#include "ui/UAboutBoxDialog.h"
#include "ui/UAppSettings.h"
#include "ui/UNotifyUpdateDlg.h"
#include "ui/UUserPrompts.h"

#include <QDate>

QString TDialogFactory::CopyrightText()
{
    return QStringLiteral("Copyright (C) 2009-") + QString::number(QDate::currentDate().year())
           + QStringLiteral(" Korvanta Software");
}

void TDialogFactory::ShowAbout()
{
    TAboutBoxDialog about;
    about.ProductName = QStringLiteral("Rondelo");
    about.Copyright = CopyrightText();
    about.Execute(FMainForm);
}

void TDialogFactory::ShowStartTask(const TStartTaskCommands &commands)
{
    TStartTaskDlg dialog(commands, FMainForm);
    TUserPrompts::ExecDialog(dialog);
}

void TDialogFactory::ShowStartTaskOnce(const TStartTaskCommands &commands)
{
    // The flag is set after ShowStartTask returns, so an exception there leaves a later call free
    // to try again.
    if (!TAppSettings::ShowLaunch || FStartTaskShown) return;
    ShowStartTask(commands);
    FStartTaskShown = true;
}

void TDialogFactory::CheckUpdate() { TNotifyUpdateDlg::CheckUpdate(); }
