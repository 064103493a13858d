#pragma once
// The controls of a file destination: the file (absent where the file is named elsewhere) and its
// encoding.
#include "ui/UUIPackage.h"

class QComboBox;
class TFileNameEdit;

class TDestFileUIPackage : public TPartUIPackage {
public:
    void Install(QWidget *form) override;

    TFileNameEdit *edtDataFile = nullptr;  // optional
    QComboBox *cbbEncoding = nullptr;
};
