/*
 * Reads a source's column names and first rows, and works out which columns a run reads.
 * PrepareConvert is the run's path: AfterLoad refills OriginNames and the sample,
 * ChooseReadColumns derives ReadIndexes and ReadNames from them, and the table structure gets
 * those names. GetDataReader then gives out the raw reader or a column view over it. Positions and
 * names are measured against OriginNames, so a source has to be loaded before its columns are
 * chosen.
 */
#include "frame/USourceOptions.h"

#include "frame/UDataReader.h"
#include "frame/UIniHelpers.h"
#include "frame/UPartColumnDataReader.h"
#include "frame/UTableStruct.h"
#include "frame/base/UException.h"

#include <cmath>

TSourceOptions::TSourceOptions()
    : TableStruct(std::make_unique<TTableStruct>()), FColumnAdapter(std::make_unique<TPartColumnDataReaderAdapter>())
{
}

TSourceOptions::~TSourceOptions() = default;

void TSourceOptions::SaveToFile(const QString &fileName, const QString &section)
{
    // Positions are held from 0 and filed from 1: "0" and "2" are written as "1|3", and
    // LoadFromFile takes the 1 off again. A -1 is filed as 0 and comes back as -1.
    QStringList columns;
    for (const QString &index : SelectedIndexes)
        columns << QString::number(index.toInt() + 1);
    TMyIniFile ini(fileName);
    ini.WriteString(section, QStringLiteral("Columns"), columns.join(QLatin1Char('|')));
    ini.WriteString(section, QStringLiteral("SelectedColumnNames"), SelectedNames.join(QLatin1Char('|')));
    ini.WriteBool(section, QStringLiteral("MapColumns"), MapColumns);
}

void TSourceOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    const TMyIniFile ini = SessionIniFile(fileName);
    MapColumns = ini.ReadBool(section, QStringLiteral("MapColumns"), false);
    const QString columns = ini.ReadString(section, QStringLiteral("Columns"), QString());
    // An absent or empty entry leaves the selection these options already hold; the same goes for
    // the names below.
    if (!columns.isEmpty()) {
        SelectedIndexes.clear();
        for (const QString &part : columns.split(QLatin1Char('|'))) {
            int number = 0;
            if (!TryTextToInt(part.trimmed(), number))
                throw EConvertError(QStringLiteral("'") + part + QStringLiteral("' is not a valid integer value"));
            SelectedIndexes << QString::number(number - 1);
        }
    }
    const QString names = ini.ReadString(section, QStringLiteral("SelectedColumnNames"), QString());
    if (!names.isEmpty())
        SelectedNames = names.split(QLatin1Char('|'));
}

bool TSourceOptions::IsEqual(const TDataConvertModel &other) const
{
    // Options of another class are unequal. The lists are compared item by item, so the same names
    // in another order are a difference too.
    const auto *source = dynamic_cast<const TSourceOptions *>(&other);
    if (!source || SelectedNames != source->SelectedNames || MapColumns != source->MapColumns)
        return false;
    // Columns chosen by name have their positions worked out again for every workbook a run
    // reads, and a folder's workbooks may order them otherwise: the positions the last workbook
    // left behind are no setting of the session.
    return !SelectedNames.isEmpty() || SelectedIndexes == source->SelectedIndexes;
}

void TSourceOptions::AfterLoad()
{
    // The loops below append, so without this a second load would list every column and row twice.
    ClearSample();
    PrepareSampleReader();
    TDataReader *reader = GetRawDataReader();
    reader->OpenFirst(SampleRowCount);
    const int rowCount = reader->GetRowCount();
    const int fieldCount = reader->GetFieldCount();
    for (int field = 0; field < fieldCount; ++field)
        OriginNames << reader->GetFieldName(field);
    // A reader whose row count is unknown already stands on its first row; the others are put there.
    const bool countKnown = !reader->IsRowCountUnknown();
    if (countKnown && rowCount > 0)
        reader->GotoIndex(1);
    // A source known to have 4 rows gives min(4, 10) = 4. With an unknown count the limit is
    // SampleRowCount, and HasData ends the loop sooner when the rows run out.
    const int sampleCount = countKnown ? std::min(rowCount, SampleRowCount) : SampleRowCount;
    for (int i = 0; i < sampleCount && reader->HasData(); ++i) {
        QStringList row;
        row.reserve(fieldCount);
        QByteArray kinds(fieldCount, char(TCellValue::ckNone));
        TCellValue cell;
        for (int field = 0; field < fieldCount; ++field) {
            row << reader->GetValue(field);
            // An infinite or not-a-number value keeps ckNone, so the cell goes by its text and
            // ClearValueCells leaves it in place.
            if (reader->GetTypedValue(field, cell) && std::isfinite(cell.Value))
                kinds[field] = char(cell.Kind);
        }
        SampleRows << row;
        SampleCellKinds << kinds;
        // Next is not called after the last wanted row, so the source is read no further than the
        // sample needs.
        if (i + 1 < sampleCount)
            reader->Next();
    }
    reader->Close();
}

