#pragma once
// "Log": the debug log of this run, kept in memory.
#include <QDialog>

class QPlainTextEdit;

class TLogViewerForm : public QDialog {
public:
    explicit TLogViewerForm(QWidget *parent = nullptr);
    QPlainTextEdit *memLog;
};
