/*
 * Moves the column map between the options a run uses and the grid the user edits, and proposes a
 * map when the source or the table changes. Loading fills the rows, shows the stored choices and
 * remembers both; saving either puts the remembered options back or rebuilds them from the ticked
 * rows. Selected columns and destination items belong together by position only, so both lists are
 * written together. Options and view must be in place before any of this runs.
 */
#include "ui/UFieldMapController.h"

#include "frame/UDateFormatMatcher.h"
#include "frame/UDestOptions.h"
#include "frame/USourceOptions.h"
#include "frame/base/URttiUtil.h"
#include "mysql/UDestTableOptions.h"
#include "mysql/UTableDestOptions.h"
#include "ui/UFieldMapView.h"

TFieldMapView *TFieldMapController::View() const
{
    return static_cast<TFieldMapView *>(FView.get());
}

QString TFieldMapController::MatchDateFormat(const QString &fieldName, int row)
{
    TDateFormatMatcher *matcher = FDestOptions ? FDestOptions->GetDateFormatMatcher() : nullptr;
    if (!matcher)
        return QString();
    return matcher->MatchFormat(fieldName, row, FSourceOptions->GetSampleWithoutDateValues());
}

void TFieldMapController::SetDestOptions(TDestOptions *options)
{
    FDestOptions = options;
    if (View() && options->GetDateFormatMatcher() && options->GetDateFormatMatcher()->IsEnabled())
        FormatListToView();
}

QString TFieldMapController::CleanFieldName(const QString &name)
{
    QString cleaned = name;
    for (QChar c : {QLatin1Char('.'), QLatin1Char(':'), QLatin1Char('\\')})
        cleaned.replace(c, QLatin1Char('_'));
    return cleaned;
}

void TFieldMapController::MatchDateFormatToView(const QString &fieldName, int row)
{
    View()->SetFormat(row, MatchDateFormat(fieldName, row));
}

void TFieldMapController::FormatListToView()
{
    TDateFormatMatcher *matcher = FDestOptions ? FDestOptions->GetDateFormatMatcher() : nullptr;
    View()->SetFormatList(matcher ? matcher->GetFormatNames() : QStringList());
}

// The grid is compared by content, so an edit that the user takes back by hand counts as none.
// After a real edit the remembered map is dropped, and saves write from the grid until the next
// load.
void TFieldMapController::DoSaveSessionOptions()
{
    if (FLoaded && View()->GetRowStates() == FLoaded->Shown) {
        RestoreLoadedMap();
        return;
    }
    FLoaded.reset();
    WriteMapFromView();
}

void TFieldMapController::WriteMapFromView()
{
    TFieldMapView *view = View();
    FSourceOptions->MapColumns = view->GetMapColumns();
    // With mapping off only the flag is stored; the selection and the items stay as they were.
    if (!FSourceOptions->MapColumns)
        return;
    FSourceOptions->ClearColumnSelection();
    FDestOptions->ClearItems();
    // Each ticked row adds one column and one item, which keeps the lists in step: with rows 0 and
    // 2 ticked, column 2 is the second selection and its field is item 1.
    for (int row : view->GetIncludedRows()) {
        FSourceOptions->AddSelectedColumn(row, view->GetSourceField(row));
        TDestItemInfo item;
        item.FieldName = view->GetDestField(row);
        item.DateFormat = view->GetFormat(row);
        item.NullValue = view->GetNullText(row);
        item.Flagged = view->GetKeyFlag(row);
        FDestOptions->AddItem(item);
    }
}

TFieldMapController::TLoadedMap TFieldMapController::LoadedMapOfOptions() const
{
    TLoadedMap map;
    map.MapColumns = FSourceOptions->MapColumns;
    map.SelectedIndexes = FSourceOptions->SelectedIndexes;
    map.SelectedNames = FSourceOptions->SelectedNames;
    map.FieldNames = FDestOptions->FieldNames;
    map.DateFormats = FDestOptions->DateFormats;
    map.NullValues = FDestOptions->NullValues;
    map.FlaggedNames = FDestOptions->FlaggedNames;
    return map;
}

void TFieldMapController::RestoreLoadedMap()
{
    FSourceOptions->MapColumns = FLoaded->MapColumns;
    FSourceOptions->SelectedIndexes = FLoaded->SelectedIndexes;
    FSourceOptions->SelectedNames = FLoaded->SelectedNames;
    FDestOptions->FieldNames = FLoaded->FieldNames;
    FDestOptions->DateFormats = FLoaded->DateFormats;
    FDestOptions->NullValues = FLoaded->NullValues;
    FDestOptions->FlaggedNames = FLoaded->FlaggedNames;
}

QList<int> TFieldMapController::LoadedSelection() const
{
    const int rows = View()->RowCount();
    FSourceOptions->ChooseReadColumns();
    QList<int> selection;
    // A column outside the grid keeps its place as -1, because the position also picks the
    // destination item. With 3 rows, indexes 2, 9, 0 give 2, -1, 0, so row 0 still gets the third
    // item.
    for (const QString &index : FSourceOptions->ReadIndexes) {
        const int row = index.toInt();
        selection << (row >= 0 && row < rows ? row : -1);
    }
    return selection;
}

