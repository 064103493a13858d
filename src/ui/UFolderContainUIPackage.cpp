/*
 * Finds the folder controls and the export controls on the same form; the item type selects the
 * export package at construction.
 */
#include "ui/UFolderContainUIPackage.h"

#include "ui/UConvertSessionUIFactory.h"

TFolderContainUIPackage::TFolderContainUIPackage(const QString &itemType)
    : FExport(TConvertSessionUIFactory::NewFileExportUIPackage(itemType))
{
}

TFolderContainUIPackage::~TFolderContainUIPackage() = default;

void TFolderContainUIPackage::Install(QWidget *form)
{
    Folder.Install(form);
    FExport->Install(form);
}
