#pragma once
// Finds the files of a folder that match a mask, depth first (a folder's files before its
// subfolders, each level sorted by name), and names the first non-empty, readable one as the
// template file whose columns a folder import shows.
#include "frame/base/UObject.h"

#include <QFileInfo>
#include <QStringList>

class TFolderScanner : public TObject {
public:
    void SetFolder(const QString &folder) { FFolder = folder; }
    // "*.*" takes every file; "*.xls" takes files whose extension is exactly ".xls".
    void SetFilter(const QString &mask) { FMask = mask; }
    void SetRecursive(bool recursive) { FRecursive = recursive; }
    // Files a run writes beside the workbooks, never taken as workbooks: besides these paths, the
    // names ending "_bad.csv", "_bad.txt" (bad-rows files) and ".bak" (their earlier generations).
    void SetExcludedFiles(const QStringList &paths);
    void Clear();
    void Scan();

    int GetCount() const { return FFiles.size(); }
    const QString &GetFirstFile() const { return FFirstFile; }
    const QStringList &GetFiles() const { return FFiles; }

private:
    void ScanFolder(const QString &folder, const QString &maskExt, int depth);
    void Accept(const QString &path);
    bool IsExcluded(const QFileInfo &file) const;

    QString FFolder;
    QString FMask;
    bool FRecursive = false;
    QString FFirstFile;
    QStringList FFiles;
    QStringList FExcludedFiles;  // absolute, cleaned paths
};
