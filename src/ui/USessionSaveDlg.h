#pragma once
// "Save Session": asks for the session file, and may lead on to the batch file.
#include <QDialog>

class QLabel;
class QPushButton;
class QLineEdit;

class TSessionSaveDlg : public QDialog {
public:
    explicit TSessionSaveDlg(QWidget *parent = nullptr);

    void SetDefaultExt(const QString &ext) { FDefaultExt = ext; }
    // Shows the dialog modally; answers Saved.
    bool Execute();
    // Checks and completes the typed name (folder, extension); false with a message and the edit
    // focused when it cannot be used.
    bool ValidateFileName();
    // "OK" and "Save && Make Batch File".
    void SaveClicked(bool makeBatch);

    bool Saved = false;
    bool MakeBatch = false;
    QLineEdit *edtSessionFile;
    QLabel *lblSessionDesc;
    QPushButton *btnSave;
    QPushButton *btnBatch;

private:
    QString FDefaultExt;
};
