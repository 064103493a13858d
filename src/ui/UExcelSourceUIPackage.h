#pragma once
// The controls of a workbook source page: the file (only on the Source page of a one-workbook
// session; a folder's first-file page takes its file from the folder), the sheet, the header flag,
// the row count and the preview grid.
#include "ui/UConvertPartUIPackages.h"

class QCheckBox;
class QTableWidget;

class TExcelSourceUIPackage : public TSourceUIPackage {
public:
    void Install(QWidget *form) override;

    QLabel *lblDataFile = nullptr;
    TFileNameEdit *edtDataFile = nullptr;
    QComboBox *cbbSheet = nullptr;
    QLabel *lblRows = nullptr;
    QCheckBox *chkHeader = nullptr;
    QTableWidget *grdSheet = nullptr;
};
