#pragma once
// The part packages every convert type shares: the row window and run options of the Summary page,
// the progress controls of the Convert page, and the base of the source packages.
#include "ui/UUIPackage.h"

class QComboBox;
class QSpinBox;
class QLabel;
class QProgressBar;
class QPlainTextEdit;
class QPushButton;
class TFileNameEdit;

class TConvertRowsSelectUIPackage : public TPartUIPackage {
public:
    void Install(QWidget *form) override;
    QComboBox *cbbConvertRows = nullptr;
    QSpinBox *edtConvertRows = nullptr;
    QSpinBox *edtSkipRows = nullptr;
    QLabel *lblSkipRows = nullptr;
};

class TConvertMiscUIPackage : public TPartUIPackage {
public:
    void Install(QWidget *form) override;
    QSpinBox *edtErrorsToAllow = nullptr;
    TFileNameEdit *edtLogFile = nullptr;
};

class TOutputUIPackage : public TPartUIPackage {
public:
    void Install(QWidget *form) override;
    QProgressBar *pbConvert = nullptr;
    QLabel *lblMessage = nullptr;
    QLabel *lblNotify = nullptr;
    QLabel *lblPercent = nullptr;
    QPlainTextEdit *memOutput = nullptr;
};

class TConvertExecuteUIPackage : public TPartUIPackage {
public:
    void Install(QWidget *form) override;
    TOutputUIPackage Output;
    QPushButton *btnView = nullptr;
};

// The base of the source packages; the set type tells the Source page from a folder's first-file page.
class TSourceUIPackage : public TPartUIPackage {
public:
    QString SetType = QStringLiteral("SetType1To1");
};
