#include "spreadsheet/UNativeExcelObject.h"

#include "frame/UIterativeConverter.h"
#include "frame/base/UException.h"
#include "spreadsheet/cells/XLSBook.h"
#include "spreadsheet/xls/BIFFBook.h"
#include "spreadsheet/xlsx/XLSReadXLSX.h"

#include <QFile>
#include <algorithm>

#include <sys/stat.h>

TNativeExcelObject::TNativeExcelObject() : FBook(std::make_unique<TXLSBook>())
{
    FBook->SetBiffReader(std::make_unique<TBIFFBook>());
    auto xlsx = std::make_unique<TXLSReadXLSX>();
    xlsx->SetEarlyRows(true);
    FBook->SetXlsxReader(std::move(xlsx));
}

TNativeExcelObject::~TNativeExcelObject() = default;

TNativeExcelObject::TFileStamp TNativeExcelObject::StampOf(const QString &path)
{
    TFileStamp stamp;
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0) return stamp;
    stamp.Path = path;
    stamp.Device = qint64(info.st_dev);
    stamp.Inode = qint64(info.st_ino);
    stamp.Size = qint64(info.st_size);
    stamp.ModifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

void TNativeExcelObject::OpenFile()
{
    FCurrent = nullptr;
    const TFileStamp stamp = StampOf(FileName);
    if (stamp.Size >= 0 && stamp == FLoaded) return;
    FLoaded = TFileStamp();
    FMeasured.clear();
    FReadOnSheet = nullptr;
    FRowsComplete = 0;
    FLastValueRow = -1;
    FOnDeclaredArea = false;
    FFailure.clear();
    try {
        FBook->SetFilename(FileName);
        FBook->Read();
    } catch (const std::exception &error) {
        ReadFailed(error);
    }
    const TXLSReadProgress progress = FBook->ReadProgress();
    if (progress.Sheet >= 0) {
        FReadOnSheet = &FBook->GetItems(progress.Sheet);
        FRowsComplete = progress.RowsComplete;
        FLastValueRow = progress.LastValueRow;
    }
    // A workbook whose damage cost every cell is damaged, not empty: saying "No sheet" would hide why.
    // (The cells are looked at first: a sheet still being read may yet report damage.)
    if (!AnySheetHasCells() && !FBook->Damage().isEmpty())
        throw Exception(QStringLiteral("Can not read file \"") + FileName + QStringLiteral("\" as Excel file: the workbook is damaged: ") +
                        FBook->Damage());
    FLoaded = stamp;
}

void TNativeExcelObject::ReadFailed(const std::exception &error)
{
    FLoaded = TFileStamp();
    throw Exception(QStringLiteral("Can not read file \"") + FileName + QStringLiteral("\" as Excel file: ") +
                    ErrorMessageOf(error));
}

void TNativeExcelObject::ReadOn()
{
    try {
        FBook->ReadOn();
    } catch (const std::exception &error) {
        if (!FOnDeclaredArea) {
            // nothing was handed on yet: the file fails as a whole-sheet read fails
            FReadOnSheet = nullptr;
            ReadFailed(error);
        }
        FLoaded = TFileStamp();
        FRowsComplete = FBook->RowsBeforeFailure();
        FLastValueRow = std::max(FLastValueRow, FBook->LastValueRowBeforeFailure());
        FFailure = QStringLiteral("Can not read file \"") + FileName + QStringLiteral("\" as Excel file: ") + ErrorMessageOf(error);
        return;
    }
    AfterReadOn();
}

void TNativeExcelObject::AfterReadOn()
{
    const TXLSReadProgress progress = FBook->ReadProgress();
    if (progress.Sheet >= 0) {
        FRowsComplete = progress.RowsComplete;
        FLastValueRow = progress.LastValueRow;
        // An area written before the last rows were added (a stale dimension) is no bound: the
        // sheet grows with its values, as a whole-sheet read would measure it.
        if (FOnDeclaredArea && FReadOnSheet && FLastValueRow > FReadOnSheet->GetLastRow()) {
            FBook->Model().Worksheets().GetItems(progress.Sheet).Cells().Dimension().LastRow = FLastValueRow;
            Recount(*FReadOnSheet, FLastValueRow + 1);
        }
        return;
    }
    TXLSWorksheet *sheet = FReadOnSheet;
    FReadOnSheet = nullptr;
    if (!sheet || !FOnDeclaredArea) return;
    // The sheet is done: its size is now measured as for any other; it may end before the area it
    // declared, or after it.
    FOnDeclaredArea = false;
    if (!TakeValueExtent(*sheet, FBook->EndProgress())) sheet->CalcDimensions();
    Recount(*sheet, std::max(sheet->GetLastRow() + 1, 0));
}

