/*
 * Fills the packages' pointers by looking up each control on the form by name. A missing required
 * control stops the installation with an exception, leaving the later pointers unset.
 */
#include "ui/UTableDestUIPackage.h"

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>

void TDestSchemaUIPackage::Install(QWidget *form)
{
    lblDestSchema = FindRequired<QLabel>(form, QStringLiteral("lblDestSchema"));
    cbbDestSchema = FindRequired<QComboBox>(form, QStringLiteral("cbbDestSchema"));
    // Stays null on a form without this grid, so users of the pointer must test it; a control of
    // this name but another class still raises.
    grdTableList = FindOptional<QTableWidget>(form, QStringLiteral("grdTableList"));
}

void TDestTableUIPackage::Install(QWidget *form)
{
    cbbDestTable = FindRequired<QComboBox>(form, QStringLiteral("cbbDestTable"));
    btnNewTable = FindRequired<QToolButton>(form, QStringLiteral("btnNewTable"));
    btnRefreshTables = FindRequired<QToolButton>(form, QStringLiteral("btnRefreshTables"));
    cbbLoadType = FindRequired<QComboBox>(form, QStringLiteral("cbbLoadType"));
    lblUpdateKey = FindRequired<QLabel>(form, QStringLiteral("lblUpdateKey"));
    cbbUpdateKey = FindRequired<QComboBox>(form, QStringLiteral("cbbUpdateKey"));
    btnShowTableData = FindOptional<QToolButton>(form, QStringLiteral("btnShowTableData"));
    btnShowTableCount = FindOptional<QToolButton>(form, QStringLiteral("btnShowTableCount"));
}

// Both parts search the same form, so their control names must not clash.
void TTableDestUIPackage::Install(QWidget *form)
{
    Schema.Install(form);
    Table.Install(form);
}
