/*
 * Fills the entry points of the import commands with functions that build and run the wizards.
 * Each function makes its wizard as a local object, so the wizard lives only for that one call.
 * The run functions start a wizard with Execute, while the open-session functions load a saved
 * file into it.
 */
#include "ui/UImportWizardInstall.h"

#include "frame/UConvertTypeOptions.h"
#include "ui/UConvertSessionUIFactory.h"
#include "ui/UConvertWizard.h"
#include "ui/UDataConvertView.h"
#include "ui/UWizardEntryPoints.h"
#include "ui/UWizardPages.h"

namespace {

void ShowWizardError(const std::exception &error)
{
    TDataConvertView::ShowMessage(QString::fromUtf8(error.what()));
}

}  // namespace

void InstallImportWizards()
{
    RegisterWizardClasses();
    TWizardEntryPoints &entries = TWizardEntryPoints::Installed();
    // Each function catches standard exceptions itself and shows their text, because Qt does not
    // support exceptions passing out of an event handler.
    entries.Run1To1 = [](QWidget *mainForm) {
        try {
            TSelectSourceFileTypeDlg select(mainForm);
            select.exec();
            if (!select.OK)
                return;
            auto options = TConvertTypeOptions::CreateFromConvertType(QStringLiteral("ExcelToTable"));
            // The chosen type must be set before options is moved into the wizard, since options
            // is not to be used after that.
            options->SourceStoreType = select.SourceFrom();
            T1To1Wizard wizard(std::move(options));
            wizard.Execute();
        } catch (const std::exception &error) {
            ShowWizardError(error);
        }
    };
    entries.OpenSession1To1 = [](QWidget *, const QString &fileName) {
        try {
            auto options = TConvertTypeOptions::CreateFromConvertType(QStringLiteral("ExcelToTable"));
            // The file name serves twice: here for the source store type, which the options must
            // have before the wizard is built, and then for LoadSession.
            options->LoadSourceStoreType(fileName);
            T1To1Wizard wizard(std::move(options));
            wizard.LoadSession(fileName);
        } catch (const std::exception &error) {
            ShowWizardError(error);
        }
    };
    entries.RunNTo1 = [](QWidget *) {
        try {
            TNTo1Wizard wizard(TConvertTypeOptions::CreateFromConvertType(QStringLiteral("ExcelSetToTable")));
            wizard.Execute();
        } catch (const std::exception &error) {
            ShowWizardError(error);
        }
    };
    entries.OpenSessionNTo1 = [](QWidget *, const QString &fileName) {
        try {
            TNTo1Wizard wizard(TConvertTypeOptions::CreateFromConvertType(QStringLiteral("ExcelSetToTable")));
            wizard.LoadSession(fileName);
        } catch (const std::exception &error) {
            ShowWizardError(error);
        }
    };
}
