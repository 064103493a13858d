#pragma once
// "Web Browser": a page of HTML text from the web service. Qt Widgets has no web engine; the
// page shows in a rich-text browser, which renders the HTML subset that replies use (text,
// links, tables, pictures) without scripts or style sheets beyond the basic ones.
#include <QDialog>

class QTextBrowser;

class TWebBrowserForm : public QDialog {
public:
    explicit TWebBrowserForm(QWidget *parent = nullptr);

    // The text as loaded: trimmed, with "<html>" in front unless it starts with it.
    static QString PageText(const QString &html);

    QTextBrowser *WebBrowser;
};

// Shows the HTML text in the web-page window, modally; maximised when asked.
void ShowHtmlPage(const QString &html, bool maximized);
