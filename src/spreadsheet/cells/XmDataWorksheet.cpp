/*
 * Creates the sheets of a workbook and finds them by name; each sheet hands its name on to its
 * cell store, so renaming must go through SetName to keep both equal.
 */
#include "spreadsheet/cells/XmDataWorksheet.h"

TXmDataWorksheet::TXmDataWorksheet(int index, int sheetId, TXmDataStyleSheet *styleSheet, TXmDataSST *sst)
    : FIndex(index), FSheetId(sheetId), FCells(index, QString(), styleSheet, sst)
{
}

void TXmDataWorksheet::SetName(const QString &name)
{
    FName = name;
    FCells.SetSheetName(name);
}

// Sheet1 stays bare, while a space, underscore or accented letter brings quotes; an empty name
// stays empty.
QString TXmDataWorksheet::GetQuotedName() const
{
    for (QChar c : FName) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        if (!plain) return QLatin1Char('\'') + FName + QLatin1Char('\'');
    }
    return FName;
}

TXmDataWorksheet &TXmDataWorksheets::Add(int sheetId)
{
    const int index = Count();
    // Each sheet has its own allocation, so the returned reference survives later Adds, until
    // Clear.
    FItems.push_back(std::make_unique<TXmDataWorksheet>(index, sheetId < 0 ? index + 1 : sheetId, FStyleSheet, FSST));
    return *FItems.back();
}

int TXmDataWorksheets::IndexOf(const QString &name) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->Name().compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}
