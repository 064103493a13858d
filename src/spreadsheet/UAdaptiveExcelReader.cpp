/*
 * Opens a workbook through one of two reader objects and falls back to the other when the first
 * throws. The architecture and Excel version strings decide which goes first. Both objects live as
 * long as the reader, and the inherited Workbook pointer marks the one in use. Column names are
 * taken from the first row once an open succeeds.
 */
#include "spreadsheet/UAdaptiveExcelReader.h"

#include "frame/UIterativeConverter.h"
#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "frame/base/USystemUtil.h"
#include "spreadsheet/UAdoExcelObject.h"
#include "spreadsheet/UNativeExcelObject.h"

namespace {
void Debug(const QString &text)
{
    TLog::GetGlobalLogger()->Debug(text);
}
}  // namespace

TAdaptiveExcelReader::TAdaptiveExcelReader()
    : FAdo(std::make_unique<TAdoExcelObject>()), FNative(std::make_unique<TNativeExcelObject>())
{
    Workbook = FAdo.get();
}

TAdaptiveExcelReader::~TAdaptiveExcelReader()
{
    // The two objects are destroyed before the base class destructor runs, so the pointer is
    // cleared first and never dangles there.
    Workbook = nullptr;
}

bool TAdaptiveExcelReader::ShouldUseAdo(const QString &osArch, const QString &appArch, const QString &excelArch,
                                        const QString &excelVersion)
{
    // With x64, x64, x86 and a recorded version the result is false; with x86 as the first value,
    // the version alone is enough.
    return !excelVersion.isEmpty() && (osArch == QLatin1String("x86") || appArch == excelArch);
}

bool TAdaptiveExcelReader::ShouldUseAdo()
{
    const QString osArch = GetOSArchitecture();
    const QString appArch = GetAppArchitecture();
    const QString excelArch = GetExcelArchitecture();
    const QString excelVersion = GetExcelVersion();
    Debug(QString::asprintf("OSArch: %s, AppArch: %s, ExcelArch: %s, ExcelVersion: %s. ", qUtf8Printable(osArch),
                            qUtf8Printable(appArch), qUtf8Printable(excelArch), qUtf8Printable(excelVersion)));
    return ShouldUseAdo(osArch, appArch, excelArch, excelVersion);
}

void TAdaptiveExcelReader::OpenWith(TExcelObject &workbook, const QString &fileName)
{
    // Set before opening, so after a failure Workbook still points at the object that failed; if
    // both fail, it stays on the second.
    Workbook = &workbook;
    workbook.Open(fileName);
    ColumnNames = workbook.GetCurrentFirstRow();
}

void TAdaptiveExcelReader::OpenFile(const QString &fileName)
{
    const bool useAdo = ShouldUseAdo();
    TExcelObject &first = useAdo ? static_cast<TExcelObject &>(*FAdo) : *FNative;
    TExcelObject &second = useAdo ? static_cast<TExcelObject &>(*FNative) : *FAdo;
    Debug(useAdo ? QStringLiteral("Use AdoExcelObject") : QStringLiteral("Use NativeExcelObject"));
    try {
        OpenWith(first, fileName);
        return;
    } catch (const std::exception &error) {
        const QString firstFailure = ErrorMessageOf(error);
        Debug(firstFailure);
        Debug(useAdo ? QStringLiteral("AdoExcelObject failed, try NativeExcelObject.")
                     : QStringLiteral("NativeExcelObject failed, try AdoExcelObject."));
        try {
            OpenWith(second, fileName);
        } catch (const std::exception &secondError) {
            // Here the built-in reader ran second, so its error goes out unchanged and the first
            // failure is only in the debug log.
            if (useAdo)
                throw;
            // Without a provider the OLE DB attempt can only say that there is none, which tells
            // nothing about the file: the built-in reader's message is the whole answer.
            if (!TOleDbProviders::IsRegistered(TOleDbConnectionString::Parse(BuildExcelConnectionString(fileName)).Provider))
                throw Exception(firstFailure);
            // The provider's "not available" alone would hide why the file could not be read.
            throw Exception(firstFailure + QStringLiteral("\r\nThe OLE DB attempt failed too: ") +
                            ErrorMessageOf(secondError));
        }
    }
}
