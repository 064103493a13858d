/*
 * Declares the packages that hold typed pointers to the schema and table controls of a form. The
 * pointers are null until Install runs and are not owned here, so a package must not be used after
 * its form is destroyed.
 */
#pragma once
// The controls of the Target page's upper half: schema, table, load type and update key.
#include "ui/UUIPackage.h"

class QComboBox;
class QLabel;
class QTableWidget;
class QToolButton;

class TDestSchemaUIPackage : public TPartUIPackage {
public:
    void Install(QWidget *form) override;
    QLabel *lblDestSchema = nullptr;
    QComboBox *cbbDestSchema = nullptr;
    QTableWidget *grdTableList = nullptr;  // optional
};

class TDestTableUIPackage : public TPartUIPackage {
public:
    void Install(QWidget *form) override;
    QComboBox *cbbDestTable = nullptr;
    QToolButton *btnNewTable = nullptr;
    QToolButton *btnRefreshTables = nullptr;
    QComboBox *cbbLoadType = nullptr;
    QLabel *lblUpdateKey = nullptr;
    QComboBox *cbbUpdateKey = nullptr;
    QToolButton *btnShowTableData = nullptr;   // optional
    QToolButton *btnShowTableCount = nullptr;  // optional
};

class TTableDestUIPackage : public TPartUIPackage {
public:
    void Install(QWidget *form) override;
    // Held by value, so the parts live exactly as long as this package, and pointers to them stay
    // valid only that long.
    TDestSchemaUIPackage Schema;
    TDestTableUIPackage Table;
};
