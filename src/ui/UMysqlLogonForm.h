#pragma once
// The MySQL logon dialog: the recent logons, the server fields, the SSH tunnel fields and the
// connect button. The logon driver makes it by name ("UMysqlLogonForm.TMysqlLogonForm") and
// shows it at every dialog logon; a successful connect closes it.
#include "mysql/UDBLogonForm.h"

#include <QComboBox>
#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

// A combo box that tells before its list drops down (the database list is filled then).
class TDropDownComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override;
};

class TMysqlLogonForm : public QDialog, public TDBLogonForm {
public:
    explicit TMysqlLogonForm(QWidget *parent = nullptr);

    void SetFormUseMode(TFormUseMode mode) override;
    void SetTunnel(TSSHConnection *tunnel) override;
    void ShowModal() override;
    void InitForm() override;
    bool ValidateForm() override;
    void LoadFromOption(TDBLogonOption &option) override;
    void SaveToOption(TDBLogonOption &option) override;
    void DoConnect() override;

    // The connect button's work. A failure shows "Cannot Connect." and a message box saying what
    // happened and what to check; the form stays open.
    void Connect();
    // Fills the database list from the server, as the drop-down does.
    void FillDatabaseList();

private:
    void BuildControls();
    void LoadChosenLogon(const QString &logonName);
    void UpdateSSHControls();
    void FitDatabaseList();
    void ShowStatus(const QString &text, const QColor &color);
    void OpenHelp();
    bool RequireSSHField(QLineEdit *field, const QString &message);

    QComboBox *cbbRecentDatabases;
    QTabWidget *pgc1;
    QLineEdit *edServer;
    QSpinBox *edPort;
    QLineEdit *edUsername;
    QLineEdit *edPassword;
    QCheckBox *chkSavePassword;
    TDropDownComboBox *cbbDatabase;
    QCheckBox *chkUseUnicode;
    QCheckBox *chkUseSSH;
    QLineEdit *edSSHHost;
    QSpinBox *seSSHPort;
    QLineEdit *edSSHUserName;
    QLineEdit *edSSHPassword;
    QCheckBox *chkSSHSavePassword;
    QPushButton *btnConnect = nullptr;
    QPushButton *btnHelp = nullptr;
    QLabel *lblConnect = nullptr;
    bool FInitialising = false;
    bool FDatabaseListFilled = false;
    QString FDatabaseListText;
};
