/*
 * Looks up the folder edit and the encoding combo by object name; both are required.
 */
#include "ui/UDestFolderUIPackage.h"

#include "ui/UFileNameEdit.h"

#include <QComboBox>

void TDestFolderUIPackage::Install(QWidget *form)
{
    edtDataFolder = FindRequired<TFileNameEdit>(form, QStringLiteral("edtDataFolder"));
    cbbEncoding = FindRequired<QComboBox>(form, QStringLiteral("cbbEncoding"));
}
