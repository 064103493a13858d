#pragma once
// A file-name edit: the name as text, and a browse button inside the edit that opens the file
// dialog with the edit's filter. With direct input off only the dialog (or code) sets the name.
#include <QLineEdit>

class TFileNameEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TFileNameEdit(QWidget *parent = nullptr);

    QString FileName() const { return text(); }
    void SetFileName(const QString &fileName) { setText(fileName); }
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

private:
    void Browse();

    QString FFilter;
    QString FDefaultExt;
    bool FPickFolder = false;
    bool FForSaving = false;
};
