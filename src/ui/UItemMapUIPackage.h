#pragma once
// The item-map page of a session that writes each source item into a destination item of its own:
// the grid of items and the buttons that select all or none of them.
#include "ui/UItemMapColumnConfig.h"
#include "ui/UUIPackage.h"

class QAbstractButton;
class QTableWidget;

class TItemMapUIPackage : public TPartUIPackage {
public:
    void Install(QWidget *form) override;

    QTableWidget *grdTables = nullptr;
    QAbstractButton *btnSelectAll = nullptr;
    QAbstractButton *btnSelectNone = nullptr;
    TItemMapColumnConfig ColumnConfig;
};

// One-workbook and folder sessions have no item-map page: nothing to install.
class TNullItemMapUIPackage : public TItemMapUIPackage {
public:
    void Install(QWidget *) override {}
};
