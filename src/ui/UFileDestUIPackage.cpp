/*
 * Finds both halves of a file destination's page on one form; the destination type picks the
 * export half at construction.
 */
#include "ui/UFileDestUIPackage.h"

#include "ui/UConvertSessionUIFactory.h"

TFileDestUIPackage::TFileDestUIPackage(const QString &destType)
    : FExport(TConvertSessionUIFactory::NewFileExportUIPackage(destType))
{
}

TFileDestUIPackage::~TFileDestUIPackage() = default;

void TFileDestUIPackage::Install(QWidget *form)
{
    File.Install(form);
    FExport->Install(form);
}
