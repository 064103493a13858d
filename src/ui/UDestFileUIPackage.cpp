/*
 * Looks up the controls by object name; the encoding combo must exist, the file edit need not.
 */
#include "ui/UDestFileUIPackage.h"

#include "ui/UFileNameEdit.h"

#include <QComboBox>

void TDestFileUIPackage::Install(QWidget *form)
{
    edtDataFile = FindOptional<TFileNameEdit>(form, QStringLiteral("edtDataFile"));
    cbbEncoding = FindRequired<QComboBox>(form, QStringLiteral("cbbEncoding"));
}
