#include "spreadsheet/UExcelReader.h"

#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "spreadsheet/UExcelObject.h"
#include "spreadsheet/xlsx/XmUtils.h"

#include <algorithm>
#include <limits>

namespace {

bool IsAllSheetsName(const QString &name)
{
    return name.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0;
}

int IndexOfName(const QStringList &names, const QString &name)
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// "A" for column 0, "AB" for column 27.
QString ColumnLetters(int col)
{
    return ColRowToRef(col, 0).chopped(1);
}

QString WithoutFirstDollar(QString name)
{
    const qsizetype at = name.indexOf(u'$');
    if (at >= 0)
        name.remove(at, 1);
    return name;
}

}  // namespace

TExcelReader::~TExcelReader() = default;

void TExcelReader::SetWorkbook(std::unique_ptr<TExcelObject> workbook)
{
    FOwnedWorkbook = std::move(workbook);
    Workbook = FOwnedWorkbook.get();
}

TExcelObject &TExcelReader::RequireWorkbook() const
{
    if (!Workbook)
        throw Exception(QStringLiteral("No workbook object to read ") + FileName);
    return *Workbook;
}

void TExcelReader::OpenFile(const QString &fileName)
{
    RequireWorkbook().Open(fileName);
}

void TExcelReader::Open()
{
    Close();
    LogFileInfo();
    // A run opens its workbook more than once (its sample, then its rows): the sheets of one file
    // are warned about once.
    if (FWarnedFile != FileName) {
        FWarnedSheets.clear();
        FWarnedFile = FileName;
    }
    OpenFile(FileName);
    SelectSheet(SheetName);
    // "ALL" stays as asked, so opening the reader again reads all sheets again.
    if (!AllSheets)
        SheetName = Workbook->SheetNames.value(CurrentSheetIndex);
    // The column titles are those of the sheet read (the first one of a stream).
    ColumnNames = Workbook->GetFirstRowByName(Workbook->SheetNames.value(CurrentSheetIndex));
    Workbook->OpenSheetData();
}

void TExcelReader::Close()
{
    if (Workbook)
        Workbook->CloseSheetData();
}

void TExcelReader::SelectSheet(const QString &name)
{
    TExcelObject &workbook = RequireWorkbook();
    if (workbook.SheetNames.isEmpty())
        throw Exception(QStringLiteral("No sheet in ") + FileName);
    if (IsAllSheetsName(name)) {
        AllSheets = true;
        SetCurrentSheet(0);
        CheckSheetEnd();
        return;
    }
    AllSheets = false;
    int index = 0;
    if (!name.isEmpty()) {
        index = IndexOfName(workbook.SheetNames, name);
        if (index < 0 && !name.contains(u'$'))
            index = IndexOfName(workbook.SheetNames, name + QStringLiteral("$"));
        else if (index < 0)
            index = IndexOfName(workbook.SheetNames, WithoutFirstDollar(name));
        if (index < 0)
            throw Exception(QStringLiteral("No Sheet \"") + name + QStringLiteral("\" in ") + FileName);
    }
    SetCurrentSheet(index);
}

void TExcelReader::SetCurrentSheet(int index)
{
    TExcelObject &workbook = RequireWorkbook();
    CurrentSheetIndex = index;
    workbook.SetCurrentSheet(index);
    FRowIndex = 1;
    SheetStartRow = 1;
    CountRows();
    if (!AllSheets || index == 0)
        FieldCount = workbook.GetCurrentFirstRow().size();
}

void TExcelReader::CountRows()
{
    TotalRows = AllSheets ? Workbook->TotalRows : Workbook->GetCurrentRowCount();
    RowCount = std::max<qint64>(TotalRows - HeaderRows(), 0);
}

int TExcelReader::HeaderRows() const
{
    if (!FHasHeader)
        return 0;
    return AllSheets ? Workbook->SheetNames.size() : 1;
}

int TExcelReader::HeadersSoFar() const
{
    if (!FHasHeader)
        return 0;
    return AllSheets ? Workbook->CurrentSheetIndex + 1 : 1;
}

qint64 TExcelReader::StreamRow() const
{
    return HeadersSoFar() + qint64(FRowIndex);
}

qint64 TExcelReader::RowInSheet() const
{
    return AllSheets ? StreamRow() - SheetStartRow + 1 : StreamRow();
}

void TExcelReader::CheckSheetEnd()
{
    if (!AllSheets)
        return;
    // A sheet holding only its title row adds no data row, so one step may pass several sheets;
    // each sheet passed moves the start by its own rows.
    while (Workbook->GetCurrentRowCount() < RowInSheet() &&
           Workbook->CurrentSheetIndex + 1 < Workbook->SheetNames.size()) {
        SheetStartRow += Workbook->GetCurrentRowCount();
        Workbook->NextSheet();
        WarnOfOtherWidth();
    }
}

