/*
 * Binds the folder page's controls by object name so that the view can use them through typed
 * pointers. Install has to run before a TFolderChoiceView is built on the package, because that
 * constructor connects to the controls straight away.
 */
#include "ui/UFolderChoiceUIPackage.h"

#include "ui/UFileNameEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

void TFolderChoiceUIPackage::Install(QWidget *form)
{
    edtDataFolder = FindRequired<TFileNameEdit>(form, QStringLiteral("edtDataFolder"));
    cbbFilter = FindRequired<QComboBox>(form, QStringLiteral("cbbFilter"));
    chkRecursive = FindRequired<QCheckBox>(form, QStringLiteral("chkRecursive"));
    lblFileCount = FindRequired<QLabel>(form, QStringLiteral("lblFileCount"));
    btnPreview = FindRequired<QPushButton>(form, QStringLiteral("btnPreview"));
    hintPreview = FindRequired<QLabel>(form, QStringLiteral("hintPreview"));
    chkMoveFiles = FindRequired<QCheckBox>(form, QStringLiteral("chkMoveFiles"));
    edtMoveToFolder = FindRequired<TFileNameEdit>(form, QStringLiteral("edtMoveToFolder"));
    lblMoveToFolder = FindRequired<QLabel>(form, QStringLiteral("lblMoveToFolder"));
    // The one control a form may leave out; the pointer can stay null, and the view tests it
    // before each use.
    lblFirstFile = FindOptional<QLabel>(form, QStringLiteral("lblFirstFile"));
    chkFileNameAsColumn = FindRequired<QCheckBox>(form, QStringLiteral("chkFileNameAsColumn"));
    chkWithoutExt = FindRequired<QCheckBox>(form, QStringLiteral("chkWithoutExt"));
}
