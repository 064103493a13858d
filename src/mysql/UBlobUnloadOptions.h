#pragma once
// Large-object options of a database source that can write each binary value to a file of its
// own: <FolderRoot>/<row / FolderFileCount, 8 digits>/<row, 8 digits>, so no folder holds more
// than FolderFileCount files.
#include "frame/ULobConvertOptions.h"

class TBlobUnloadOptions : public TLobConvertOptions {
public:
    static constexpr int kDefaultFolderFileCount = 1000;

    void SaveToFile(const QString &fileName, const QString &section) override;
    void LoadFromFile(const QString &fileName, const QString &section) override;
    bool IsEqual(const TDataConvertModel &other) const override;
    void Assign(const TLobConvertOptions &source) override;

    // The file name of the row's value without its extension. A FolderFileCount below 1 counts as 1.
    QString GetBlobFileName(int row) const;
    // Creates FolderRoot and the row's sub-folder when missing; raises EInOutError when it cannot.
    void PrepareFolder(int row) const;

    bool ToSeparateFile = false;
    QString FolderRoot;
    int FolderFileCount = kDefaultFolderFileCount;

private:
    QString SubFolder(int row) const;
};
