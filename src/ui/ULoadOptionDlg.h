#pragma once
// "Options": the default column type for text columns of new tables.
#include <QDialog>

class QComboBox;

class TLoadOptionDlg : public QDialog {
public:
    // The types offered are those of a table creator for the database kind.
    TLoadOptionDlg(const QString &dbType, QWidget *parent = nullptr);
    // "OK": stores the chosen type in the import settings and saves them.
    void SaveAndClose();
    QComboBox *cbbDefaultFieldType;
};
