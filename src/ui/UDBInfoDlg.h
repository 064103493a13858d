#pragma once
// "Database Information": the kind and server version of the connected databases.
#include <QDialog>

class QPlainTextEdit;

class TDBInfoDlg : public QDialog {
public:
    explicit TDBInfoDlg(QWidget *parent = nullptr);
    // Refills the text from the application's database descriptions.
    void FillInfo(const QString &sourceInfo, const QString &destInfo);
    void CopyToClipboard();
    QPlainTextEdit *memInfo;

protected:
    void showEvent(QShowEvent *event) override;
};
