#pragma once
// How the main window opens the import wizards. The wizard unit installs these when it is
// linked in; until then the import commands have nothing to open.
#include <QString>
#include <functional>

class QWidget;

struct TWizardEntryPoints {
    // "Import From 1 File To 1 Table": the "Select Convert Type" dialog, then the wizard.
    std::function<void(QWidget *mainForm)> Run1To1;
    // "Import From N Files To 1 Table".
    std::function<void(QWidget *mainForm)> RunNTo1;
    // A saved session file in a new wizard of its kind.
    std::function<void(QWidget *mainForm, const QString &fileName)> OpenSession1To1;
    std::function<void(QWidget *mainForm, const QString &fileName)> OpenSessionNTo1;

    static TWizardEntryPoints &Installed();
};
