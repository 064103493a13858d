/*
 * Wraps the container package the factory makes for the item type and passes the form on to it.
 */
#include "ui/UNItemDestSetUIPackage.h"

#include "ui/UConvertSessionUIFactory.h"

TNItemDestSetUIPackage::TNItemDestSetUIPackage(const QString &itemType)
    : FContainer(TConvertSessionUIFactory::NewDestSetContainUIPackage(itemType))
{
}

TNItemDestSetUIPackage::~TNItemDestSetUIPackage() = default;

void TNItemDestSetUIPackage::Install(QWidget *form)
{
    FContainer->Install(form);
}
