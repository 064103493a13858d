/*
 * Registers the spreadsheet options class and the adaptive reader class with TRttiUtil, one call
 * each.
 */
#include "spreadsheet/USpreadsheetClasses.h"

#include "frame/base/URttiUtil.h"
#include "spreadsheet/UAdaptiveExcelReader.h"
#include "spreadsheet/UExcelSourceOptions.h"

void RegisterSpreadsheetClasses()
{
    TRttiUtil::RegisterClassType<TExcelSourceOptions>();
    TRttiUtil::RegisterClassType<TAdaptiveExcelReader>();
}
