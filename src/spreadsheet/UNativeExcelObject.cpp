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
    FBook->SetXlsxReader(std::make_unique<TXLSReadXLSX>());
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
    try {
        FBook->SetFilename(FileName);
        FBook->Read();
    } catch (const std::exception &error) {
        throw Exception(QStringLiteral("Can not read file \"") + FileName + QStringLiteral("\" as Excel file: ") +
                        ErrorMessageOf(error));
    }
    // A workbook whose damage cost every cell is damaged, not empty: saying "No sheet" would hide why.
    if (!FBook->Damage().isEmpty() && !AnySheetHasCells())
        throw Exception(QStringLiteral("Can not read file \"") + FileName + QStringLiteral("\" as Excel file: the workbook is damaged: ") +
                        FBook->Damage());
    FLoaded = stamp;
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
    sheet.CalcDimensions();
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
    const int lastCol = sheet->GetLastCol();
    for (int col = 0; col <= lastCol; ++col)
        cells << sheet->GetAsString(col, 0);
    return cells;
}

void TNativeExcelObject::SetCurrentSheet(int index)
{
    CurrentSheetIndex = index;
    FCurrent = Worksheet(index);
}

QVariant TNativeExcelObject::GetCellVariant(int row, int col)
{
    return FCurrent ? FCurrent->GetAsVariant(col - 1, row - 1) : QVariant();
}

QString TNativeExcelObject::GetCellString(int row, int col)
{
    return FCurrent ? FCurrent->GetAsString(col - 1, row - 1) : QString();
}

QString TNativeExcelObject::GetCellText(int row, int col)
{
    return FCurrent ? FCurrent->GetAsFmtString(col - 1, row - 1) : QString();
}
