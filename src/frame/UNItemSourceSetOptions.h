#pragma once
// The source set of a folder import: a folder choice names the files, and the one item options
// object describes each file in turn.
#include "frame/USourceSetOptions.h"

#include <memory>

class TSourceSetChoiceOptions;

class TNItemSourceSetOptions : public TSourceSetOptions {
public:
    // setType: "SetTypeNTo1" or "SetTypeNToN".
    TNItemSourceSetOptions(const QString &itemType, const QString &setType, TConvertSessionObjectFactory &factory);
    ~TNItemSourceSetOptions() override;

    void SaveToFile(const QString &fileName, const QString &section) override;
    // The folder choice loads (and rescans), the item options load their keys, and the first
    // file that reads becomes the item's source so its columns and sample can be shown.
    void LoadFromFile(const QString &fileName, const QString &section) override;
    bool IsEqual(const TDataConvertModel &other) const override;
    void AfterLoad() override;
    int HandleConvertedItems(const QStringList &names) override;
    void SelectItem(int index) override;
    int GetItemCount() override;
    QString GetItemDescription(int index) override;

    int IndexOfItem(const QString &name);
    QStringList GetItemNames();
    QString GetItemShortName(const QString &path);

    const QString &GetSetType() const { return FSetType; }
    TSourceSetChoiceOptions *GetFolderChoice() const { return FFolderChoice.get(); }
    // The files passed over by the last load because they did not read, each as the reader's
    // message naming the file; empty when the folder's first file read.
    const QStringList &GetUnreadFiles() const { return FUnreadFiles; }

private:
    // Makes the first file of the folder that reads, from the first file on, the item's source. A
    // damaged workbook must not cost the session its columns: it is passed over and named. When
    // none reads, the first file's failure is raised.
    void OpenTemplate();

    QStringList FUnreadFiles;
    QString FSetType;
    std::unique_ptr<TSourceSetChoiceOptions> FFolderChoice;
};
