#pragma once
// "Start a task - Rondelo": the first choice after logon — a new import wizard, a saved session,
// or one of the recent session files.
#include <QDialog>
#include <functional>

class QCheckBox;
class QMenu;
class QToolButton;

struct TStartTaskCommands {
    std::function<void()> Wizard1To1;
    std::function<void()> WizardNTo1;
    std::function<void()> Session1To1;  // the open dialog for a 1-to-1 session file
    std::function<void()> SessionNTo1;
    std::function<void(const QString &fileName)> OpenSession1To1;
    std::function<void(const QString &fileName)> OpenSessionNTo1;
};

class TStartTaskDlg : public QDialog {
public:
    static const QString SessionListKey;      // the recent 1-to-1 session files
    static const QString NTo1SessionListKey;  // the recent N-to-1 session files

    TStartTaskDlg(TStartTaskCommands commands, QWidget *parent = nullptr);

    // Runs a command and closes the dialog.
    void Choose(const std::function<void()> &command);
    // The recent files offered beside the session labels (filled when the arrow is pressed).
    QMenu *Recent1To1Menu() const { return FRecent1To1; }
    QMenu *RecentNTo1Menu() const { return FRecentNTo1; }
    void FillRecentMenus();
    QCheckBox *chkNotShow;

private:
    void FillRecentMenu(QMenu *menu, const QString &key, const std::function<void(const QString &)> &open);

    TStartTaskCommands FCommands;
    QMenu *FRecent1To1;
    QMenu *FRecentNTo1;
};
