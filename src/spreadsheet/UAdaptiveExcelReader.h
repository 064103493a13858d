#pragma once
// The workbook reader the sessions use: it chooses the OLE DB object when an installed Excel could
// serve it, else the built-in object, and tries the other one once when the first cannot open the
// file.
#include "spreadsheet/UExcelReader.h"

class TAdoExcelObject;
class TNativeExcelObject;

class TAdaptiveExcelReader : public TExcelReader {
public:
    TAdaptiveExcelReader();
    ~TAdaptiveExcelReader() override;

    void OpenFile(const QString &fileName) override;

    // The choice itself: an Excel version is recorded, and either the system is 32-bit or this
    // program and Excel share their architecture.
    static bool ShouldUseAdo(const QString &osArch, const QString &appArch, const QString &excelArch,
                             const QString &excelVersion);

    TAdoExcelObject &AdoObject() { return *FAdo; }
    TNativeExcelObject &NativeObject() { return *FNative; }

protected:
    // Asks the system (and logs what it found); a test may answer otherwise.
    virtual bool ShouldUseAdo();

private:
    void OpenWith(TExcelObject &workbook, const QString &fileName);

    std::unique_ptr<TAdoExcelObject> FAdo;
    std::unique_ptr<TNativeExcelObject> FNative;
};
