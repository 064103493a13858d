/*
 * Builds the MySQL logon dialog in code and moves logon settings between its fields, a logon
 * option object and a connection. InitForm picks a recent logon and loads it through
 * LoadChosenLogon and LoadFromOption; SaveToOption carries the fields back. Connect checks the SSH
 * fields and tries the logon, while opening the database box runs FillDatabaseList, which connects
 * briefly just to read the schema names. SetFormUseMode must run before any status is shown,
 * because it binds the status label and the buttons. FInitialising keeps program-made changes to
 * the recent list from loading a logon.
 */
#include "ui/UMysqlLogonForm.h"

#include "mysql/UMysqlDBDictionary.h"
#include "mysql/UMysqlDBLogonOption.h"
#include "mysql/USSHConnection.h"
#include "mysql/db/UDatabaseError.h"
#include "mysql/db/UUniConnection.h"
#include "ui/UHelpWindow.h"
#include "ui/UUserPrompts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Gives a new control its object name and hands the same pointer back, so creation and naming fit
// in one expression. The names matter: SetFormUseMode looks up the label and buttons by them.
template <class T>
T *Named(T *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

// The hourglass for the life of the object.
class TWaitCursor {
public:
    // Qt keeps override cursors on a stack, so each push here needs the one pop in the destructor.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

void TDropDownComboBox::showPopup()
{
    // The hook runs before the base class opens the list, so items it adds are already there when
    // the popup is sized and shown. An empty hook is skipped, since calling an empty std::function
    // throws.
    if (OnDropDown) OnDropDown();
    QComboBox::showPopup();
}

TMysqlLogonForm::TMysqlLogonForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MysqlLogonForm"));
    BuildControls();
}

// Creates the controls and wires their signals. Widgets made without a parent get one when they
// are added to a layout or tab, and Qt then deletes them with the dialog. The status label and
// both buttons stay in local variables here; their members are null until SetFormUseMode finds
// them by name.
void TMysqlLogonForm::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *recentRow = new QFormLayout;
    cbbRecentDatabases = Named(new QComboBox(this), "cbbRecentDatabases");
    recentRow->addRow(QStringLiteral("Recent Databases"), cbbRecentDatabases);
    layout->addLayout(recentRow);

    pgc1 = Named(new QTabWidget(this), "pgc1");
    auto *tsMysql = Named(new QWidget, "tsMysql");
    auto *mysqlForm = new QFormLayout(tsMysql);
    edServer = Named(new QLineEdit(QStringLiteral("localhost")), "edServer");
    edPort = Named(new QSpinBox, "edPort");
    edPort->setRange(0, 65535);
    edPort->setValue(3306);
    edUsername = Named(new QLineEdit, "edUsername");
    edPassword = Named(new QLineEdit, "edPassword");
    edPassword->setEchoMode(QLineEdit::Password);
    chkSavePassword = Named(new QCheckBox(QStringLiteral("Save Password")), "chkSavePassword");
    cbbDatabase = Named(new TDropDownComboBox, "cbbDatabase");
    // Editable, so a database can be typed without fetching the list first; setEditText, used
    // throughout this form, also needs the line edit this creates.
    cbbDatabase->setEditable(true);
    chkUseUnicode = Named(new QCheckBox(QStringLiteral("Use Unicode")), "chkUseUnicode");
    chkUseUnicode->setChecked(true);
    mysqlForm->addRow(QStringLiteral("MySQL Host Address"), edServer);
    mysqlForm->addRow(QStringLiteral("Port"), edPort);
    mysqlForm->addRow(QStringLiteral("Username"), edUsername);
    mysqlForm->addRow(QStringLiteral("Password"), edPassword);
    mysqlForm->addRow(QString(), chkSavePassword);
    mysqlForm->addRow(QStringLiteral("Database"), cbbDatabase);
    mysqlForm->addRow(QString(), chkUseUnicode);
    pgc1->addTab(tsMysql, QStringLiteral("MySQL"));

    auto *tsSSH = Named(new QWidget, "tsSSH");
    auto *sshForm = new QFormLayout(tsSSH);
    chkUseSSH = Named(new QCheckBox(QStringLiteral("Use SSH Tunneling")), "chkUseSSH");
    edSSHHost = Named(new QLineEdit, "edSSHHost");
    seSSHPort = Named(new QSpinBox, "seSSHPort");
    seSSHPort->setRange(0, 65535);
    seSSHPort->setValue(22);
    edSSHUserName = Named(new QLineEdit, "edSSHUserName");
    edSSHPassword = Named(new QLineEdit, "edSSHPassword");
    edSSHPassword->setEchoMode(QLineEdit::Password);
    chkSSHSavePassword = Named(new QCheckBox(QStringLiteral("Save Password")), "chkSSHSavePassword");
    sshForm->addRow(QString(), chkUseSSH);
    sshForm->addRow(QStringLiteral("SSH Host Address"), edSSHHost);
    sshForm->addRow(QStringLiteral("SSH Port"), seSSHPort);
    sshForm->addRow(QStringLiteral("User name"), edSSHUserName);
    sshForm->addRow(QStringLiteral("Password"), edSSHPassword);
    sshForm->addRow(QString(), chkSSHSavePassword);
    // The SSH page is the second tab, index 1, and RequireSSHField switches to it by that number.
    // Keep the two in step if tabs are added or moved.
    pgc1->addTab(tsSSH, QStringLiteral("SSH"));
    layout->addWidget(pgc1);

    auto *buttons = new QHBoxLayout;
    auto *status = Named(new QLabel, "lblConnect");
    auto *connect = Named(new QPushButton(QStringLiteral("Connect")), "btnConnect");
    connect->setDefault(true);
    connect->setAutoDefault(true);
    auto *help = Named(new QPushButton(QStringLiteral("Help")), "btnHelp");
    buttons->addWidget(status, 1);
    buttons->addWidget(connect);
    buttons->addWidget(help);
    layout->addLayout(buttons);

    // The class name is spelled out because the local button variable connect hides the inherited
    // function.
    QObject::connect(chkUseSSH, &QCheckBox::toggled, this, [this] { UpdateSSHControls(); });
    QObject::connect(cbbRecentDatabases, &QComboBox::currentTextChanged, this, [this](const QString &name) {
        if (!FInitialising) LoadChosenLogon(name);
    });
    // The list is fetched on the first opening and again only when the text differs from what it
    // was after the last fetch. With "shop" remembered, opening the box again at "shop" reuses the
    // items, while "sho" asks the server anew.
    cbbDatabase->OnDropDown = [this] {
        if (!FDatabaseListFilled || cbbDatabase->currentText() != FDatabaseListText) FillDatabaseList();
    };
    // The toggled signal comes only with a change, so the unticked starting state has to be
    // applied by hand.
    UpdateSSHControls();
}

