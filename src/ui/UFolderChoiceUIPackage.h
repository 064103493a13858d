#pragma once
// The controls of the folder page of a folder import: the folder, the file mask, subfolders or not,
// the Preview button with its transient hint, the file-name column flags and where the imported
// files are moved afterwards.
#include "ui/UUIPackage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TFileNameEdit;

class TFolderChoiceUIPackage : public TPartUIPackage {
public:
    void Install(QWidget *form) override;

    TFileNameEdit *edtDataFolder = nullptr;
    QComboBox *cbbFilter = nullptr;
    QCheckBox *chkRecursive = nullptr;
    QLabel *lblFileCount = nullptr;
    QPushButton *btnPreview = nullptr;
    // The transient hint next to the Preview button.
    QLabel *hintPreview = nullptr;
    QCheckBox *chkMoveFiles = nullptr;
    TFileNameEdit *edtMoveToFolder = nullptr;
    QLabel *lblMoveToFolder = nullptr;
    QLabel *lblFirstFile = nullptr;  // optional
    QCheckBox *chkFileNameAsColumn = nullptr;
    QCheckBox *chkWithoutExt = nullptr;
};
