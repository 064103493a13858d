#pragma once
// The field map's controllers: the base moves the grid to and from the source's column selection
// and the destination's field items; the table one fills the grid from the source columns and the
// table's fields and maps them automatically by name whenever the source or the table changes.
#include "ui/UDataConvertController.h"
#include "ui/UFieldMapView.h"

#include <QStringList>
#include <optional>

class TSourceOptions;
class TDestOptions;
class TTableDestOptions;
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
    // The destination's field at a position of its own order: what a session without a field list
    // writes the k-th chosen column into.
    virtual QString DestFieldAt(int position) const { return QString(); }

    TSourceOptions *FSourceOptions = nullptr;
    TDestOptions *FDestOptions = nullptr;

private:
    // The map as the session file held it, and the grid as it showed it. While the grid still shows
    // it, saving gives the file's keys back: a session that leaves its columns or its fields to each
    // run (empty "Columns" or "DestFields") keeps doing so, and chosen names stay names.
    struct TLoadedMap {
        QList<TFieldMapView::TRowState> Shown;
        bool MapColumns = false;
        QStringList SelectedIndexes;
        QStringList SelectedNames;
        QStringList FieldNames;
        QStringList DateFormats;
        QStringList NullValues;
        QStringList FlaggedNames;
    };

    // The grid rows in the order the run reads the source's columns, chosen as the run chooses
    // them; -1 where a chosen column is not in the source.
    QList<int> LoadedSelection() const;
    void ShowLoadedField(int row, int position);
    void WriteMapFromView();
    TLoadedMap LoadedMapOfOptions() const;
    void RestoreLoadedMap();

    std::optional<TLoadedMap> FLoaded;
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

protected:
    QString DestFieldAt(int position) const override;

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