// Adapts the form to its use: the label and buttons are hidden for fumSwitchLogon, and the button
// tests rather than logs on for fumConfig. It may be called repeatedly; the null check on
// btnConnect makes the lookup and the click connections happen once, as a second connection would
// run Connect twice per click.
void TMysqlLogonForm::SetFormUseMode(TFormUseMode mode)
{
    TDBLogonForm::SetFormUseMode(mode);
    if (!btnConnect) {
        // Bound by name like every form of this kind, so a missing control fails loudly here.
        lblConnect = qobject_cast<QLabel *>(FindComponentOrRaise(*this, QStringLiteral("lblConnect")));
        btnConnect = qobject_cast<QPushButton *>(FindComponentOrRaise(*this, QStringLiteral("btnConnect")));
        btnHelp = qobject_cast<QPushButton *>(FindComponentOrRaise(*this, QStringLiteral("btnHelp")));
        QObject::connect(btnConnect, &QPushButton::clicked, this, [this] { Connect(); });
        QObject::connect(btnHelp, &QPushButton::clicked, this, [this] { OpenHelp(); });
    }
    const bool hidden = mode == fumSwitchLogon;
    btnConnect->setVisible(!hidden);
    btnHelp->setVisible(!hidden);
    lblConnect->setVisible(!hidden);
    if (mode == fumConfig) btnConnect->setMinimumWidth(btnConnect->sizeHint().width() + 16);
    if (mode == fumSingleLogon) setWindowTitle(QStringLiteral("Logon - Rondelo"));
    ShowStatus(mode == fumConfig ? QString() : QStringLiteral("Not Connected."), palette().color(QPalette::WindowText));
    btnConnect->setText(mode == fumConfig ? QStringLiteral("Test Connection") : QStringLiteral("Connect"));
}