bool TNativeExcelObject::TakeValueExtent(TXLSWorksheet &sheet, const TXLSReadProgress &end)
{
    // The read saw every value stored, and no empty cell that may have replaced one: the extent of
    // its values is what a walk over the stored cells would measure, without the walk over a big
    // sheet while the last rows wait for it.
    if (end.BlankOutOfOrder || end.LastValueRow < 0) return false;
    TXLSDimension &dimension = sheet.Data().Cells().Dimension();
    dimension.FirstRow = end.FirstValueRow;
    dimension.LastRow = end.LastValueRow;
    dimension.FirstCol = end.FirstValueCol;
    dimension.LastCol = end.LastValueCol;
    return true;
}

void TNativeExcelObject::Recount(TXLSWorksheet &sheet, int rows)
{
    const auto counted = RowCounts.find(sheet.GetName());
    if (counted != RowCounts.end() && counted.value() != rows) {
        TotalRows += rows - counted.value();
        counted.value() = rows;
    }
}

void TNativeExcelObject::ReadThrough(int row)
{
    while (FReadOnSheet) {
        // A row past the last value is only handed on once a later value shows the sheet goes on:
        // the declared area may end with empty rows that a measured sheet does not have. A failure
        // shows nothing of the kind.
        const bool known = row < FRowsComplete && (!FOnDeclaredArea || row <= FLastValueRow);
        if (!FFailure.isEmpty()) {
            if (known) return;
            throw Exception(FFailure);
        }
        if (known) break;
        ReadOn();
    }
    FBook->RelyOn(row + 1, false);
}

bool TNativeExcelObject::ReadThroughRow(int row)
{
    if (!FReadOnSheet || FCurrent != FReadOnSheet || (row - 1 < FRowsComplete && row - 1 <= FLastValueRow)) return false;
    const qint64 before = TotalRows;
    ReadThrough(row - 1);
    return TotalRows != before;
}

bool TNativeExcelObject::TakeDeclaredArea(TXLSWorksheet &sheet)
{
    if (&sheet != FReadOnSheet) return false;
    while (FReadOnSheet && FRowsComplete < RowsToTrustArea) ReadOn();
    if (!FReadOnSheet) return false;
    if (!AreaBorneOut(FBook->ReadProgress()) && !TakeMeasuredArea()) return false;
    const TXLSReadProgress p = FBook->ReadProgress();
    FBook->RelyOn(0, true);
    FOnDeclaredArea = true;
    TXLSDimension &dimension = FBook->Model().Worksheets().GetItems(p.Sheet).Cells().Dimension();
    dimension.FirstRow = 0;
    dimension.FirstCol = 0;
    dimension.LastRow = p.DeclaredLastRow;
    dimension.LastCol = p.DeclaredLastCol;
    return true;
}

bool TNativeExcelObject::AreaBorneOut(const TXLSReadProgress &p)
{
    // The area is trusted only when the values so far reach its last column exactly: an area that
    // also covers formatted empty cells would add columns that a measured sheet does not have. An
    // empty cell out of order may have replaced a value in that column.
    return p.HasDeclaredArea && !p.BlankOutOfOrder && p.LastValueCol == p.DeclaredLastCol && p.LastValueRow <= p.DeclaredLastRow;
}

bool TNativeExcelObject::TakeMeasuredArea()
{
    // The scan runs ahead of the parse, which goes on meanwhile. It has ended by the time the parse
    // has read the whole part, so a sheet is never done here while its scan still runs.
    TXLSMeasuredExtent extent = FBook->MeasureExtent();
    while (FReadOnSheet && extent.State == TXLSMeasuredExtent::Measuring) {
        ReadOn();
        extent = FBook->MeasureExtent();
    }
    if (!FReadOnSheet || extent.State != TXLSMeasuredExtent::Known) return false;
    FBook->TakeArea(extent.LastCol, extent.LastRow);
    return AreaBorneOut(FBook->ReadProgress());
}

