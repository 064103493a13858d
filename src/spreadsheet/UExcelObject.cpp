/*
 * Loads a workbook's sheet list in a fixed order and answers questions about the current sheet
 * from what was cached then. The derived class does the file access; this code keeps counts and
 * first rows by sheet name, so they still fit after empty sheets are taken out and indexes shift.
 */
#include "spreadsheet/UExcelObject.h"

void TExcelObject::Open(const QString &fileName)
{
    SheetNames.clear();
    RowCounts.clear();
    FirstRows.clear();
    TotalRows = 0;
    CurrentSheetIndex = 0;
    FileName = fileName;
    // OpenFile takes no argument and relies on FileName being set by now.
    OpenFile();
    LoadSheets();
}

void TExcelObject::LoadSheets()
{
    LoadSheetNames();
    FilterSheetNames();
    // Counts and first rows must both be complete before the emptiness test, which may compare a
    // sheet with the first one.
    for (int i = 0; i < SheetNames.size(); ++i)
        RowCounts.insert(SheetNames[i], GetSheetRowCount(i));
    for (int i = 0; i < SheetNames.size(); ++i)
        FirstRows.insert(SheetNames[i], GetFirstRowCells(i));
    // From the last to the first, so the indexes still to be asked about stay valid.
    for (int i = SheetNames.size() - 1; i >= 0; --i)
        if (IsSheetEmpty(i))
            SheetNames.removeAt(i);
    // Only the sheets kept are summed: 100 and 50 rows beside a dropped sheet of 1 give 150.
    TotalRows = 0;
    for (const QString &name : SheetNames)
        TotalRows += RowCounts.value(name, 0);
}

bool TExcelObject::GuessHasHeader()
{
    static const QLatin1String titleEndings[] = {QLatin1String("ID"), QLatin1String("NAME"), QLatin1String("DATE")};
    // "customer_id" becomes "CUSTOMER_ID" and matches "ID"; one such cell is enough.
    for (const QString &cell : GetCurrentFirstRow()) {
        const QString upper = cell.toUpper();
        for (const QLatin1String ending : titleEndings)
            if (upper.endsWith(ending))
                return true;
    }
    return false;
}

QString TExcelObject::GetCurrentSheetName() const
{
    // An index past the last sheet gives an empty name rather than failing.
    return SheetNames.value(CurrentSheetIndex);
}

const QStringList &TExcelObject::GetFirstRowByName(const QString &name) const
{
    // Static, so the reference returned for an unknown name stays valid after the call.
    static const QStringList none;
    const auto found = FirstRows.constFind(name);
    return found == FirstRows.constEnd() ? none : found.value();
}

const QStringList &TExcelObject::GetCurrentFirstRow() const
{
    return GetFirstRowByName(GetCurrentSheetName());
}

int TExcelObject::GetCurrentRowCount() const
{
    return RowCounts.value(GetCurrentSheetName(), 0);
}
