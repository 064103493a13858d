#pragma once
// This program's session kinds: ".xlf" one workbook into one table ("ExcelToTable") and ".xln"
// every workbook of a folder into one table ("ExcelSetToTable"), with the role classes of the
// spreadsheet source, the folder choice and the table destination. The libraries that define
// those classes enter them in the class registry themselves.
#include "frame/UConvertSessionObjectFactory.h"

class TFenmarqSessionObjectFactory : public TConvertSessionObjectFactory {
public:
    TFenmarqSessionObjectFactory();

protected:
    void RegisterFileExtensions() override;
    void RegisterFileSettings() override;
    void RegisterDialogs() override {}
    void RegisterRoleClasses() override;
};
