/*
 * Starts the windowed run and makes the options dialog, both working from the application's
 * destination factory. RunMainWindow registers classes and loads settings before it builds the
 * main form, which lives on the stack until the event loop ends.
 */
#include "ui/UWindowedRunUI.h"

#include "frame/UDBConvertApp.h"
#include "mysql/UDBImportSettings.h"
#include "mysql/UDBObjectFactory.h"
#include "ui/UAppSettings.h"
#include "ui/UBatchFileCreateDlg.h"
#include "ui/ULoadOptionDlg.h"
#include "ui/UMainForm.h"
#include "ui/UWindowClassInit.h"

#include <QApplication>

int RunMainWindow()
{
    QApplication::setApplicationName(QStringLiteral("Rondelo"));
    RegisterWindowClasses();
    InstallSessionDialogs();
    TAppSettings::LoadShowLaunch();
    TDBConvertApp *app = TDBConvertApp::GetApp();
    TMainForm mainForm(app ? app->GetDestDBObjectFactory() : nullptr);
    mainForm.show();
    return QApplication::exec();
}

QObject *NewOptionsDialog()
{
    TDBConvertApp *app = TDBConvertApp::GetApp();
    TDBObjectFactory *factory = app ? app->GetDestDBObjectFactory() : nullptr;
    // Without an application or a factory, the dialog is made for "Mysql".
    return new TLoadOptionDlg(factory ? factory->GetDBType() : QStringLiteral("Mysql"));
}
