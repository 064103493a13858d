/*
 * Empties the workbook model and closes its reads; the sheets hold pointers to this object's style
 * sheet and string table.
 */
#include "spreadsheet/cells/XmManager.h"

TXmManager::TXmManager(TXLSErrorManager *errors) : FErrors(errors), FWorksheets(&FStyleSheet, &FSST) {}

TXmManager::~TXmManager() = default;

void TXmManager::Clear()
{
    FWorksheets.Clear();
    FWorkbook.Clear();
    FSST.Clear();
    FStyleSheet.Clear();
    FReading = false;
}

void TXmManager::EndRead()
{
    // Reset first, so OnAfterRead already sees IsReading() as false.
    FReading = false;
    FStyleSheet.EndRead();
    FSST.EndRead();
    if (OnAfterRead) OnAfterRead();
}

void TXmManager::SetVersion(TExcelVersion version)
{
    FVersion = version;
    FSST.SetIsBiff(version < xvExcel2007);
}
