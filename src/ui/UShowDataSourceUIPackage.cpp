/*
 * Has the factory build the package for the given source type, installs that on the form, then
 * looks up the optional data grid.
 */
#include "ui/UShowDataSourceUIPackage.h"

#include "ui/UConvertSessionUIFactory.h"

#include <QTableWidget>

TShowDataSourceUIPackage::TShowDataSourceUIPackage(const QString &sourceType)
    : FInner(TConvertSessionUIFactory::NewSourceUIPackage(sourceType))
{
}

TShowDataSourceUIPackage::~TShowDataSourceUIPackage() = default;

void TShowDataSourceUIPackage::Install(QWidget *form)
{
    FInner->Install(form);
    grdData = FindOptional<QTableWidget>(form, QStringLiteral("grdData"));
}
