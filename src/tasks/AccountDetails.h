#pragma once
// The dialog "Task Account Details": the account a task is recorded to run under.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmTaskAccount : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTaskAccount(QWidget *parent = nullptr);

    QLabel *labUserName;
    QLineEdit *edUserName;
    QLabel *labPassword;
    QLineEdit *edPassword;
    QCheckBox *ckbShowPassword;
    QCheckBox *ckbUseSystem;
    QPushButton *btOK;
    QPushButton *btCancel;

    void ckbShowPasswordClick();
    void ckbUseSystemClick();
};

// Asks for the account; OK answers true with the name and password (both empty for the system
// account); Cancel answers false and leaves both unchanged.
bool ExecuteTaskAccountDialog(QString &userName, QString &password, QWidget *parent = nullptr);