void TMysqlLogonForm::SetTunnel(TSSHConnection *tunnel)
{
    // The base class gets the pointer even when it is null; only the confirmer needs a real
    // tunnel. The lambda captures this form, so it may be called only while the form lives.
    TDBLogonForm::SetTunnel(tunnel);
    // Only the windowed run asks about an unknown server key; the answer is the user's.
    if (tunnel)
        tunnel->SetHostKeyConfirmer([this](const QString &question) { return TUserPrompts::Confirm(this, question); });
}

void TMysqlLogonForm::ShowModal() { TUserPrompts::ExecDialog(*this); }

// Fills the recent list and the fields. With no recent logons, or no option object, the fields get
// plain defaults: root at localhost, port 3306.
void TMysqlLogonForm::InitForm()
{
    // Clearing and refilling the box emits currentTextChanged, which would otherwise load
    // whichever logon happened to come first.
    FInitialising = true;
    cbbRecentDatabases->clear();
    QStringList recent;
    if (FLogonOption) FLogonOption->GetServerList(recent);
    cbbRecentDatabases->addItems(recent);
    FDatabaseListFilled = false;
    FInitialising = false;
    if (!recent.isEmpty()) {
        // FLogonOption cannot be null here, as the list is filled only through it. The selection
        // is made silently and the logon then loaded explicitly: if the chosen name is already at
        // index 0, setCurrentIndex emits nothing and the fields would stay unfilled.
        const QString chosen = ChooseRecentLogon(recent, FLogonOption->GetLastServer());
        FInitialising = true;
        cbbRecentDatabases->setCurrentIndex(recent.indexOf(chosen));
        FInitialising = false;
        LoadChosenLogon(chosen);
        return;
    }
    edUsername->setText(QStringLiteral("root"));
    edPassword->clear();
    edServer->setText(QStringLiteral("localhost"));
    cbbDatabase->setEditText(QString());
    edPort->setValue(3306);
    chkUseUnicode->setChecked(true);
}

void TMysqlLogonForm::LoadChosenLogon(const QString &logonName)
{
    // An empty name arrives when the recent box has no current item, and there is nothing to load
    // for it.
    if (!FLogonOption || logonName.isEmpty()) return;
    FLogonOption->LoadRegistry(logonName);
    LoadFromOption(*FLogonOption);
}

bool TMysqlLogonForm::RequireSSHField(QLineEdit *field, const QString &message)
{
    // Blanks alone count as missing. The message comes first, then the SSH tab is raised so that
    // the field is visible when it takes the focus.
    if (!field->text().trimmed().isEmpty()) return true;
    TUserPrompts::ShowMessage(this, message);
    pgc1->setCurrentIndex(1);
    field->setFocus();
    return false;
}

bool TMysqlLogonForm::ValidateForm()
{
    if (!chkUseSSH->isChecked()) return true;
    // The && chain stops at the first missing field, so the user gets one message at a time, in
    // the order of the page.
    return RequireSSHField(edSSHHost, QStringLiteral("Please input SSH Host Address."))
           && RequireSSHField(edSSHUserName, QStringLiteral("Please input SSH Username."))
           && RequireSSHField(edSSHPassword, QStringLiteral("Please input SSH Password."));
}

