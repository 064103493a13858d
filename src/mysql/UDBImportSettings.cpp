/*
 * Keeps one import setting in a static field and moves it between memory and config.ini, so a
 * changed value outlives the run only once Save has been called.
 */
#include "mysql/UDBImportSettings.h"

#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogger.h"
#include "frame/base/UMyIniFile.h"
#include "frame/base/USystemUtil.h"

#include <QFileInfo>

namespace {
const QString kSection = QStringLiteral("DBImport");
const QString kDefaultFieldTypeKey = QStringLiteral("DefaultFieldType");
}  // namespace

QString TDBImportSettings::DefaultFieldType;

QString TDBImportSettings::ConfigFileName()
{
    return GetAppDataSubFolderForReading(QStringLiteral("Rondelo")) + QStringLiteral("config.ini");
}

void TDBImportSettings::Load()
{
    try {
        const QString fileName = ConfigFileName();
        if (!QFileInfo::exists(fileName))
            return;
        // A file without this key gives an empty string and so clears the field, whereas a missing
        // file has already returned above and left it alone.
        DefaultFieldType = TMyIniFile(fileName).ReadString(kSection, kDefaultFieldTypeKey, QString());
    } catch (const Exception &e) {
        TLog::GetGlobalLogger()->Error(QStringLiteral("TDBImportSettings.Load: ") + e.Message());
    }
}

void TDBImportSettings::Save()
{
    TMyIniFile(ConfigFileName()).WriteString(kSection, kDefaultFieldTypeKey, DefaultFieldType);
}
