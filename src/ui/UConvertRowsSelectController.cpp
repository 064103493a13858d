/*
 * Carries the choice between all rows and a window of rows from the session options to the page
 * and back. The view hides the row count and skip controls while the first entry is chosen; the
 * controller makes the view in InitUI, so loading and saving need that call first. Loading also
 * records what the page then showed, and saving compares the page with that record to tell an
 * untouched page from an edited one.
 */
#include "ui/UConvertRowsSelectController.h"

#include "frame/UConvertRowsSelectOptions.h"
#include "frame/base/URttiUtil.h"
#include "ui/UConvertPartUIPackages.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <cmath>

TConvertRowsSelectView::TConvertRowsSelectView(QComboBox *convertRows, QSpinBox *rowCount, QSpinBox *skipRows,
                                               QLabel *skipRowsLabel)
    : cbbConvertRows(convertRows), edtConvertRows(rowCount), edtSkipRows(skipRows), lblSkipRows(skipRowsLabel)
{
    RegisterEvent(cbbConvertRows, QStringLiteral("OnChange"));
    RegisterEvent(edtConvertRows, QStringLiteral("OnChange"));
    SetEventHandler(cbbConvertRows, QStringLiteral("OnChange"), [this](QObject *sender) { RowsTypeChange(sender); });
    const TNotifyEvent spinChange = [this](QObject *sender) { DoChange(sender); };
    SetEventHandler(edtConvertRows, QStringLiteral("OnChange"), spinChange);
    SetEventHandler(edtSkipRows, QStringLiteral("OnChange"), spinChange);
    Reset();
}

void TConvertRowsSelectView::ShowPartControls(bool visible)
{
    edtConvertRows->setVisible(visible);
    edtSkipRows->setVisible(visible);
    lblSkipRows->setVisible(visible);
}

void TConvertRowsSelectView::Reset()
{
    // With events on, changing the index would run RowsTypeChange and report a change the user did
    // not make. The controls are therefore hidden by a direct call.
    DisableEvents();
    cbbConvertRows->setCurrentIndex(0);
    ShowPartControls(false);
    EnableEvents();
}

void TConvertRowsSelectView::RowsTypeChange(QObject *sender)
{
    ShowPartControls(cbbConvertRows->currentIndex() != 0);
    DoChange(sender);
}

void TConvertRowsSelectController::InitUI()
{
    auto *package = TRttiUtil::Cast<TConvertRowsSelectUIPackage>(GetPackage());
    FView = std::make_unique<TConvertRowsSelectView>(package->cbbConvertRows, package->edtConvertRows,
                                                     package->edtSkipRows, package->lblSkipRows);
}

TConvertRowsSelectView *TConvertRowsSelectController::View() const
{
    return static_cast<TConvertRowsSelectView *>(FView.get());
}

void TConvertRowsSelectController::SetModel(TDataConvertModel *model)
{
    FOptions = TRttiUtil::Cast<TConvertRowsSelectOptions>(model);
    TDataConvertController::SetModel(model);
}

bool TConvertRowsSelectController::ShowsLoadedRows() const
{
    const TConvertRowsSelectView *view = View();
    return FLoaded && view->cbbConvertRows->currentText() == FLoaded->ShownType &&
           view->edtConvertRows->value() == FLoaded->ShownRows && view->edtSkipRows->value() == FLoaded->ShownSkip;
}

void TConvertRowsSelectController::DoSaveSessionOptions()
{
    // The controls need not show the stored values exactly, since a spin box clamps to its range.
    // With a maximum of 100, a stored 250 shows as 100; an untouched page then writes 250 back,
    // not 100.
    if (ShowsLoadedRows()) {
        FOptions->LoadRowsType = FLoaded->LoadRowsType;
        FOptions->LoadRows = FLoaded->LoadRows;
        FOptions->SkipRows = FLoaded->SkipRows;
        return;
    }
    // After an edit the record is gone, so returning to the earlier choice later saves what the
    // controls hold.
    FLoaded.reset();
    TConvertRowsSelectView *view = View();
    FOptions->LoadRowsType = view->cbbConvertRows->currentText();
    // A count left in the box, say 500, is stored as 0 when "All" is chosen.
    FOptions->LoadRows = FOptions->LoadRowsType == QLatin1String("All") ? 0 : view->edtConvertRows->value();
    FOptions->SkipRows = view->edtSkipRows->value();
}

void TConvertRowsSelectController::DoLoadSessionOptions()
{
    TConvertRowsSelectView *view = View();
    view->DisableEvents();
    // A type that is not in the list gives -1 and leaves the selection as it was.
    const int index = view->cbbConvertRows->findText(FOptions->LoadRowsType, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        view->cbbConvertRows->setCurrentIndex(index);
        if (FOptions->LoadRowsType.toLower() == QLatin1String("part"))
            view->ShowPartControls(true);
    }
    view->edtConvertRows->setValue(FOptions->LoadRows);
    view->edtSkipRows->setValue(FOptions->SkipRows);
    view->EnableEvents();
    // Read back from the controls after setting them, because what they show may differ from the
    // options.
    FLoaded = TLoadedRows{view->cbbConvertRows->currentText(), view->edtConvertRows->value(), view->edtSkipRows->value(),
                          FOptions->LoadRowsType, FOptions->LoadRows, FOptions->SkipRows};
}
