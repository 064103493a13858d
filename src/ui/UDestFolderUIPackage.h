#pragma once
// The controls of a folder destination: the folder and the files' encoding.
#include "ui/UUIPackage.h"

class QComboBox;
class TFileNameEdit;

class TDestFolderUIPackage : public TPartUIPackage {
public:
    void Install(QWidget *form) override;

    TFileNameEdit *edtDataFolder = nullptr;
    QComboBox *cbbEncoding = nullptr;
};
