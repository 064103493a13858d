/*
 * Drives the folder page around a scanner whose result is valid only for the settings it was run
 * with. A change of folder, mask or recursion goes to FolderChange, which clears the scanner and
 * shows a timed hint; Preview scans again and reports a change if files were found. Validate
 * relies on the scanner's count and starts a preview itself when that is zero. The package is held
 * by reference, so it must be installed beforehand and outlive the view.
 */
#include "ui/UFolderChoiceView.h"

#include "frame/UFolderScanner.h"
#include "ui/UFileNameEdit.h"
#include "ui/UFolderChoiceUIPackage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

TFolderChoiceView::TFolderChoiceView(const TFolderChoiceUIPackage &package)
    : FPackage(package), FScanner(std::make_unique<TFolderScanner>()), FHintTimer(std::make_unique<QTimer>())
{
    FHintTimer->setSingleShot(true);
    QObject::connect(FHintTimer.get(), &QTimer::timeout, FPackage.hintPreview, &QWidget::hide);
    FPackage.hintPreview->hide();

    RegisterEvent(FPackage.edtDataFolder, QStringLiteral("OnChange"));
    RegisterEvent(FPackage.cbbFilter, QStringLiteral("OnChange"));
    RegisterEvent(FPackage.chkRecursive, QStringLiteral("OnClick"));
    SetEventHandler(FPackage.edtDataFolder, QStringLiteral("OnChange"), [this](QObject *) { FolderChange(); });
    SetEventHandler(FPackage.cbbFilter, QStringLiteral("OnChange"), [this](QObject *) { FolderChange(); });
    SetEventHandler(FPackage.chkRecursive, QStringLiteral("OnClick"), [this](QObject *) { FolderChange(); });

    QObject::connect(FPackage.chkFileNameAsColumn, &QCheckBox::toggled, FPackage.chkWithoutExt, &QWidget::setEnabled);
    QObject::connect(FPackage.chkMoveFiles, &QCheckBox::toggled, FPackage.edtMoveToFolder, &QWidget::setEnabled);
    // Exceptions from the scan or from the change handlers become a message here, because they
    // must not escape into Qt's event loop.
    QObject::connect(FPackage.btnPreview, &QPushButton::clicked, FPackage.btnPreview, [this] {
        try {
            Preview();
        } catch (const std::exception &error) {
            ShowMessage(QString::fromUtf8(error.what()));
        }
    });
}

// Defined here, where TFolderScanner and QTimer are complete types; the header only declares them,
// and unique_ptr needs the full type to delete.
TFolderChoiceView::~TFolderChoiceView() = default;

void TFolderChoiceView::FolderChange()
{
    // Drops the old count, so Validate cannot accept files found under the previous settings.
    FScanner->Clear();
    FPackage.lblFileCount->setText(QStringLiteral("Files :"));
    if (FPackage.lblFirstFile)
        FPackage.lblFirstFile->setText(QStringLiteral("First File :"));
    ShowHint(QStringLiteral("Click \"Preview\" button to see the chanage"));
}

void TFolderChoiceView::ShowHint(const QString &text)
{
    FPackage.hintPreview->setText(text);
    FPackage.hintPreview->show();
    // Starting a running timer restarts it, so the hint goes away 5000 ms after the last change,
    // not the first.
    FHintTimer->start(HintMilliseconds);
}

void TFolderChoiceView::CancelHint()
{
    FHintTimer->stop();
    FPackage.hintPreview->hide();
}

bool TFolderChoiceView::HintShowing() const
{
    // isHidden reflects the explicit hide and show calls, so the answer holds even while the page
    // itself is not on screen. isVisible would be false then.
    return !FPackage.hintPreview->isHidden();
}

void TFolderChoiceView::Preview()
{
    CancelHint();
    FScanner->Clear();
    const QString folder = GetFolder();
    // The scanner takes the folder with its separator; an empty folder scans nothing.
    FScanner->SetFolder(folder.isEmpty() ? QString() : folder + QLatin1Char('/'));
    FScanner->SetFilter(GetFilter());
    FScanner->SetRecursive(GetRecursive());
    {
        // The inner scope ends the hourglass before a change handler or message box runs.
        THourglass hourglass;
        FScanner->Scan();
    }
    SetFileCount(FScanner->GetCount());
    if (FPackage.lblFirstFile)
        FPackage.lblFirstFile->setText(QStringLiteral("First File : ") + FScanner->GetFirstFile());
    // The change is reported with the button as sender, and only when there is a file to work
    // with; an empty result gives a message instead.
    if (FScanner->GetCount() != 0)
        DoChange(FPackage.btnPreview);
    else
        ShowMessage(QStringLiteral("No %1 file in this folder.").arg(GetFilter()));
}

