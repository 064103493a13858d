/*
 * Stores the sheet choice and header flag of a spreadsheet source in the session file, sets up the
 * reader from them and fills the preview grid. ConfigDataReader hands file, sheet and header flag
 * to the reader, then takes the item name from the sheet the reader ended up with. The preview
 * reads through the general reader interface and moves that reader forward as it goes.
 */
#include "spreadsheet/UExcelSourceOptions.h"

#include "frame/UIniHelpers.h"
#include "frame/base/URttiUtil.h"
#include "frame/base/UStringUtil.h"
#include "spreadsheet/UAdaptiveExcelReader.h"

#include <algorithm>

namespace {

bool IsAllSheetsName(const QString &name)
{
    return name.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0;
}

}  // namespace

void TExcelSourceOptions::SetSheet(const QString &name)
{
    Sheet = name;
    // No name means the first sheet, whatever it is called: the item keeps the file's name then.
    if (!IsAllSheetsName(name) && !name.isEmpty())
        ItemName = QString(name).remove(u'$');
}

void TExcelSourceOptions::SaveToFile(const QString &fileName, const QString &section)
{
    TFileSourceOptions::SaveToFile(fileName, section);
    TMyIniFile ini(fileName);
    // The reader takes one enclosing pair of quotes off, so a name quoted itself gets one more.
    const bool quoted = Sheet.size() >= 2 && Sheet.startsWith(u'\'') && Sheet.endsWith(u'\'');
    // The size test above keeps a name that is a single quote from counting as a pair. A sheet
    // called 'Data' is written as ''Data'', and loading takes the outer pair off again.
    ini.WriteString(section, QStringLiteral("Sheet"), quoted ? QStringLiteral("'") + Sheet + QStringLiteral("'") : Sheet);
    // Loading takes any number other than 0 as true, and a missing key as no header.
    ini.WriteString(section, QStringLiteral("Header"), HasHeader ? QStringLiteral("-1") : QStringLiteral("0"));
}

void TExcelSourceOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    TFileSourceOptions::LoadFromFile(fileName, section);
    const TMyIniFile ini = SessionIniFile(fileName);
    const QString sheet = ini.ReadString(section, QStringLiteral("Sheet"), QString());
    SetSheet(sheet);
    SetSheet(UnquoteText(sheet, u'\''));
    HasHeader = ini.ReadInteger(section, QStringLiteral("Header"), 0) != 0;
}

bool TExcelSourceOptions::IsEqual(const TDataConvertModel &other) const
{
    // The cast gives null for a model of another kind, which then counts as different.
    const auto *source = dynamic_cast<const TExcelSourceOptions *>(&other);
    if (!source || Sheet != source->Sheet || HasHeader != source->HasHeader)
        return false;
    return TFileSourceOptions::IsEqual(other);
}

std::unique_ptr<TDataReader> TExcelSourceOptions::CreateDataReader()
{
    auto reader = std::make_unique<TAdaptiveExcelReader>();
    // The caller owns the reader; this pointer does not keep it alive.
    Reader = reader.get();
    return reader;
}

TAdaptiveExcelReader *TExcelSourceOptions::GetReader()
{
    return TRttiUtil::Cast<TAdaptiveExcelReader>(GetRawDataReader());
}

void TExcelSourceOptions::ConfigDataReader()
{
    TFileSourceOptions::ConfigDataReader();
    TAdaptiveExcelReader *reader = GetReader();
    // The file name has to be set before the sheet questions below, which are asked without naming
    // a file.
    reader->SetFileName(SourceFile);
    // Outside this set type the name is passed on unchecked. Within it, a sheet the workbook does
    // not list is replaced by the first one.
    if (SetType != QLatin1String("SetTypeNToN")) {
        reader->SetSheetName(Sheet);
    } else if (IsAllSheetsName(Sheet) || reader->SheetExists(Sheet)) {
        reader->SetSheetName(Sheet);
    } else {
        reader->SelectFirstSheet();
    }
    reader->SetHasHeader(GetHasHeader());
    // An empty sheet name means "the first sheet" and does not name the item; the "$" an OLE DB
    // provider adds never reaches the item name (SetSheet drops it too).
    const QString sheetName = reader->GetSheetName();
    if (!IsAllSheetsName(sheetName) && !sheetName.isEmpty())
        ItemName = QString(sheetName).remove(u'$');
}

QString TExcelSourceOptions::GetSourceDescription()
{
    if (!SourceUrl.isEmpty())
        return SourceUrl;
    return Sheet.isEmpty() ? SourceFile : SourceFile + QStringLiteral(" sheet: ") + Sheet;
}

void TExcelPreviewGrid::SetSize(int cols, int rows)
{
    ColCount = cols;
    RowCount = rows;
    // Each call starts from blank cells and default widths, so nothing of an earlier preview
    // remains. SetCell writes by index and needs a cell within this size.
    Cells = QList<QStringList>(rows, QStringList(cols));
    ColWidths = QList<int>(cols, DefaultColWidth);
}

void FillExcelPreviewGrid(TExcelPreviewGrid &grid, TDataReader &reader, int maxRows)
{
    // Never below 0, so the grid keeps at least its title row.
    const int rows = std::max(0, std::min(reader.GetRowCount(), maxRows));
    const int cols = reader.GetFieldCount();
    // One more each way for the row numbers and the titles: 10 rows of 4 columns make a grid of 5
    // by 11.
    grid.SetSize(cols + 1, rows + 1);
    if (reader.GetHasHeader()) {
        for (int i = 0; i < cols; ++i) {
            const QString name = reader.GetFieldName(i);
            grid.SetCell(i + 1, 0, name);
            // A title sets the width outright, even below the default: "ID" at font size 8 gives
            // 16, and the values below may widen it again.
            if (!name.isEmpty())
                grid.ColWidths[i + 1] = grid.FontSize * int(name.size());
        }
    }
    for (int r = 1; r <= rows; ++r) {
        grid.SetCell(0, r, QString::number(r));
        for (int i = 0; i < cols; ++i) {
            const QString value = reader.GetValue(i);
            grid.SetCell(i + 1, r, value);
            int &width = grid.ColWidths[i + 1];
            const int wanted = grid.FontSize * int(value.size());
            // At font size 8 a text of 20 characters widens a default column from 64 to 160; one
            // of 30 wants 240 and is cut to 200.
            if (width <= TExcelPreviewGrid::MaxColWidth && wanted > width)
                width = wanted;
            if (width > TExcelPreviewGrid::MaxColWidth)
                width = TExcelPreviewGrid::MaxColWidth;
        }
        // The reader is not moved past the last row shown; it stays on that row afterwards.
        if (r < rows)
            reader.Next();
    }
}
