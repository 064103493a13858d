#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QTextBrowser;

// The help pages are HTML files in the folder "help" beside the program. They are shown in a window
// of the program's own, so help works without a desktop browser and inside modal dialogs.
class THelpWindow : public QWidget
{
    Q_OBJECT
public:
    // Shows the page at `topic` (a path below the help folder, "index.html", "logon/mysql_logon.html")
    // in the one help window, made on first use. When a modal dialog is open the window belongs to
    // it, since a window outside a modal dialog takes no input; otherwise to `over`'s window, so it
    // closes with the program. A missing page is told in a message.
    static THelpWindow *ShowTopic(const QString &topic, QWidget *over = nullptr);
    // The open help window, or nullptr.
    static THelpWindow *Current();

    static QString HelpFolder();
    // Tests point the help at the pages of the build folder, since they do not run beside the program.
    static void SetHelpFolder(const QString &folder);

    QTextBrowser *Browser() const { return FBrowser; }
    // The page shown, as a path below the help folder ("logon/mysql_logon.html").
    QString CurrentTopic() const;

private:
    explicit THelpWindow(QWidget *parent);
    void Open(const QString &fileName);

    QTextBrowser *FBrowser = nullptr;
    static QPointer<THelpWindow> FCurrent;
};
