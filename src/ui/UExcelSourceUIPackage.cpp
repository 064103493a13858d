/*
 * Finds the workbook page's controls on the form by object name and stores them for the view.
 */
#include "ui/UExcelSourceUIPackage.h"

#include "ui/UFileNameEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>

void TExcelSourceUIPackage::Install(QWidget *form)
{
    if (SetType == QLatin1String("SetType1To1")) {
        edtDataFile = FindRequired<TFileNameEdit>(form, QStringLiteral("edtDataFile"));
    } else {
        // Outside "SetType1To1" the file controls may be absent, so users of edtDataFile must test
        // it for null. An edit that is found gets disabled, which also makes
        // TExcelSourceView::Validate skip its file checks.
        lblDataFile = FindOptional<QLabel>(form, QStringLiteral("lblDataFile"));
        edtDataFile = FindOptional<TFileNameEdit>(form, QStringLiteral("edtDataFile"));
        if (edtDataFile)
            edtDataFile->setEnabled(false);
    }
    cbbSheet = FindRequired<QComboBox>(form, QStringLiteral("cbbSheet"));
    lblRows = FindRequired<QLabel>(form, QStringLiteral("lblRows"));
    chkHeader = FindRequired<QCheckBox>(form, QStringLiteral("chkHeader"));
    grdSheet = FindRequired<QTableWidget>(form, QStringLiteral("grdSheet"));
}
