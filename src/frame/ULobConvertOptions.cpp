/*
 * Keeps the two export flags of a database source, compares and copies them, and stores them as
 * booleans in one section of a session file.
 */
#include "frame/ULobConvertOptions.h"

#include "frame/base/UMyIniFile.h"

#include <QFileInfo>

bool TLobConvertOptions::IsEqual(const TDataConvertModel &other) const
{
    // A model of another type gives null here and so counts as different.
    const auto *lob = dynamic_cast<const TLobConvertOptions *>(&other);
    return lob && lob->ExportClob == ExportClob && lob->ExportBlob == ExportBlob;
}

void TLobConvertOptions::Assign(const TLobConvertOptions &source)
{
    ExportClob = source.ExportClob;
    ExportBlob = source.ExportBlob;
}

void TLobConvertOptions::SaveToFile(const QString &fileName, const QString &section)
{
    TMyIniFile ini(fileName);
    ini.WriteBool(section, QStringLiteral("ExportBlob"), ExportBlob);
    ini.WriteBool(section, QStringLiteral("ExportClob"), ExportClob);
}

void TLobConvertOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    const TMyIniFile ini(QFileInfo(fileName).absoluteFilePath());
    // A key absent from the section reads as false, which replaces the flag's current value.
    ExportBlob = ini.ReadBool(section, QStringLiteral("ExportBlob"), false);
    ExportClob = ini.ReadBool(section, QStringLiteral("ExportClob"), false);
}