QString TSourceOptions::Describe()
{
    return TDataConvertModel::Describe() + QStringLiteral("\r\nSource:") + GetSourceDescription();
}

std::unique_ptr<TTableStruct> TSourceOptions::CreateTableStruct()
{
    return std::make_unique<TTableStruct>();
}

TDataReader *TSourceOptions::GetRawDataReader()
{
    if (!DataReader)
        DataReader = CreateDataReader();
    return DataReader.get();
}

TDataReader *TSourceOptions::GetDataReader()
{
    // The choice has to be made before ReadsAllColumns, which tests the list that
    // ChooseReadColumns fills. A source read whole and in order needs no view in between.
    TDataReader *reader = GetRawDataReader();
    ChooseReadColumns();
    if (ReadsAllColumns())
        return reader;
    return FColumnAdapter->Wrap(reader, &ReadIndexes);
}

void TSourceOptions::PrepareSampleReader()
{
    ConfigDataReader();
}

void TSourceOptions::ApplyFieldNames()
{
    TableStruct->SetFieldNames(ReadNames);
}

// One position past the last column drops the whole selection, not that position alone. With 3
// columns, "0" and "3" leave an empty list, because 3 > 2; ChooseReadColumns then goes by the
// names, or takes every column if it has none to go by. A -1 passes this test.
void TSourceOptions::CheckSelectedColumns()
{
    const int lastColumn = OriginNames.size() - 1;
    for (const QString &index : SelectedIndexes) {
        if (index.toInt() > lastColumn) {
            SelectedIndexes.clear();
            return;
        }
    }
}

TSampleRows TSourceOptions::GetSampleWithoutDateValues() const
{
    // A copy is changed, so SampleRows keeps the texts of its date cells; the false below leaves
    // number cells alone.
    TSampleRows rows = SampleRows;
    for (int column = 0; column < OriginNames.size(); ++column)
        ClearValueCells(rows, SampleCellKinds, column, false);
    return rows;
}

namespace {

// The sample's rows cut to the selected columns, in their order; a selection that names no column of
// a row gives that cell `missing`.
template <typename Rows, typename Cell>
Rows SelectedColumnsOf(const Rows &sample, const QStringList &selectedIndexes, const Cell &missing)
{
    Rows rows;
    rows.reserve(sample.size());
    for (const auto &row : sample) {
        // Both row types, QStringList and QByteArray, can be built from a size and a fill value,
        // so one template serves texts and kinds. Indexes "2" and "-1" on a row a, b, c give c and
        // `missing`.
        typename Rows::value_type shown(selectedIndexes.size(), missing);
        for (int i = 0; i < selectedIndexes.size(); ++i) {
            bool ok = false;
            const int column = selectedIndexes.at(i).toInt(&ok);
            if (ok && column >= 0 && column < row.size())
                shown[i] = row.at(column);
        }
        rows << shown;
    }
    return rows;
}

}  // namespace

TSampleCellKinds TSourceOptions::GetReaderSampleCellKinds()
{
    if (ReadsAllColumns())
        return SampleCellKinds;
    return SelectedColumnsOf(SampleCellKinds, ReadIndexes, char(TCellValue::ckNone));
}

TSampleRows TSourceOptions::GetReaderSampleRows()
{
    if (ReadsAllColumns())
        return SampleRows;
    return SelectedColumnsOf(SampleRows, ReadIndexes, QString());
}

bool TSourceOptions::GetHasHeader()
{
    return true;
}

void TSourceOptions::BeforePrepareConvert() {}

