/*
 * Builds a form with one combo box, fills it with the field types that the table creator for the
 * given database kind offers, and preselects that creator's default. OK writes the choice to the
 * shared import settings.
 */
#include "ui/ULoadOptionDlg.h"

#include "frame/base/URttiUtil.h"
#include "mysql/UDBImportSettings.h"
#include "mysql/UDBUtil.h"
#include "mysql/UTableCreator.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>

TLoadOptionDlg::TLoadOptionDlg(const QString &dbType, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LoadOptionDlg"));
    setWindowTitle(QStringLiteral("Options"));
    auto *layout = new QFormLayout(this);
    cbbDefaultFieldType = new QComboBox(this);
    cbbDefaultFieldType->setObjectName(QStringLiteral("cbbDefaultFieldType"));
    layout->addRow(QStringLiteral("Default Field Type"), cbbDefaultFieldType);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { SaveAndClose(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);

    const auto creator =
        TRttiUtil::CreateObject<TTableCreator>(GetQualifiedClassName(dbType, QStringLiteral("TableCreator")));
    cbbDefaultFieldType->addItems(creator->FieldTypes());
    // findText gives -1 when the default is not among the offered types; the combo box then stays
    // on its first entry.
    const int index = cbbDefaultFieldType->findText(creator->DefaultType());
    if (index >= 0) cbbDefaultFieldType->setCurrentIndex(index);
}

void TLoadOptionDlg::SaveAndClose()
{
    // The static setting is assigned first because Save takes no argument.
    TDBImportSettings::DefaultFieldType = cbbDefaultFieldType->currentText();
    TDBImportSettings::Save();
    accept();
}
