/*
 * Keeps the destination file and its encoding as two keys of one ini section. Loading consults the
 * older key names only when the current value is empty, while saving writes the current names
 * alone.
 */
#include "frame/UDestFileOptions.h"

#include "frame/UIniHelpers.h"

QString TDestFileOptions::ReadEncoding(const TMyIniFile &ini, const QString &section)
{
    const QString encoding = ini.ReadString(section, QStringLiteral("Encoding"), QString());
    if (!encoding.isEmpty())
        return encoding;
    // With neither key present the flag reads as false, so the encoding becomes "ANSI" and is not
    // left empty.
    return ini.ReadBool(section, QStringLiteral("UseUnicode"), false) ? QStringLiteral("Unicode")
                                                                      : QStringLiteral("ANSI");
}

void TDestFileOptions::SaveToFile(const QString &fileName, const QString &section)
{
    TMyIniFile ini(fileName);
    ini.WriteString(section, QStringLiteral("DestFile"), DestFile);
    ini.WriteString(section, QStringLiteral("Encoding"), Encoding);
}

void TDestFileOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    const TMyIniFile ini = SessionIniFile(fileName);
    DestFile = ini.ReadString(section, QStringLiteral("DestFile"), QString());
    if (DestFile.isEmpty())
        DestFile = ini.ReadString(section, QStringLiteral("DataFile"), QString());
    Encoding = ReadEncoding(ini, section);
}

bool TDestFileOptions::IsEqual(const TDataConvertModel &other) const
{
    // The cast gives null for another kind of model, which then compares as unequal.
    const auto *file = dynamic_cast<const TDestFileOptions *>(&other);
    return file && DestFile == file->DestFile && Encoding == file->Encoding;
}
