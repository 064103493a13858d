/*
 * Keeps the settings of a folder import in a session file and turns the folder into a list of
 * items. Loading reads the keys, gives the scanner the mask and the paths to pass over, and
 * rescans. The scanner then holds absolute paths, while a second list holds the same files
 * relative to the data folder. The two name functions convert between these forms, and selecting,
 * finding and moving a file go through the full one. After a run, the names of the converted items
 * come back here so that their files can be moved.
 */
#include "frame/UFolderChoiceOptions.h"

#include "frame/UFileSourceOptions.h"
#include "frame/UIniHelpers.h"
#include "frame/base/ULog.h"
#include "frame/base/URttiUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Strips every leading slash, so that joining the result to a folder does not double the
// separator: "//sub/a.xls" becomes "sub/a.xls".
QString WithoutLeadingSeparators(QString name)
{
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    return name;
}

} // namespace

void TFolderChoiceOptions::SaveToFile(const QString &fileName, const QString &section)
{
    TMyIniFile ini(fileName);
    ini.WriteString(section, QStringLiteral("DataFolder"), DataFolder);
    ini.WriteBool(section, QStringLiteral("Recursive"), Recursive);
    ini.WriteString(section, QStringLiteral("Filter"), Filter);
    ini.WriteBool(section, QStringLiteral("MoveFiles"), MoveFiles);
    ini.WriteString(section, QStringLiteral("MoveToFolder"), MoveToFolder);
    // A reopened session must fill a field mapped to the file name as the first run did.
    ini.WriteBool(section, QStringLiteral("AddFileNameColumn"), AddFileNameColumn);
    ini.WriteBool(section, QStringLiteral("FileNameWithoutExt"), FileNameWithoutExt);
}

void TFolderChoiceOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    const TMyIniFile ini = SessionIniFile(fileName);
    DataFolder = ini.ReadString(section, QStringLiteral("DataFolder"), QString());
    Recursive = ini.ReadBool(section, QStringLiteral("Recursive"), false);
    // The key's presence decides, not its content: a Filter stored empty stays empty, and the
    // scanner then matches with "*".
    if (ini.ValueExists(section, QStringLiteral("Filter"))) {
        Filter = ini.ReadString(section, QStringLiteral("Filter"), QString());
    } else {
        // Sessions of older versions kept a bare extension, "all" for every file.
        const QString ext = ini.ReadString(section, QStringLiteral("Ext"), QString());
        // An old "xls" becomes "*.xls"; an absent or empty key is treated like "all" and gives
        // "*.*".
        Filter = !ext.isEmpty() && ext != QStringLiteral("all") ? QStringLiteral("*.") + ext : QStringLiteral("*.*");
    }
    MoveFiles = ini.ReadBool(section, QStringLiteral("MoveFiles"), false);
    MoveToFolder = ini.ReadString(section, QStringLiteral("MoveToFolder"), QString());
    AddFileNameColumn = ini.ReadBool(section, QStringLiteral("AddFileNameColumn"), false);
    FileNameWithoutExt = ini.ReadBool(section, QStringLiteral("FileNameWithoutExt"), false);
    // The files this session writes itself must never come back as workbooks: its run log and the
    // SQL file it may write instead of the table (keys of the same section).
    FScanner.SetExcludedFiles({ini.ReadString(section, QStringLiteral("LogFile"), QString()),
                               ini.ReadString(section, QStringLiteral("SaveToSqlFile"), QString())});
    // Comes last because the scan uses the folder, mask, recursion and exclusions set above.
    AfterLoad();
}

bool TFolderChoiceOptions::IsEqual(const TDataConvertModel &other) const
{
    // A model of another type makes the cast yield null and so compares unequal.
    const auto *folder = dynamic_cast<const TFolderChoiceOptions *>(&other);
    return folder && DataFolder == folder->DataFolder && Filter == folder->Filter && Recursive == folder->Recursive &&
           AddFileNameColumn == folder->AddFileNameColumn && FileNameWithoutExt == folder->FileNameWithoutExt;
}

// Rebuilds the relative names in scan order, so position i in both lists is the same file. Rescan
// by itself refreshes only the scanner's list.
void TFolderChoiceOptions::AfterLoad()
{
    Rescan();
    FRelativeNames.clear();
    for (const QString &file : FScanner.GetFiles())
        FRelativeNames << GetRelativeName(file);
}