void TFieldMapController::ShowLoadedField(int row, int position)
{
    TFieldMapView *view = View();
    if (FDestOptions->GetItemCount() == 0) {
        // No field list: the run fills the table's fields in their order, with no format or null text.
        view->SetDestField(row, DestFieldAt(position));
        view->SetFormat(row, QString());
        view->SetNullText(row, QString());
        return;
    }
    // Columns beyond the last item stay ticked, with the empty field that FillSourceFields gave
    // them.
    if (position >= FDestOptions->GetItemCount())
        return;
    view->SetDestField(row, FDestOptions->GetFieldName(position));
    view->SetFormat(row, FDestOptions->GetDateFormat(position));
    view->SetNullText(row, FDestOptions->GetNullValue(position));
    view->SetKeyFlag(row, FDestOptions->IsFieldFlagged(position));
}

void TFieldMapController::DoLoadSessionOptions()
{
    FLoaded.reset();
    TFieldMapView *view = View();
    view->SetMapColumns(FSourceOptions->MapColumns);
    if (!view->GetMapColumns())
        return;
    // The selection is checked against the row count, and ShowLoadedField looks names up in the
    // field list, so both fills come first.
    FillSourceFields();
    FillDestFields();
    const QList<int> selection = LoadedSelection();
    for (int row = 0; row < view->RowCount(); ++row) {
        const bool included = selection.contains(row);
        view->SetIncluded(row, included);
        if (!included)
            view->SetDestField(row, QString());
    }
    for (int position = 0; position < selection.size(); ++position)
        if (selection[position] >= 0)
            ShowLoadedField(selection[position], position);
    // The copy must be taken before WriteMapFromView, which rewrites the options in grid order: a
    // session that reads column 2 before column 0 would otherwise be saved as 0, 2.
    TLoadedMap loaded = LoadedMapOfOptions();
    loaded.Shown = view->GetRowStates();
    FLoaded = std::move(loaded);
    // Until the next save the options hold the map as shown, for the preview and the summary.
    WriteMapFromView();
}

TTableFieldMapView *TTableFieldMapController::TableView() const
{
    return static_cast<TTableFieldMapView *>(FView.get());
}

void TTableFieldMapController::InitUI()
{
    auto *package = TRttiUtil::Cast<TFieldMapUIPackage>(GetPackage());
    auto view = std::make_unique<TTableFieldMapView>(*package);
    view->OnDestFieldChanged = [this](int row) { DestFieldChanged(row); };
    FView = std::move(view);
    // Needs FView, so it comes after the move. Without a matcher the list is empty and the view
    // hides its format column.
    FormatListToView();
}

void TTableFieldMapController::SetDestOptions(TDestOptions *options)
{
    FDestOptions = options;
    FTableOptions = TRttiUtil::Cast<TTableDestOptions>(options);
}

bool TTableFieldMapController::DoValidate()
{
    const QString key = FTableOptions->GetUpdateKey();
    if (key.isEmpty())
        return true;
    TFieldMapView *view = View();
    for (int row : view->GetIncludedRows())
        if (view->GetDestField(row) == key)
            return true;
    TFieldMapView::ShowMessage(QStringLiteral("Please check Update Key: ") + key);
    return false;
}

void TTableFieldMapController::FillSourceFields()
{
    TFieldMapView *view = View();
    const QStringList &names = FSourceOptions->OriginNames;
    // The rows must exist before the setters below, which write into cells that SetRowCount
    // creates.
    view->SetRowCount(names.size());
    for (int row = 0; row < names.size(); ++row) {
        view->SetIncluded(row, true);
        view->SetSourceField(row, names[row]);
        view->SetDestField(row, QString());
        view->SetNullText(row, QStringLiteral("NULL"));
    }
}

QString TTableFieldMapController::DestFieldAt(int position) const
{
    return TableView()->DestFieldList().value(position);
}

void TTableFieldMapController::FillDestFields()
{
    TableView()->SetDestFieldList(FTableOptions->GetDestFieldNames());
}

void TTableFieldMapController::OnSourceSetChanged()
{
    FillSourceFields();
    AutoMapIfReady();
}

void TTableFieldMapController::OnDestSetChanged()
{
    // Emptying the fields first matters: SetDestFieldList keeps each row's index, so an old choice
    // would land on whatever field has that index in the new table.
    FillSourceFields();
    FillDestFields();
    AutoMapIfReady();
}

// Source and table may arrive in either order; the mapping starts once both sides have names.
void TTableFieldMapController::AutoMapIfReady()
{
    const int rows = View()->RowCount();
    if (!TableView()->DestFieldList().isEmpty() && rows > 0 && FSourceOptions->OriginNames.size() >= rows)
        AutoMap();
}

// Tries the trimmed name, then the cleaned name, then the field at the same position if there are
// as many fields as rows. For a column Order.Id and a field order_id the first try fails and
// Order_Id matches, as case is ignored. The last try can give two rows the same field, which the
// view's Validate refuses while both are ticked.
void TTableFieldMapController::AutoMap()
{
    TTableFieldMapView *view = TableView();
    const QStringList &fields = view->DestFieldList();
    for (int row = 0; row < view->RowCount(); ++row) {
        view->ClearDestField(row);
        const QString name = view->GetSourceField(row).trimmed();
        view->SetDestFieldWithNull(row, name);
        if (view->GetDestField(row).isEmpty())
            view->SetDestFieldWithNull(row, CleanFieldName(name));
        if (view->GetDestField(row).isEmpty() && fields.size() == view->RowCount())
            view->SetDestField(row, fields[row]);
        // A field set from code does not raise OnDestFieldChanged, so the format is matched here.
        const QString field = view->GetDestField(row);
        if (!field.isEmpty())
            MatchDateFormatToView(field, row);
    }
}

void TTableFieldMapController::DestFieldChanged(int row)
{
    MatchDateFormatToView(TableView()->GetDestField(row), row);
}