// Copies the option into the fields. An option that is not a MySQL one leaves server, database and
// port as they were. The spin boxes clamp to their range, so a port of 70000 would show as 65535.
void TMysqlLogonForm::LoadFromOption(TDBLogonOption &option)
{
    edUsername->setText(option.Username);
    edPassword->setText(option.Password);
    chkSavePassword->setChecked(option.SavePassword);
    if (auto *mysql = dynamic_cast<TMysqlDBLogonOption *>(&option)) {
        edServer->setText(mysql->Server);
        cbbDatabase->setEditText(mysql->Database);
        edPort->setValue(mysql->PortNumber());
    }
    chkUseUnicode->setChecked(TDBLogonOption::BoolTextToBool(option.UseUnicode));
    chkUseSSH->setChecked(option.UseSSH);
    edSSHHost->setText(option.SSHOption().SSHHost);
    seSSHPort->setValue(option.SSHOption().SSHPort);
    edSSHUserName->setText(option.SSHOption().SSHUserName);
    edSSHPassword->setText(option.SSHOption().SSHPassword);
    chkSSHSavePassword->setChecked(option.SSHOption().SSHSavePassword);
    // Needed even though the check box has a handler: setChecked emits nothing when the state does
    // not change.
    UpdateSSHControls();
}

// The reverse of LoadFromOption. Port and Unicode are kept as text, so 3306 becomes "3306" and a
// tick becomes "True". Passwords are copied whatever the save boxes say; the flags go along beside
// them.
void TMysqlLogonForm::SaveToOption(TDBLogonOption &option)
{
    option.Username = edUsername->text();
    option.Password = edPassword->text();
    option.SavePassword = chkSavePassword->isChecked();
    if (auto *mysql = dynamic_cast<TMysqlDBLogonOption *>(&option)) {
        mysql->Server = edServer->text();
        mysql->Database = cbbDatabase->currentText();
        mysql->Port = QString::number(edPort->value());
    }
    option.UseUnicode = chkUseUnicode->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    option.UseSSH = chkUseSSH->isChecked();
    option.SSHOption().SSHHost = edSSHHost->text();
    option.SSHOption().SSHPort = seSSHPort->value();
    option.SSHOption().SSHUserName = edSSHUserName->text();
    option.SSHOption().SSHPassword = edSSHPassword->text();
    option.SSHOption().SSHSavePassword = chkSSHSavePassword->isChecked();
}

void TMysqlLogonForm::DoConnect()
{
    TDBLogonForm::DoConnect();
    // A connection that failed or already names a database is left alone. Otherwise a default is
    // chosen from the server's schemas and shown in the box, overwriting what was typed there.
    if (!FConnection->Connected() || !FConnection->Database().isEmpty()) return;
    TMysqlDBDictionary dictionary;
    dictionary.SetConnection(FConnection);
    FConnection->SetDatabase(ChooseDefaultSchema(dictionary.GetSchemaNames()));
    cbbDatabase->setEditText(FConnection->Database());
}

void TMysqlLogonForm::Connect()
{
    if (!ValidateForm()) return;
    ShowStatus(QStringLiteral("Connecting ..."), palette().color(QPalette::WindowText));
    // Paints the new status now, since the connection attempt runs inside this click handler and
    // the event loop cannot paint until it returns.
    repaint();
    QString failure;
    {
        // The inner block ends before the error box opens, so the user does not face it with an
        // hourglass.
        TWaitCursor wait;
        BeforeConnect();
        try {
            ConnectAndRemember();
        } catch (const std::exception &e) {
            ShowStatus(QStringLiteral("Cannot Connect."), Qt::red);
            failure = ConnectFailureText(e, edServer->text(), edPort->value(), chkUseSSH->isChecked()) + GetErrorHint();
        }
    }
    // A wrong password or a server that is down is the user's to mend: a plain message says what
    // to check, and the form stays open for it.
    if (!failure.isEmpty()) {
        TUserPrompts::ShowError(this, QStringLiteral("Cannot Connect"), failure);
        return;
    }
    // An attempt can also end unconnected without an exception; then only the red status tells of
    // it.
    if (!FConnection->Connected()) {
        ShowStatus(QStringLiteral("Cannot Connect."), Qt::red);
        return;
    }
    ShowStatus(FFormUseMode == fumConfig ? QStringLiteral("Successful!") : QStringLiteral("Connected."),
               QColor(Qt::darkGreen));
    // Only the single logon closes on success; in the other modes the form stays open with its
    // green status.
    if (FFormUseMode == fumSingleLogon) accept();
}

