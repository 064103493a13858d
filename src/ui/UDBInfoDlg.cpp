/*
 * Shows the source and target database descriptions as read-only text, refills it each time the
 * dialog is shown, and copies it to the clipboard.
 */
#include "ui/UDBInfoDlg.h"

#include "frame/UDBConvertApp.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

TDBInfoDlg::TDBInfoDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DBInfoDlg"));
    setWindowTitle(QStringLiteral("Database Information"));
    auto *layout = new QVBoxLayout(this);
    auto *toolBar = new QToolBar(this);
    toolBar->addAction(QStringLiteral("Close"), this, &QDialog::close);
    toolBar->addAction(QStringLiteral("Copy"), this, [this] { CopyToClipboard(); });
    memInfo = new QPlainTextEdit(this);
    memInfo->setObjectName(QStringLiteral("memInfo"));
    memInfo->setReadOnly(true);
    layout->addWidget(toolBar);
    layout->addWidget(memInfo);
    resize(420, 260);
}

void TDBInfoDlg::FillInfo(const QString &sourceInfo, const QString &destInfo)
{
    memInfo->clear();
    QStringList lines;
    // An empty description drops its whole section, heading included. The empty string closing
    // each section becomes the blank line between the two.
    if (!sourceInfo.isEmpty()) lines << QStringLiteral("[Source DB]") << sourceInfo << QString();
    if (!destInfo.isEmpty()) lines << QStringLiteral("[Target DB]") << destInfo << QString();
    QString text = lines.join(QLatin1Char('\n'));
    // Windows line ends inside a description become single line feeds, matching the separator used
    // by the join.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memInfo->setPlainText(text);
}

void TDBInfoDlg::showEvent(QShowEvent *event)
{
    // Without an application object the previous text stays.
    if (TDBConvertApp *app = TDBConvertApp::GetApp()) FillInfo(app->GetSourceDBInfo(), app->GetDestDBInfo());
    QDialog::showEvent(event);
}

void TDBInfoDlg::CopyToClipboard() { QApplication::clipboard()->setText(memInfo->toPlainText()); }
