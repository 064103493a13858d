/*
 * Keeps the settings for writing binary values to separate files and derives each row's path from
 * them. Saving, loading, comparing and copying run the base class's part too. The path methods
 * only build text; PrepareFolder alone touches the disk, creating the folder GetBlobFileName's
 * path lies in.
 */
#include "mysql/UBlobUnloadOptions.h"

#include "frame/UIniHelpers.h"
#include "frame/base/UException.h"

#include <QDir>

namespace {

QString EightDigits(int number)
{
    return QStringLiteral("%1").arg(number, 8, 10, QLatin1Char('0'));
}

}  // namespace

void TBlobUnloadOptions::SaveToFile(const QString &fileName, const QString &section)
{
    TLobConvertOptions::SaveToFile(fileName, section);
    TMyIniFile ini = SessionIniFile(fileName);
    ini.WriteBool(section, QStringLiteral("ToSeparateFile"), ToSeparateFile);
    ini.WriteString(section, QStringLiteral("FolderRoot"), FolderRoot);
    ini.WriteInteger(section, QStringLiteral("FolderFileCount"), FolderFileCount);
}

void TBlobUnloadOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    TLobConvertOptions::LoadFromFile(fileName, section);
    const TMyIniFile ini = SessionIniFile(fileName);
    // A section without these keys gives no separate files, an empty root and 1000 files per
    // folder.
    ToSeparateFile = ini.ReadBool(section, QStringLiteral("ToSeparateFile"), false);
    FolderRoot = ini.ReadString(section, QStringLiteral("FolderRoot"), QString());
    FolderFileCount = ini.ReadInteger(section, QStringLiteral("FolderFileCount"), kDefaultFolderFileCount);
}

bool TBlobUnloadOptions::IsEqual(const TDataConvertModel &other) const
{
    // Options of another type give null here and so compare unequal.
    const auto *blob = dynamic_cast<const TBlobUnloadOptions *>(&other);
    return blob && TLobConvertOptions::IsEqual(other) && blob->ToSeparateFile == ToSeparateFile &&
           blob->FolderRoot == FolderRoot && blob->FolderFileCount == FolderFileCount;
}

void TBlobUnloadOptions::Assign(const TLobConvertOptions &source)
{
    TLobConvertOptions::Assign(source);
    // A source of another type leaves these three fields as they were.
    if (const auto *blob = dynamic_cast<const TBlobUnloadOptions *>(&source)) {
        ToSeparateFile = blob->ToSeparateFile;
        FolderRoot = blob->FolderRoot;
        FolderFileCount = blob->FolderFileCount;
    }
}

QString TBlobUnloadOptions::SubFolder(int row) const
{
    // A count of 0 from a hand-edited session would divide by zero.
    const int perFolder = FolderFileCount < 1 ? 1 : FolderFileCount;
    // With 1000 files per folder, row 2500 goes to folder 00000002 as file 00002500.
    return FolderRoot + QLatin1Char('/') + EightDigits(row / perFolder);
}

QString TBlobUnloadOptions::GetBlobFileName(int row) const
{
    return SubFolder(row) + QLatin1Char('/') + EightDigits(row);
}

void TBlobUnloadOptions::PrepareFolder(int row) const
{
    const QString folder = SubFolder(row);
    // mkpath creates missing parents too and succeeds on an existing folder, so repeated calls for
    // rows sharing one are fine.
    if (!QDir().mkpath(folder))
        throw EInOutError(QStringLiteral("Cannot create \"") + folder + QLatin1Char('"'));
}
