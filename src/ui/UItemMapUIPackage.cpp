/*
 * Fills the package's pointers by looking up the grid and the two selection buttons in the form by
 * object name.
 */
#include "ui/UItemMapUIPackage.h"

#include <QAbstractButton>
#include <QTableWidget>

void TItemMapUIPackage::Install(QWidget *form)
{
    grdTables = FindRequired<QTableWidget>(form, QStringLiteral("grdTables"));
    btnSelectAll = FindRequired<QAbstractButton>(form, QStringLiteral("btnSelectAll"));
    btnSelectNone = FindRequired<QAbstractButton>(form, QStringLiteral("btnSelectNone"));
}
