#pragma once
// "Sql Message": the outcome of a statement the user asked for, with the statement itself.
#include <QDialog>

class QLabel;
class QPushButton;
class QsciScintilla;

class TSqlMessageForm : public QDialog {
public:
    explicit TSqlMessageForm(QWidget *parent = nullptr);

    void SetSql(const QString &text);
    // The message in red for an error, else in black.
    void SetMessage(const QString &text, bool isError);
    QString Sql() const;
    void btnCloseClick();

    QLabel *txtMessage;
    QsciScintilla *edtSql;
    QPushButton *btnClose;
};
