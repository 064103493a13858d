/*
 * Registers a factory for the logon form, which gets no parent when its owner is not a widget,
 * then installs the table dialogs and import wizards.
 */
#include "ui/UWindowClassInit.h"

#include "frame/base/URttiUtil.h"
#include "ui/UImportWizardInstall.h"
#include "ui/UMysqlLogonForm.h"
#include "ui/UNewTableCreator.h"

#include <QWidget>

void RegisterWindowClasses()
{
    TRttiUtil::RegisterComponentType<TMysqlLogonForm>(
        [](QObject *owner) -> QObject * { return new TMysqlLogonForm(qobject_cast<QWidget *>(owner)); });
    InstallTableDialogs();
    InstallImportWizards();
}
