/*
 * Shows a piece of HTML in a dialog with one link-opening text browser. ShowHtmlPage builds the
 * form on the stack, loads the prepared text before the dialog runs, and the form is destroyed on
 * return.
 */
#include "ui/UWebBrowserForm.h"

#include "ui/UUserPrompts.h"

#include <QTextBrowser>
#include <QVBoxLayout>

TWebBrowserForm::TWebBrowserForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WebBrowserForm"));
    setWindowTitle(QStringLiteral("Web Browser"));
    resize(800, 600);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    WebBrowser = new QTextBrowser(this);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    WebBrowser->setOpenExternalLinks(true);
    layout->addWidget(WebBrowser);
}

// " <b>Hi</b> " becomes "<html><b>Hi</b>", with no closing tag added. The match is exact, so text
// opening with "<HTML>" gets the prefix too.
QString TWebBrowserForm::PageText(const QString &html)
{
    const QString text = html.trimmed();
    return text.startsWith(QLatin1String("<html>")) ? text : QStringLiteral("<html>") + text;
}

void ShowHtmlPage(const QString &html, bool maximized)
{
    TWebBrowserForm form;
    form.WebBrowser->clear();
    form.WebBrowser->setHtml(TWebBrowserForm::PageText(html));
    // Adding the flag to the current state keeps any other state bits.
    if (maximized) form.setWindowState(form.windowState() | Qt::WindowMaximized);
    TUserPrompts::ExecDialog(form);
}
