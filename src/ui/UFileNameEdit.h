#pragma once
// A file-name edit: the name as text, and a browse button inside the edit that opens the file
// dialog with the edit's filter. With direct input off only the dialog (or code) sets the name.
//
// An edit whose name is expensive to act on (a workbook that is opened at once) reports a name
// only when the user is done with it: on Enter, on leaving the edit with a changed name, once per
// paste or drop, and after a name was chosen in the dialog. A path typed character by character
// is never acted on halfway.
#include <QLineEdit>

class TFileNameEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TFileNameEdit(QWidget *parent = nullptr);

    QString FileName() const { return text(); }
    // A name set by code counts as reported: leaving the edit does not report it again.
    void SetFileName(const QString &fileName);
    void SetFilter(const QString &filter) { FFilter = filter; }
    const QString &Filter() const { return FFilter; }
    // The extension (without dot) a saved name gets when the user types none.
    void SetDefaultExt(const QString &extension) { FDefaultExt = extension; }
    const QString &DefaultExt() const { return FDefaultExt; }
    void SetDirectInput(bool on) { setReadOnly(!on); }
    // A folder edit picks folders instead of files.
    void SetPickFolder(bool on) { FPickFolder = on; }
    // Saving picks a name that may not exist yet.
    void SetForSaving(bool on) { FForSaving = on; }
    // The name's change event waits for FileNameCommitted instead of following every keystroke.
    void SetChangeOnCommit(bool on) { FChangeOnCommit = on; }
    bool ChangeOnCommit() const { return FChangeOnCommit; }

    // Opens the file or folder dialog, as the button inside the edit does.
    void Browse();

signals:
    // The user is done with the name (see above).
    void FileNameCommitted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void Commit();
    // Reports the name when an action of the user changed it.
    void CommitIfChanged(const QString &before);

    QString FFilter;
    QString FDefaultExt;
    QString FCommitted;
    bool FPickFolder = false;
    bool FForSaving = false;
    bool FChangeOnCommit = false;
};
