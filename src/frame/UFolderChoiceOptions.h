#pragma once
// The folder choice of a folder import: the folder, the file mask, subfolders or not, and where
// the imported files go afterwards. Every load rescans the folder.
#include "frame/UFolderScanner.h"
#include "frame/USourceSetChoiceOptions.h"

class TFolderChoiceOptions : public TSourceSetChoiceOptions {
public:
    void SaveToFile(const QString &fileName, const QString &section) override;
    // Reads the keys ("Filter", or the older "Ext"), then rescans, passing over the session's own
    // log and SQL files.
    void LoadFromFile(const QString &fileName, const QString &section) override;
    // Folder, mask, recursion and the file-name column equal; the move settings are not compared.
    bool IsEqual(const TDataConvertModel &other) const override;
    void AfterLoad() override;

    QString GetRelativeName(const QString &fullPath) override;
    QString GetFullName(const QString &name) override;
    QString GetFirstFile() override { return FScanner.GetFirstFile(); }
    int GetItemCount() override { return FScanner.GetCount(); }
    void SelectItem(TSourceOptions *sourceOptions, int index) override;
    int IndexOfItem(const QString &name) override;
    QStringList GetItemNames() override { return FRelativeNames; }
    QString GetFolder() override { return DataFolder; }
    QString GetItemShortName(const QString &fullPath) override;
    // Moves the files of the items that succeeded into MoveToFolder, never over an existing file;
    // each file that stays is an error line naming it and where it was to go.
    int HandleConvertedItems(const QStringList &names) override;
    bool MovesConvertedItems() const override { return MoveFiles; }

    void Rescan();

    QString DataFolder;
    QString Filter = QStringLiteral("*.*");
    bool Recursive = false;
    // Handed to each file's source options; set by the folder page, stored with the session.
    bool AddFileNameColumn = false;
    bool FileNameWithoutExt = false;
    bool MoveFiles = false;
    QString MoveToFolder;

private:
    bool MoveFile(const QString &source, const QString &target, QString &failure);

    QStringList FRelativeNames;
    TFolderScanner FScanner;
};
