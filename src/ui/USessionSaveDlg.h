#pragma once
// "Save Session": asks for the session file, and may lead on to the batch file.
#include "ui/UFileNameEdit.h"

#include <QDialog>

class QLabel;
class QPushButton;

class TSessionSaveDlg : public QDialog {
public:
    explicit TSessionSaveDlg(QWidget *parent = nullptr);

    // The session kind's extension ("xlf"): a name without it gets it appended, and the user is
    // told when the name had another one. The browse button offers files of that kind.
    void SetDefaultExt(const QString &ext);
    // Shows the dialog modally; answers Saved.
    bool Execute();
    // Checks and completes the typed name (folder, extension); false with a message and the edit
    // focused when it cannot be used.
    bool ValidateFileName();
    // "OK" and "Save && Make Batch File".
    void SaveClicked(bool makeBatch);

    bool Saved = false;
    bool MakeBatch = false;
    TFileNameEdit *edtSessionFile;
    QLabel *lblSessionDesc;
    QPushButton *btnSave;
    QPushButton *btnBatch;

    // The file dialog's filter for session files with the extension; both kinds when it is neither.
    static QString SessionFilter(const QString &ext = QString());

private:
    QString FDefaultExt;
};
