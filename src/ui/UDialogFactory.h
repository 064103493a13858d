#pragma once
// The small dialogs of the main window: about, the start dialog (at most once per run), and the
// update check.
#include "frame/base/UObject.h"
#include "ui/UStartTaskDlg.h"

class QWidget;

class TDialogFactory : public TObject {
public:
    explicit TDialogFactory(QWidget *mainForm) : FMainForm(mainForm) {}

    void ShowAbout();
    void ShowStartTask(const TStartTaskCommands &commands);
    // Shows the start dialog when the user has not turned it off and it has not shown yet.
    void ShowStartTaskOnce(const TStartTaskCommands &commands);
    bool StartTaskShown() const { return FStartTaskShown; }
    void CheckUpdate();

    // The copyright line of the about box, ending with the current year.
    static QString CopyrightText();

private:
    QWidget *FMainForm;
    bool FStartTaskShown = false;
};
