#include "frame/UFolderScanner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A folder tree deeper than this is a loop or a mistake, not a set of workbooks.
constexpr int MaxFolderDepth = 64;

// The mask's extension with its dot: ".xls" for "*.xls", ".*" for "*.*" or a mask without a dot.
QString MaskExtension(const QString &mask)
{
    const int dot = mask.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QStringLiteral(".*") : mask.mid(dot);
}

QString FileExtension(const QString &fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot);
}

} // namespace

void TFolderScanner::SetExcludedFiles(const QStringList &paths)
{
    FExcludedFiles.clear();
    for (const QString &path : paths) {
        if (!path.trimmed().isEmpty())
            FExcludedFiles << QFileInfo(path).absoluteFilePath();
    }
}

bool TFolderScanner::IsExcluded(const QFileInfo &file) const
{
    const QString name = file.fileName();
    // An office program's lock file ("~$Book.xlsx") lies beside a workbook while it is open.
    if (name.startsWith(QLatin1String("~$")))
        return true;
    for (const char *ending : {"_bad.csv", "_bad.txt", ".bak"}) {
        if (name.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return true;
    }
    return FExcludedFiles.contains(file.absoluteFilePath());
}

void TFolderScanner::Clear()
{
    FFirstFile.clear();
    FFiles.clear();
}

void TFolderScanner::Scan()
{
    if (FFolder.isEmpty())
        return;
    ScanFolder(FFolder, MaskExtension(FMask), 0);
}

void TFolderScanner::ScanFolder(const QString &folder, const QString &maskExt, int depth)
{
    QDir dir(folder);
    const QStringList nameFilters = FMask.isEmpty() ? QStringList{QStringLiteral("*")}
                                                    : FMask.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    dir.setNameFilters(nameFilters);
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::SortFlags(QDir::Name));
    for (const QFileInfo &file : files) {
        const QString name = file.fileName();
        if (name.contains(QStringLiteral("DS_Store")) || IsExcluded(file))
            continue;
        if (maskExt != QStringLiteral(".*") && FileExtension(name) != maskExt)
            continue;
        Accept(file.absoluteFilePath());
    }
    if (!FRecursive || depth >= MaxFolderDepth)
        return;
    // Links to folders are not followed: they can lead back up the tree or out of it.
    QDir subfolders(folder);
    const QFileInfoList children = subfolders.entryInfoList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks,
        QDir::SortFlags(QDir::Name));
    for (const QFileInfo &child : children)
        ScanFolder(child.absoluteFilePath(), maskExt, depth + 1);
}

void TFolderScanner::Accept(const QString &path)
{
    FFiles << path;
    if (!FFirstFile.isEmpty())
        return;
    // The template must have something to show: an empty or unreadable file stays an item (its run
    // reports the failure) but the next good file is taken as the template.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.size() > 0)
        FFirstFile = path;
}
