#pragma once
// The row window of the Summary page: "All" rows, or "Part": a number of rows after skipped ones.
#include "ui/UDataConvertController.h"
#include "ui/UDataConvertView.h"

#include <optional>

class QComboBox;
class QSpinBox;
class QLabel;
class TConvertRowsSelectOptions;

class TConvertRowsSelectView : public TDataConvertView {
public:
    TConvertRowsSelectView(QComboBox *convertRows, QSpinBox *rowCount, QSpinBox *skipRows, QLabel *skipRowsLabel);
    // Events off, "All" chosen, the row-count controls hidden.
    void Reset();
    void ShowPartControls(bool visible);

    QComboBox *cbbConvertRows;
    QSpinBox *edtConvertRows;
    QSpinBox *edtSkipRows;
    QLabel *lblSkipRows;

private:
    void RowsTypeChange(QObject *sender);
};

class TConvertRowsSelectController : public TDataConvertController {
public:
    void InitUI() override;
    void SetModel(TDataConvertModel *model) override;
    void DoSaveSessionOptions() override;
    void DoLoadSessionOptions() override;
    TConvertRowsSelectView *View() const;

private:
    // The row-window keys as the session file held them and what the page showed of them: while the
    // page still shows that, saving keeps the keys' own text.
    struct TLoadedRows {
        QString ShownType;
        int ShownRows = 0;
        int ShownSkip = 0;
        QString LoadRowsType;
        int LoadRows = 0;
        int SkipRows = 0;
    };
    bool ShowsLoadedRows() const;

    TConvertRowsSelectOptions *FOptions = nullptr;
    std::optional<TLoadedRows> FLoaded;
};
