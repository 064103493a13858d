#pragma once
// The field map's controllers: the base moves the grid to and from the source's column selection
// and the destination's field items; the table one fills the grid from the source columns and the
// table's fields and maps them automatically by name whenever the source or the table changes.
#include "ui/UDataConvertController.h"

class TSourceOptions;
class TDestOptions;
class TTableDestOptions;
class TFieldMapView;
class TTableFieldMapView;

class TFieldMapController : public TDataConvertController {
public:
    virtual QString MatchDateFormat(const QString &fieldName, int row);
    virtual void FillSourceFields() = 0;
    virtual void FillDestFields() = 0;
    virtual void SetDestOptions(TDestOptions *options);
    virtual void OnSourceSetChanged() = 0;
    virtual void OnDestSetChanged() = 0;

    void SetSourceOptions(TSourceOptions *options) { FSourceOptions = options; }
    // "." ":" and "\" become "_".
    static QString CleanFieldName(const QString &name);
    void MatchDateFormatToView(const QString &fieldName, int row);
    void FormatListToView();

    void DoSaveSessionOptions() override;
    void DoLoadSessionOptions() override;
    TFieldMapView *View() const;

protected:
    TSourceOptions *FSourceOptions = nullptr;
    TDestOptions *FDestOptions = nullptr;
};

class TTableFieldMapController : public TFieldMapController {
public:
    void InitUI() override;
    void SetDestOptions(TDestOptions *options) override;
    bool DoValidate() override;
    void FillSourceFields() override;
    void FillDestFields() override;
    void OnSourceSetChanged() override;
    void OnDestSetChanged() override;
    void AutoMapIfReady();
    void AutoMap();
    TTableFieldMapView *TableView() const;

private:
    void DestFieldChanged(int row);

    TTableDestOptions *FTableOptions = nullptr;
};

class TNullFieldMapController : public TFieldMapController {
public:
    void FillSourceFields() override {}
    void FillDestFields() override {}
    void OnSourceSetChanged() override {}
    void OnDestSetChanged() override {}
    void DoSaveSessionOptions() override {}
    void DoLoadSessionOptions() override {}
};