void TFolderChoiceOptions::Rescan()
{
    // Scan appends to the list and returns at once for an empty folder, so without this the old
    // files would be doubled or linger.
    FScanner.Clear();
    // An empty folder is passed on empty: with the slash added it would become "/" and the scan
    // would start at the file-system root.
    FScanner.SetFolder(DataFolder.isEmpty() ? QString() : DataFolder + QLatin1Char('/'));
    FScanner.SetFilter(Filter);
    FScanner.SetRecursive(Recursive);
    FScanner.Scan();
}

// Cuts everything up to the end of the folder, then the separators: under "/data",
// "/data/sub/a.xls" gives "sub/a.xls". A path that does not contain the folder comes back
// unchanged.
QString TFolderChoiceOptions::GetRelativeName(const QString &fullPath)
{
    if (DataFolder.isEmpty())
        return fullPath;
    const int at = fullPath.indexOf(DataFolder);
    if (at < 0)
        return fullPath;
    return WithoutLeadingSeparators(fullPath.mid(at + DataFolder.size()));
}

// The reverse of GetRelativeName: under "/data", "sub/a.xls" gives "/data/sub/a.xls". A name that
// already contains the folder is taken as full, so callers may pass either form.
QString TFolderChoiceOptions::GetFullName(const QString &name)
{
    if (!DataFolder.isEmpty() && name.contains(DataFolder))
        return name;
    const QString folder = DataFolder.endsWith(QLatin1Char('/')) ? DataFolder : DataFolder + QLatin1Char('/');
    return folder + WithoutLeadingSeparators(name);
}

void TFolderChoiceOptions::SelectItem(TSourceOptions *sourceOptions, int index)
{
    auto *fileOptions = TRttiUtil::Cast<TFileSourceOptions>(sourceOptions);
    fileOptions->AddFileNameColumn = AddFileNameColumn;
    fileOptions->FileNameWithoutExt = FileNameWithoutExt;
    fileOptions->SetSource(GetFullName(FScanner.GetFiles().value(index)));
}

// Compares full paths without regard to case and returns the zero-based scan position that
// SelectItem takes, or -1 when nothing matches. If two paths differ only in case, the first in
// scan order wins.
int TFolderChoiceOptions::IndexOfItem(const QString &name)
{
    const QString fullName = GetFullName(name);
    const QStringList &files = FScanner.GetFiles();
    for (int i = 0; i < files.size(); ++i) {
        if (files[i].compare(fullName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Keeps the subfolder and drops the extension: under "/data", "/data/sub/a.xls" becomes "sub/a".
QString TFolderChoiceOptions::GetItemShortName(const QString &fullPath)
{
    QString name = GetRelativeName(fullPath);
    const QString ext = QFileInfo(name).suffix();
    if (!ext.isEmpty()) {
        const int at = name.indexOf(QLatin1Char('.') + ext);
        if (at >= 0)
            name.remove(at, ext.size() + 1);
    }
    return name;
}

// Returns how many files could not be moved, 0 when moving is off. One failure does not stop the
// rest.
int TFolderChoiceOptions::HandleConvertedItems(const QStringList &names)
{
    if (!MoveFiles)
        return 0;
    TLogger *log = TLog::GetGlobalLogger();
    int notMoved = 0;
    for (const QString &name : names) {
        const QString source = GetFullName(name);
        if (MoveToFolder.trimmed().isEmpty()) {
            // An empty target would put the file at the file-system root.
            log->Error(QStringLiteral("Can not move file ") + source + QStringLiteral(": no folder to move to"));
            ++notMoved;
            continue;
        }
        // Only the bare file name is kept, so files from different subfolders land side by side:
        // after "x/a.xls" has been moved, "y/a.xls" is refused by MoveFile.
        const QString target = QDir(MoveToFolder).filePath(QFileInfo(source).fileName());
        QString failure;
        log->Debug(QStringLiteral("Move file ") + name + QStringLiteral(" to ") + target);
        if (MoveFile(source, target, failure))
            continue;
        // Left where it is, the workbook is imported again by the next run.
        log->Error(QStringLiteral("Can not move file ") + source + QStringLiteral(" to ") + target +
                   QStringLiteral(": ") + failure);
        ++notMoved;
    }
    return notMoved;
}

// Sets failure only when it returns false; the caller puts that text into its error line.
bool TFolderChoiceOptions::MoveFile(const QString &source, const QString &target, QString &failure)
{
    if (QFileInfo::exists(target)) {
        failure = QStringLiteral("a file of that name is there already; both files are left as they are");
        return false;
    }
    if (!QFileInfo(target).dir().exists()) {
        failure = QStringLiteral("the target folder does not exist");
        return false;
    }
    // QFile::rename copies and removes when the two lie on different file systems.
    QFile file(source);
    if (!file.rename(target)) {
        failure = file.errorString();
        return false;
    }
    return true;
}