int TFolderChoiceView::ScannedCount() const
{
    return FScanner->GetCount();
}

bool TFolderChoiceView::Validate()
{
    if (GetFolder().isEmpty()) {
        ShowMessage(QStringLiteral("Please select data folder."));
        FocusControl(FPackage.edtDataFolder);
        return false;
    }
    // The target folder matters only when files are to be moved. The first failing test supplies
    // the message, and the focus goes to the field to correct.
    if (GetMoveFiles()) {
        const QString moveTo = GetMoveToFolder();
        QString refusal;
        if (moveTo.isEmpty())
            refusal = QStringLiteral("Please select Move To Folder.");
        else if (!QDir(moveTo).exists())
            refusal = QStringLiteral("The Move To Folder \"%1\" not exists.").arg(moveTo);
        else if (moveTo == GetFolder())
            refusal = QStringLiteral("The Move To Folder can not same to Data Folder.");
        if (!refusal.isEmpty()) {
            ShowMessage(refusal);
            FocusControl(FPackage.edtMoveToFolder);
            return false;
        }
    }
    // Clicking instead of calling Preview keeps the handler's exception catch in play, so a failed
    // scan shows a message and does not throw out of Validate.
    if (FScanner->GetCount() == 0)
        FPackage.btnPreview->click();
    if (FScanner->GetCount() > 0)
        return true;
    // No message here, because the preview has already said that nothing was found.
    FocusControl(FPackage.edtDataFolder);
    return false;
}

QString TFolderChoiceView::GetFolder() const
{
    return FPackage.edtDataFolder->FileName();
}

void TFolderChoiceView::SetFolder(const QString &folder)
{
    // A folder of nothing but blanks is refused as well.
    if (folder.trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("Please select a data folder."));
        FocusControl(FPackage.edtDataFolder);
        return;
    }
    FPackage.edtDataFolder->SetFileName(folder);
}

QString TFolderChoiceView::GetFilter() const
{
    return FPackage.cbbFilter->currentText();
}

void TFolderChoiceView::SetFilter(const QString &filter)
{
    // A mask missing from the list is still kept: an editable box takes it as text, a fixed one
    // gets it as a new last entry. With three entries it becomes the fourth, at index 3.
    const int index = FPackage.cbbFilter->findText(filter);
    if (index >= 0)
        FPackage.cbbFilter->setCurrentIndex(index);
    else if (FPackage.cbbFilter->isEditable())
        FPackage.cbbFilter->setEditText(filter);
    else {
        FPackage.cbbFilter->addItem(filter);
        FPackage.cbbFilter->setCurrentIndex(FPackage.cbbFilter->count() - 1);
    }
}

bool TFolderChoiceView::GetRecursive() const { return FPackage.chkRecursive->isChecked(); }
void TFolderChoiceView::SetRecursive(bool recursive) { FPackage.chkRecursive->setChecked(recursive); }
bool TFolderChoiceView::GetFileNameAsColumn() const { return FPackage.chkFileNameAsColumn->isChecked(); }

void TFolderChoiceView::SetFileNameAsColumn(bool on)
{
    FPackage.chkFileNameAsColumn->setChecked(on);
    // The toggled signal fires only when the state changes. Setting false on a box that is already
    // clear would emit nothing, so the dependent box is set directly.
    FPackage.chkWithoutExt->setEnabled(on);
}

bool TFolderChoiceView::GetWithoutExt() const { return FPackage.chkWithoutExt->isChecked(); }
void TFolderChoiceView::SetWithoutExt(bool on) { FPackage.chkWithoutExt->setChecked(on); }
bool TFolderChoiceView::GetMoveFiles() const { return FPackage.chkMoveFiles->isChecked(); }

void TFolderChoiceView::SetMoveFiles(bool on)
{
    FPackage.chkMoveFiles->setChecked(on);
    // Set directly for the same reason: an unchanged check state sends no signal.
    FPackage.edtMoveToFolder->setEnabled(on);
}

QString TFolderChoiceView::GetMoveToFolder() const { return FPackage.edtMoveToFolder->FileName(); }
void TFolderChoiceView::SetMoveToFolder(const QString &folder) { FPackage.edtMoveToFolder->SetFileName(folder); }

void TFolderChoiceView::SetFileCount(int count)
{
    // Changes the label only. After loading it may read "Files : 12" while the scanner still holds
    // 0, and Validate then runs a preview.
    FPackage.lblFileCount->setText(QStringLiteral("Files : %1").arg(count));
}

void TFolderChoiceView::SetFirstFileText(const QString &text)
{
    if (FPackage.lblFirstFile)
        FPackage.lblFirstFile->setText(text);
}
