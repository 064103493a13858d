/*
 * Saves and loads a run's failed-row allowance and log file name as two keys of one ini section.
 */
#include "frame/UConvertMiscOptions.h"

#include "frame/UIniHelpers.h"

void TConvertMiscOptions::SaveToFile(const QString &fileName, const QString &section)
{
    TMyIniFile ini(fileName);
    ini.WriteInteger(section, QStringLiteral("ErrorsToAllow"), ErrorsToAllow);
    ini.WriteString(section, QStringLiteral("LogFile"), LogFile);
}

void TConvertMiscOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    const TMyIniFile ini = SessionIniFile(fileName);
    // A missing key loads as 50, while an object that was never loaded keeps 0, which means no
    // limit.
    ErrorsToAllow = ini.ReadInteger(section, QStringLiteral("ErrorsToAllow"), DefaultErrorsToAllowWhenMissing);
    LogFile = ini.ReadString(section, QStringLiteral("LogFile"), QString());
}

bool TConvertMiscOptions::IsEqual(const TDataConvertModel &other) const
{
    // A model of another class fails the cast and compares as different.
    const auto *misc = dynamic_cast<const TConvertMiscOptions *>(&other);
    return misc && LogFile == misc->LogFile && ErrorsToAllow == misc->ErrorsToAllow;
}
