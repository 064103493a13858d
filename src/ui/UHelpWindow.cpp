/*
 * Shows help pages in a single reusable window. ShowTopic turns a topic into a file path below
 * HelpFolder, checks that the page exists, settles which window is to own the help, and then makes
 * or reuses the window and opens the page in it. FCurrent is a QPointer, so it becomes null by
 * itself once a closed window has been deleted. Link clicks go through the anchorClicked handler,
 * which chooses between this browser and the desktop.
 */
#include "ui/UHelpWindow.h"

#include "frame/base/UProgramFiles.h"
#include "ui/UUserPrompts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

QPointer<THelpWindow> THelpWindow::FCurrent;

namespace {

QString &HelpFolderOverride()
{
    static QString folder;
    return folder;
}

} // namespace

QString THelpWindow::HelpFolder()
{
    if (!HelpFolderOverride().isEmpty()) return HelpFolderOverride();
    return QString::fromStdString(ProgramHelpFolder());
}

void THelpWindow::SetHelpFolder(const QString &folder) { HelpFolderOverride() = folder; }

THelpWindow *THelpWindow::Current() { return FCurrent.data(); }

THelpWindow::THelpWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    // Closing deletes the window, so it must be created with new, as ShowTopic does.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Rondelo Help"));
    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    auto *back = new QPushButton(QStringLiteral("Back"), this);
    back->setObjectName(QStringLiteral("btnBack"));
    auto *contents = new QPushButton(QStringLiteral("Contents"), this);
    contents->setObjectName(QStringLiteral("btnContents"));
    buttons->addWidget(back);
    buttons->addWidget(contents);
    buttons->addStretch();
    layout->addLayout(buttons);
    FBrowser = new QTextBrowser(this);
    FBrowser->setObjectName(QStringLiteral("brwHelp"));
    // Pages link to each other; a link that leaves the help goes to the desktop's browser.
    FBrowser->setOpenLinks(false);
    // With setOpenLinks off, a clicked link opens only through this handler; a relative one is
    // resolved against the page now shown.
    connect(FBrowser, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        if (url.isLocalFile()) Open(url.toLocalFile());
        else if (url.isRelative()) FBrowser->setSource(FBrowser->source().resolved(url));
        else QDesktopServices::openUrl(url);
    });
    connect(back, &QPushButton::clicked, FBrowser, &QTextBrowser::backward);
    connect(FBrowser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    back->setEnabled(false);
    connect(contents, &QPushButton::clicked, this,
            [this] { Open(QDir(HelpFolder()).filePath(QStringLiteral("index.html"))); });
    layout->addWidget(FBrowser);
    resize(720, 600);
}

void THelpWindow::Open(const QString &fileName)
{
    FBrowser->setSource(QUrl::fromLocalFile(fileName));
}

QString THelpWindow::CurrentTopic() const
{
    return QDir(HelpFolder()).relativeFilePath(FBrowser->source().toLocalFile());
}

THelpWindow *THelpWindow::ShowTopic(const QString &topic, QWidget *over)
{
    // QDir::filePath returns an absolute path unchanged, so "/index.html" has to become
    // "index.html" to be looked up in the help folder.
    QString relative = topic;
    while (relative.startsWith(u'/')) relative.remove(0, 1);
    const QString fileName = QDir(HelpFolder()).filePath(relative);
    if (!QFileInfo(fileName).isFile()) {
        TUserPrompts::ShowMessage(over, QStringLiteral("The help page \"%1\" is missing.").arg(fileName));
        return nullptr;
    }
    // The window closes with its owner: the modal dialog it was asked from, else the window that asked.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner && over) owner = over->window();
    // A window left under its former owner could be blocked by a newly opened modal dialog, so a
    // change of owner means a new window.
    if (FCurrent && FCurrent->parentWidget() != owner) {
        FCurrent->close();
        // The deletion on close is deferred, so FCurrent would still point to the closing window;
        // without this line the code below would reuse it.
        FCurrent = nullptr;
    }
    if (!FCurrent) FCurrent = new THelpWindow(owner);
    FCurrent->Open(fileName);
    FCurrent->show();
    FCurrent->raise();
    FCurrent->activateWindow();
    return FCurrent.data();
}
