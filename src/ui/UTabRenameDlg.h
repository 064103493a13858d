#pragma once
// "Rename Tab Name": shows the current caption and asks for a new one.
#include <QDialog>

class QLabel;
class QLineEdit;

class TTabRenameDlg : public QDialog {
public:
    explicit TTabRenameDlg(QWidget *parent = nullptr);

    // Presets the dialog with the caption; answers the new name, or empty when the user cancelled
    // or left only blanks (the caption then stays as it is).
    QString Ask(const QString &currentName);

    QLabel *lblCurrentName;
    QLineEdit *edtNewName;
};