// The columns of an all-sheets run are the first sheet's: a later sheet's cells left of them are
// empty, those right of them are not imported. Either is said once per sheet.
void TExcelReader::WarnOfOtherWidth()
{
    const QString name = Workbook->GetCurrentSheetName();
    const int cells = Workbook->GetCurrentFirstRow().size();
    if (cells == FieldCount || FWarnedSheets.contains(name))
        return;
    FWarnedSheets.insert(name);
    if (cells < FieldCount) {
        TLog::GetGlobalLogger()->Warn(QStringLiteral("Sheet ") + name + QStringLiteral(" of ") + FileName +
                                      QStringLiteral(" has ") + QString::number(cells) +
                                      QStringLiteral(" columns, fewer than the ") + QString::number(FieldCount) +
                                      QStringLiteral(" of the first sheet: the missing columns are read as empty"));
        return;
    }
    // A title row is no data: its titles are not imported in any sheet.
    const qint64 dropped = Workbook->CountCellsFrom(Workbook->CurrentSheetIndex, FieldCount, FHasHeader ? 1 : 0);
    if (dropped == 0)
        return;
    const QString droppedText = dropped < 0 ? QStringLiteral("its cells") : QString::number(dropped) + QStringLiteral(" non-empty cells");
    TLog::GetGlobalLogger()->Warn(QStringLiteral("Sheet %1 of %2 reaches column %3, past column %4, the last of the first sheet: "
                                                 "%5 right of column %4 were not imported")
                                      .arg(name, FileName, ColumnLetters(cells - 1), ColumnLetters(FieldCount - 1), droppedText));
}

void TExcelReader::GotoIndex(int index)
{
    if (index > RowCount)
        throw Exception(QStringLiteral("Index out range. Index: ") + QString::number(index) +
                        QStringLiteral(", Total: ") + QString::number(RowCount));
    FRowIndex = index;
    SheetStartRow = 1;
    if (AllSheets) {
        CurrentSheetIndex = 0;
        Workbook->SetCurrentSheet(0);
    }
    CheckSheetEnd();
}

bool TExcelReader::HasData()
{
    // A later sheet narrower than the first is still read: its missing cells are empty.
    if (!Workbook || FRowIndex < 1) return false;
    // A sheet still being read reads its row here, so an error of that read ends the loop instead
    // of failing one row; a sheet that turned out shorter or longer than it declared ends or goes on
    // here too (past the rows counted so far, only the sheet's read can say it is done).
    if (Workbook->ReadThroughRow(int(RowInSheet())) || FRowIndex > RowCount) CountRows();
    return FRowIndex <= RowCount;
}

void TExcelReader::Next()
{
    ++FRowIndex;
    if (FRowIndex <= RowCount)
        CheckSheetEnd();
}

int TExcelReader::GetRowCount()
{
    return int(std::min<qint64>(RowCount, std::numeric_limits<int>::max()));
}

QString TExcelReader::GetCellValue(int column)
{
    return RequireWorkbook().GetCellText(int(RowInSheet()), column + 1);
}

bool TExcelReader::GetTypedValue(int column, TCellValue &cell)
{
    FilteredCell(column, cell);
    return cell.Kind != TCellValue::ckNone;
}

QString TExcelReader::FilteredCell(int column, TCellValue &cell)
{
    if (AddFileNameColumn && column == ColumnNames.size()) {
        cell.Kind = TCellValue::ckNone;
        return GetValue(column);
    }
    return RequireWorkbook().GetCellTextAndValue(int(RowInSheet()), column + 1, cell);
}

bool TExcelReader::SourceDamaged() { return Workbook && Workbook->ValuesDamaged(); }

TRowPosition TExcelReader::GetPosition()
{
    const QString sheet = Workbook ? Workbook->GetCurrentSheetName() : QString();
    if (FPlace.isNull() || sheet != FPlaceSheet) {
        FPlaceSheet = sheet;
        FPlace = QStringLiteral(" Sheet ") + WithoutFirstDollar(sheet);
    }
    return {FPlace, RowInSheet()};
}

QString TExcelReader::GetColumnsPlace()
{
    const QString sheet = Workbook ? WithoutFirstDollar(Workbook->GetCurrentSheetName()) : SheetName;
    return QStringLiteral("sheet ") + sheet + QStringLiteral(" of ") + FileName;
}

QString TExcelReader::GetSourceDescription()
{
    return QStringLiteral("From File: ") + FileName + QStringLiteral(" Sheet ") + SheetName;
}

bool TExcelReader::SheetExists(const QString &name)
{
    OpenFile(FileName);
    return IndexOfName(Workbook->SheetNames, name) >= 0;
}

void TExcelReader::SelectFirstSheet()
{
    OpenFile(FileName);
    if (Workbook->SheetNames.isEmpty())
        throw Exception(QStringLiteral("No sheet in ") + FileName);
    SheetName = Workbook->SheetNames.first();
}

QStringList TExcelReader::GetSheetNames() const
{
    return Workbook ? Workbook->SheetNames : QStringList();
}

bool TExcelReader::GuessHasHeader()
{
    return RequireWorkbook().GuessHasHeader();
}
