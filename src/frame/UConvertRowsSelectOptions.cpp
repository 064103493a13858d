/*
 * Keeps the row window of a session as three ini keys, compares it, and tells whether it is in
 * force.
 */
#include "frame/UConvertRowsSelectOptions.h"

#include "frame/UIniHelpers.h"

void TConvertRowsSelectOptions::SaveToFile(const QString &fileName, const QString &section)
{
    TMyIniFile ini(fileName);
    ini.WriteString(section, QStringLiteral("LoadRowsType"), LoadRowsType);
    ini.WriteInteger(section, QStringLiteral("LoadRows"), LoadRows);
    ini.WriteInteger(section, QStringLiteral("SkipRows"), SkipRows);
}

void TConvertRowsSelectOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    const TMyIniFile ini = SessionIniFile(fileName);
    // A file without this key gives an empty type, which IsPartRows does not take for a window, so
    // the whole source is loaded whatever the two numbers say.
    LoadRowsType = ini.ReadString(section, QStringLiteral("LoadRowsType"), QString());
    LoadRows = ini.ReadInteger(section, QStringLiteral("LoadRows"), 0);
    SkipRows = ini.ReadInteger(section, QStringLiteral("SkipRows"), 0);
}

bool TConvertRowsSelectOptions::IsEqual(const TDataConvertModel &other) const
{
    const auto *rows = dynamic_cast<const TConvertRowsSelectOptions *>(&other);
    return rows && LoadRowsType == rows->LoadRowsType && LoadRows == rows->LoadRows && SkipRows == rows->SkipRows;
}

bool TConvertRowsSelectOptions::IsPartRows() const
{
    // "Part", "part" and "PART" all match; "All" does not.
    return LoadRowsType.compare(QStringLiteral("part"), Qt::CaseInsensitive) == 0;
}
