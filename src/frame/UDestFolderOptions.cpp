/*
 * Keeps a destination folder and its encoding in one ini section, starting from a default folder
 * under the user's documents. The encoding is read through the file options, so both kinds of
 * destination treat older sessions alike.
 */
#include "frame/UDestFolderOptions.h"

#include "frame/UDestFileOptions.h"
#include "frame/UIniHelpers.h"
#include "frame/base/USystemUtil.h"

TDestFolderOptions::TDestFolderOptions() : DestFolder(DefaultFolder()) {}

QString TDestFolderOptions::DefaultFolder()
{
    return GetDocumentsFolder() + QStringLiteral("/export_tables");
}

void TDestFolderOptions::SaveToFile(const QString &fileName, const QString &section)
{
    TMyIniFile ini(fileName);
    ini.WriteString(section, QStringLiteral("DestFolder"), DestFolder);
    ini.WriteString(section, QStringLiteral("Encoding"), Encoding);
}

void TDestFolderOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    const TMyIniFile ini = SessionIniFile(fileName);
    DestFolder = ini.ReadString(section, QStringLiteral("DestFolder"), QString());
    // With neither key present DestFolder ends up empty: loading overwrites the constructor's
    // default and does not apply it again.
    if (DestFolder.isEmpty())
        DestFolder = ini.ReadString(section, QStringLiteral("DataFolder"), QString());
    Encoding = TDestFileOptions::ReadEncoding(ini, section);
}

bool TDestFolderOptions::IsEqual(const TDataConvertModel &other) const
{
    const auto *folder = dynamic_cast<const TDestFolderOptions *>(&other);
    return folder && DestFolder == folder->DestFolder && Encoding == folder->Encoding;
}
