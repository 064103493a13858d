/*
 * Offers the import wizards and saved sessions as flat buttons, with a menu of recent files beside
 * each session button. Each choice goes through Choose, which closes the dialog and then runs the
 * caller's command. The constructor wires everything and fills the menus once; FillRecentMenus
 * rebuilds them from the stored lists.
 */
#include "ui/UStartTaskDlg.h"

#include "frame/URecentFileList.h"
#include "ui/UAppSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

const QString TStartTaskDlg::SessionListKey = QStringLiteral("Software\\Korvanta\\Rondelo\\SessionList");
const QString TStartTaskDlg::NTo1SessionListKey = QStringLiteral("Software\\Korvanta\\Rondelo\\NTo1SessionList");

TStartTaskDlg::TStartTaskDlg(TStartTaskCommands commands, QWidget *parent)
    : QDialog(parent), FCommands(std::move(commands)), FRecent1To1(new QMenu(this)), FRecentNTo1(new QMenu(this))
{
    setObjectName(QStringLiteral("StartTaskDlg"));
    setWindowTitle(QStringLiteral("Start a task - Rondelo"));
    auto *layout = new QGridLayout(this);
    // The command is taken by value and copied into the click handler, which outlives this
    // constructor. Replacing a member of FCommands later would therefore not change what an
    // existing button does.
    auto commandButton = [this](const QString &caption, const char *name, std::function<void()> command) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(QLatin1String(name));
        button->setFlat(true);
        connect(button, &QPushButton::clicked, this, [this, command] { Choose(command); });
        return button;
    };
    auto arrowButton = [this](const char *name, QMenu *menu, std::function<void()> command) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setText(QStringLiteral("..."));
        button->setMenu(menu);
        // In this mode a click on the button part runs the command, just like the label beside it,
        // and only the arrow part opens the recent files.
        button->setPopupMode(QToolButton::MenuButtonPopup);
        connect(button, &QToolButton::clicked, this, [this, command] { Choose(command); });
        return button;
    };
    layout->addWidget(new QLabel(QStringLiteral("Wizard Import"), this), 0, 0, 1, 2);
    layout->addWidget(commandButton(QStringLiteral("Wizard - 1 File To 1 Table"), "lbl1To1", FCommands.Wizard1To1), 1, 0);
    layout->addWidget(commandButton(QStringLiteral("Wizard - N Files To 1 Table "), "lblNTo1", FCommands.WizardNTo1), 2, 0);
    layout->addWidget(new QLabel(QStringLiteral("Open Saved Session"), this), 3, 0, 1, 2);
    layout->addWidget(commandButton(QStringLiteral("Session - 1 File To 1 Table"), "lblSession1To1", FCommands.Session1To1), 4, 0);
    layout->addWidget(arrowButton("btnSession1To1", FRecent1To1, FCommands.Session1To1), 4, 1);
    layout->addWidget(commandButton(QStringLiteral("Session - N Files To 1 Table"), "lblSessionNTo1", FCommands.SessionNTo1), 5, 0);
    layout->addWidget(arrowButton("btnSessionNTo1", FRecentNTo1, FCommands.SessionNTo1), 5, 1);
    chkNotShow = new QCheckBox(QStringLiteral("Do not show on start"), this);
    chkNotShow->setObjectName(QStringLiteral("chkNotShow"));
    chkNotShow->setChecked(!TAppSettings::ShowLaunch);
    // Listens to clicked, not toggled, so only a user's click stores the setting; a setChecked
    // from code leaves it alone. The box is the inverse of ShowLaunch: ticked means false.
    connect(chkNotShow, &QCheckBox::clicked, this, [](bool checked) {
        TAppSettings::ShowLaunch = !checked;
        TAppSettings::SaveShowLaunch();
    });
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(chkNotShow, 6, 0);
    layout->addWidget(close, 6, 1);
    FillRecentMenus();
}

void TStartTaskDlg::Choose(const std::function<void()> &command)
{
    // Closed first: the command may run a wizard, which should not sit behind this dialog.
    accept();
    // Calling an empty std::function throws, so a command the caller left unset just closes the
    // dialog.
    if (command) command();
}

void TStartTaskDlg::FillRecentMenus()
{
    FillRecentMenu(FRecent1To1, SessionListKey, FCommands.OpenSession1To1);
    FillRecentMenu(FRecentNTo1, NTo1SessionListKey, FCommands.OpenSessionNTo1);
}

// Clears the menu first, so a repeated call replaces the entries instead of doubling them. The
// list is read afresh from the given key each time.
void TStartTaskDlg::FillRecentMenu(QMenu *menu, const QString &key, const std::function<void(const QString &)> &open)
{
    menu->clear();
    TRecentFileList list;
    list.SetKey(key);
    for (const QString &fileName : list.Items()) {
        // "&" in a path must show as itself, not as an accelerator.
        QString caption = fileName;
        // For example, "R&D.ses" becomes "R&&D.ses" in the caption, while the item's data and the
        // handler keep the real path.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *item = menu->addAction(caption);
        item->setData(fileName);
        // Both lambdas copy open and fileName, since the loop variable and the parameter are gone
        // by the time the user picks an entry.
        connect(item, &QAction::triggered, this, [this, open, fileName] { Choose([open, fileName] { if (open) open(fileName); }); });
    }
}
