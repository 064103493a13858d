/*
 * Fills the control pointers of each package by looking the widgets up on a form by name. The
 * names here must match those on the form, and the template argument must fit the widget's class.
 * Install has to run before a controller reads the pointers, which are null until then.
 */
#include "ui/UConvertPartUIPackages.h"

#include "ui/UFileNameEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

void TConvertRowsSelectUIPackage::Install(QWidget *form)
{
    cbbConvertRows = FindRequired<QComboBox>(form, QStringLiteral("cbbConvertRows"));
    edtConvertRows = FindRequired<QSpinBox>(form, QStringLiteral("edtConvertRows"));
    edtSkipRows = FindRequired<QSpinBox>(form, QStringLiteral("edtSkipRows"));
    lblSkipRows = FindRequired<QLabel>(form, QStringLiteral("lblSkipRows"));
}

void TConvertMiscUIPackage::Install(QWidget *form)
{
    edtErrorsToAllow = FindRequired<QSpinBox>(form, QStringLiteral("edtErrorsToAllow"));
    edtLogFile = FindRequired<TFileNameEdit>(form, QStringLiteral("edtLogFile"));
}

void TOutputUIPackage::Install(QWidget *form)
{
    pbConvert = FindRequired<QProgressBar>(form, QStringLiteral("pbConvert"));
    lblMessage = FindRequired<QLabel>(form, QStringLiteral("lblMessage"));
    lblNotify = FindRequired<QLabel>(form, QStringLiteral("lblNotify"));
    lblPercent = FindRequired<QLabel>(form, QStringLiteral("lblPercent"));
    memOutput = FindRequired<QPlainTextEdit>(form, QStringLiteral("memOutput"));
}

void TConvertExecuteUIPackage::Install(QWidget *form)
{
    // The embedded package searches the same form, so one Install call fills the progress controls
    // as well as the button.
    Output.Install(form);
    btnView = FindRequired<QPushButton>(form, QStringLiteral("btnView"));
}