void TMysqlLogonForm::FillDatabaseList()
{
    if (!ValidateForm()) return;
    // The connect below shows the server's default schema; the user's own choice wins when listed.
    const QString typed = cbbDatabase->currentText();
    SaveToOption(*FLogonOption);
    FLogonOption->ApplyToConnectionWithSSH(*FConnection, *FTunnel);
    // Cleared after the options are applied, so that a half-typed or unknown name is not used for
    // the connection and DoConnect goes on to choose a default.
    FConnection->SetDatabase(QString());
    QStringList schemas;
    try {
        DoConnect();
        TMysqlDBDictionary dictionary;
        dictionary.SetConnection(FConnection);
        schemas = dictionary.GetSchemaNames();
    } catch (const EDatabaseError &e) {
        // DoConnect may have succeeded before reading the schemas failed, so the connection is
        // closed here too. FDatabaseListFilled is left unset after a first failure, and the next
        // opening tries again.
        FConnection->Disconnect();
        TUserPrompts::ShowError(this, QStringLiteral("Error"), QString::fromUtf8(e.what()));
        return;
    }
    FConnection->Disconnect();
    const QString text = schemas.contains(typed) ? typed : cbbDatabase->currentText();
    cbbDatabase->clear();
    cbbDatabase->addItems(schemas);
    FitDatabaseList();
    // If "shop" was typed and the server lists "hr" and "shop", index 1 is selected. A text not in
    // the list gives -1, which qMax turns into the first entry.
    if (!schemas.isEmpty()) cbbDatabase->setCurrentIndex(qMax(0, schemas.indexOf(text)));
    FDatabaseListText = cbbDatabase->currentText();
    FDatabaseListFilled = true;
}

// The drop-down list is as wide as its longest name, wider than the box when it must be, so no
// name shows cut.
void TMysqlLogonForm::FitDatabaseList()
{
    QAbstractItemView *list = cbbDatabase->view();
    list->setTextElideMode(Qt::ElideNone);
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    // The view's width must also hold the scroll bar and a frame on both sides: a 180 pixel name,
    // a 16 pixel bar and a 1 pixel frame need 198. This measures the items present, so it runs
    // after they are added.
    list->setMinimumWidth(list->sizeHintForColumn(0) + scrollBar + 2 * list->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
}

void TMysqlLogonForm::UpdateSSHControls()
{
    const bool on = chkUseSSH->isChecked();
    for (QWidget *control : {static_cast<QWidget *>(edSSHHost), static_cast<QWidget *>(seSSHPort),
                             static_cast<QWidget *>(edSSHUserName), static_cast<QWidget *>(edSSHPassword)})
        control->setEnabled(on);
}

void TMysqlLogonForm::ShowStatus(const QString &text, const QColor &color)
{
    // The colour is set on every call, so red or green from an earlier result does not linger.
    lblConnect->setText(text);
    QPalette palette = lblConnect->palette();
    palette.setColor(QPalette::WindowText, color);
    lblConnect->setPalette(palette);
}

void TMysqlLogonForm::OpenHelp()
{
    // Topic files are named by provider in lower case, with mysql when there is no connection.
    // "SQL Server" becomes "sql server", then "mssql", giving "/logon/mssql_logon.html".
    QString provider = FConnection ? FConnection->ProviderName().toLower() : QStringLiteral("mysql");
    if (provider == QStringLiteral("sql server")) provider = QStringLiteral("mssql");
    THelpWindow::ShowTopic(QStringLiteral("/logon/") + provider + QStringLiteral("_logon.html"), this);
}