int TSourceOptions::IndexOfColumn(const QString &name)
{
    // Where names differ in letter case only, the first position wins.
    for (int i = 0; i < OriginNames.size(); ++i) {
        if (OriginNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TSourceOptions::InitTableStruct()
{
    ApplyFieldNames();
}

void TSourceOptions::PrepareConvert()
{
    // AfterLoad has to precede the column steps, which compare against the OriginNames it refills.
    // The reader is configured again at the end, since a derived class may have set it up
    // otherwise for the sample in PrepareSampleReader.
    BeforePrepareConvert();
    AfterLoad();
    CheckSelectedColumns();
    // The columns are chosen into a list of the run's own: the options are shared by every
    // workbook of a set and saved as loaded, so one workbook's columns must not become the next
    // one's selection.
    ChooseReadColumns();
    ApplyFieldNames();
    ConfigDataReader();
}

void TSourceOptions::ChooseReadColumns()
{
    ReadIndexes.clear();
    ReadNames.clear();
    // Without a header the saved "names" are the first row's values, which need not be unique and
    // need not be there in the next workbook: positions alone decide.
    const bool byNames = GetHasHeader() && !SelectedNames.isEmpty();
    // With positions held, every column is read only if names count and match all of OriginNames;
    // without positions, every column is read unless names count. So positions without usable
    // names reach the last branch, and names without positions reach the middle one even when they
    // list every column.
    const bool everyColumn = HoldsColumnSelection() ? byNames && IsAllColumnsSelected() : !byNames;
    if (everyColumn) {
        for (int i = 0; i < OriginNames.size(); ++i)
            ReadIndexes << QString::number(i);
        ReadNames = OriginNames;
    } else if (byNames) {
        // A name the source lacks gives -1 but keeps its place, so ReadIndexes and ReadNames stay
        // equally long. Names A, C on a source with columns C, B give "-1", "0".
        for (const QString &name : SelectedNames)
            ReadIndexes << QString::number(IndexOfColumn(name));
        ReadNames = SelectedNames;
    } else {
        ReadIndexes = SelectedIndexes;
        ReadNames = GetSelectedColumnNames();
    }
}

bool TSourceOptions::ReadsAllColumns() const
{
    if (ReadIndexes.size() != OriginNames.size())
        return false;
    // The order counts as well as the number: three columns read as 0, 2, 1 still need the view.
    for (int i = 0; i < ReadIndexes.size(); ++i) {
        if (ReadIndexes[i] != QString::number(i))
            return false;
    }
    return true;
}

void TSourceOptions::ClearSample()
{
    OriginNames.clear();
    SampleRows.clear();
    SampleCellKinds.clear();
    TableStruct->Clear();
}

QStringList TSourceOptions::GetSelectedColumnNames() const
{
    QStringList names;
    for (const QString &index : SelectedIndexes) {
        const int column = index.toInt();
        // A position outside the source gives an empty name, so that the result lines up with
        // SelectedIndexes item for item.
        names << (column >= 0 && column < OriginNames.size() ? OriginNames[column] : QString());
    }
    return names;
}

void TSourceOptions::SelectedIndexesFromNames()
{
    // Without names the positions stay as they are; with names they are replaced, a missing column
    // becoming -1.
    if (SelectedNames.isEmpty())
        return;
    SelectedIndexes.clear();
    for (const QString &name : SelectedNames)
        SelectedIndexes << QString::number(IndexOfColumn(name));
}

void TSourceOptions::SelectAllColumns()
{
    SelectedIndexes.clear();
    for (int i = 0; i < OriginNames.size(); ++i)
        SelectedIndexes << QString::number(i);
    SelectedNames = OriginNames;
}

bool TSourceOptions::IsAllColumnsSelected()
{
    // The joined texts are compared, so order and letter case count here, though IndexOfColumn
    // ignores case. Without a header or names only the number of columns is compared.
    if (GetHasHeader() && !SelectedNames.isEmpty())
        return SelectedNames.join(QStringLiteral("\r\n")).trimmed() == OriginNames.join(QStringLiteral("\r\n")).trimmed();
    return SelectedIndexes.size() == OriginNames.size();
}

int TSourceOptions::IndexOfSelectedColumn(int index) const
{
    return SelectedIndexes.indexOf(QString::number(index));
}

void TSourceOptions::ClearColumnSelection()
{
    SelectedIndexes.clear();
    SelectedNames.clear();
}

void TSourceOptions::AddSelectedColumn(int index, const QString &name)
{
    SelectedIndexes << QString::number(index);
    SelectedNames << name;
}

void TSourceOptions::ClearSelectionUnlessMapped()
{
    if (!MapColumns)
        ClearColumnSelection();
}

QStringList TSourceOptions::GetFieldTypeTexts() const
{
    return TableStruct->GetFieldTypeTexts();
}

void TSourceOptions::FreeDataReader()
{
    // The view goes before the reader it lies over. A new adapter takes its place because
    // GetDataReader uses it without a null test. Readers handed out earlier must not be used after
    // this; GetRawDataReader makes a new one at the next call.
    FColumnAdapter = std::make_unique<TPartColumnDataReaderAdapter>();
    DataReader.reset();
}
