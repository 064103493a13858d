/*
 * Load fills one value shared by the whole program from the ini file, without checking its range.
 * RowsPerFetch checks it on each call.
 */
#include "mysql/UDBReadSettings.h"

#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogger.h"
#include "frame/base/UMyIniFile.h"
#include "mysql/UDBImportSettings.h"

#include <QFileInfo>

int TDBReadSettings::ReadBuffer = TDBReadSettings::kDefaultReadBuffer;

void TDBReadSettings::Load()
{
    // Set before anything can fail, so a second Load that finds no file or raises does not keep
    // the number of an earlier one.
    ReadBuffer = kDefaultReadBuffer;
    try {
        const QString fileName = TDBImportSettings::ConfigFileName();
        if (!QFileInfo::exists(fileName))
            return;
        const TMyIniFile ini(fileName);
        ReadBuffer = ini.ReadInteger(QStringLiteral("DBRead"), QStringLiteral("ReadBuffer"), kDefaultReadBuffer);
        // Older versions kept the setting under [Unload].
        if (ReadBuffer == kDefaultReadBuffer)
            ReadBuffer = ini.ReadInteger(QStringLiteral("Unload"), QStringLiteral("ReadBuffer"), kDefaultReadBuffer);
    } catch (const Exception &e) {
        TLog::GetGlobalLogger()->Error(QStringLiteral("TDBReadSettings.Load: ") + e.Message());
    }
}

int TDBReadSettings::RowsPerFetch()
{
    // 0, -5 or 70000 gives 50, while 1 and 65535 pass. ReadBuffer itself keeps the number that was
    // read.
    return ReadBuffer >= 1 && ReadBuffer <= kMaxReadBuffer ? ReadBuffer : kDefaultReadBuffer;
}
