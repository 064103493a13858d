/*
 * Builds a read-only window whose constructor copies the log text once; lines logged while it is
 * open do not appear in it, as nothing here reads the log again.
 */
#include "ui/ULogViewerForm.h"

#include "frame/base/UDebugHelper.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TLogViewerForm::TLogViewerForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LogViewerForm"));
    setWindowTitle(QStringLiteral("Log"));
    auto *layout = new QVBoxLayout(this);
    memLog = new QPlainTextEdit(this);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setReadOnly(true);
    memLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memLog->setPlainText(TDebugHelper::GetLogText());
    layout->addWidget(memLog);
    resize(700, 500);
}
