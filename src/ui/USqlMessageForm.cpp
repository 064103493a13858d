/*
 * Shows the user a coloured message above a read-only, highlighted SQL text. The constructor
 * builds the widgets once; SetSql and SetMessage then refill them independently, in either order
 * and as often as needed.
 */
#include "ui/USqlMessageForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

TSqlMessageForm::TSqlMessageForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SqlMessageForm"));
    setWindowTitle(QStringLiteral("Sql Message"));
    resize(560, 360);
    auto *layout = new QVBoxLayout(this);
    txtMessage = new QLabel(this);
    txtMessage->setObjectName(QStringLiteral("txtMessage"));
    txtMessage->setWordWrap(true);
    edtSql = new QsciScintilla(this);
    edtSql->setObjectName(QStringLiteral("edtSql"));
    // setLexer does not take ownership, so the editor is also made the lexer's parent and deletes
    // it.
    edtSql->setLexer(new QsciLexerSQL(edtSql));
    edtSql->setReadOnly(true);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    layout->addWidget(txtMessage);
    layout->addWidget(edtSql, 1);
    layout->addLayout(buttons);
}

void TSqlMessageForm::SetSql(const QString &text)
{
    // Scintilla refuses every change to a read-only text, programmatic ones included.
    edtSql->setReadOnly(false);
    edtSql->setText(text);
    edtSql->setReadOnly(true);
}

QString TSqlMessageForm::Sql() const { return edtSql->text(); }

void TSqlMessageForm::SetMessage(const QString &text, bool isError)
{
    txtMessage->setText(text);
    QPalette palette = txtMessage->palette();
    // Black is set explicitly as well, so a success message shown after an error does not stay
    // red. WindowText is the role a label draws its text with.
    palette.setColor(QPalette::WindowText, isError ? Qt::red : Qt::black);
    txtMessage->setPalette(palette);
}

void TSqlMessageForm::btnCloseClick() { close(); }