bool TNativeExcelObject::AnySheetHasCells()
{
    for (int i = 0; i < FBook->GetCount(); ++i) {
        TXLSWorksheet &sheet = FBook->GetItems(i);
        EnsureDimensions(sheet);
        if (sheet.GetLastRow() >= 0) return true;
    }
    return false;
}

TXLSWorksheet *TNativeExcelObject::Worksheet(int index)
{
    if (index < 0 || index >= SheetNames.size())
        return nullptr;
    const QString &name = SheetNames[index];
    for (int i = 0; i < FBook->GetCount(); ++i)
        if (FBook->GetItems(i).GetName() == name)
            return &FBook->GetItems(i);
    return nullptr;
}

void TNativeExcelObject::LoadSheetNames()
{
    for (int i = 0; i < FBook->GetCount(); ++i)
        SheetNames << FBook->GetItems(i).GetName();
}

void TNativeExcelObject::EnsureDimensions(TXLSWorksheet &sheet)
{
    // Walking every cell of a big sheet is not free, and the sheet list asks for its dimensions
    // three times; the book does not change until it is read again.
    if (FMeasured.contains(&sheet)) return;
    if (&sheet == FReadOnSheet && !TakeDeclaredArea(sheet))
        while (FReadOnSheet) ReadOn();
    if (!FOnDeclaredArea || &sheet != FReadOnSheet) sheet.CalcDimensions();
    FMeasured.insert(&sheet);
}

bool TNativeExcelObject::IsSheetEmpty(int index)
{
    return GetSheetRowCount(index) == 0;
}

int TNativeExcelObject::GetSheetRowCount(int index)
{
    TXLSWorksheet *sheet = Worksheet(index);
    if (!sheet)
        return 0;
    EnsureDimensions(*sheet);
    // A sheet without cells reports a large negative last row.
    return std::max(sheet->GetLastRow() + 1, 0);
}

QStringList TNativeExcelObject::GetFirstRowCells(int index)
{
    QStringList cells;
    TXLSWorksheet *sheet = Worksheet(index);
    if (!sheet)
        return cells;
    EnsureDimensions(*sheet);
    if (sheet == FReadOnSheet) ReadThrough(0);
    const int lastCol = sheet->GetLastCol();
    for (int col = 0; col <= lastCol; ++col)
        cells << sheet->GetAsString(col, 0);
    return cells;
}

qint64 TNativeExcelObject::CountCellsFrom(int index, int col, int row)
{
    TXLSWorksheet *sheet = Worksheet(index);
    if (!sheet)
        return 0;
    // Only a sheet read to its end has all its cells to count; one whose read failed counts
    // what was read before (the failure ends the run when its row comes).
    while (sheet == FReadOnSheet && FFailure.isEmpty()) ReadOn();
    return sheet->CountCellsFrom(col, row);
}

bool TNativeExcelObject::ValuesDamaged() const { return FBook->ValuesDamaged(); }

void TNativeExcelObject::SetCurrentSheet(int index)
{
    CurrentSheetIndex = index;
    FCurrent = Worksheet(index);
}

void TNativeExcelObject::EnsureRowRead(int row)
{
    if (FCurrent && FCurrent == FReadOnSheet && (row - 1 >= FRowsComplete || row - 1 > FLastValueRow)) ReadThrough(row - 1);
}

QVariant TNativeExcelObject::GetCellVariant(int row, int col)
{
    EnsureRowRead(row);
    return FCurrent ? FCurrent->GetAsVariant(col - 1, row - 1) : QVariant();
}

QString TNativeExcelObject::GetCellString(int row, int col)
{
    EnsureRowRead(row);
    return FCurrent ? FCurrent->GetAsString(col - 1, row - 1) : QString();
}

QString TNativeExcelObject::GetCellText(int row, int col)
{
    EnsureRowRead(row);
    return FCurrent ? FCurrent->GetAsFmtString(col - 1, row - 1) : QString();
}

QString TNativeExcelObject::GetCellTextAndValue(int row, int col, TCellValue &cell)
{
    EnsureRowRead(row);
    if (FCurrent)
        return FCurrent->GetAsFmtString(col - 1, row - 1, cell);
    cell.Kind = TCellValue::ckNone;
    return QString();
}
