#pragma once
// The base of the per-format export models of file destinations: the table structure the file
// writer is designed from, and the writer the model prepares for one destination file. A format
// names its file type, extension and description and prepares its own writer.
#include "frame/UDataConvertModel.h"

#include <QStringList>
#include <memory>

class TDateFormatMatcher;
class TDestOptions;
class TFileWriter;
class TTableStruct;

class TFileExportOptions : public TDataConvertModel {
public:
    TFileExportOptions();
    ~TFileExportOptions() override;

    // The base keeps no keys of its own.
    void SaveToFile(const QString &, const QString &) override {}
    void LoadFromFile(const QString &, const QString &) override {}
    bool IsEqual(const TDataConvertModel &other) const override;

    virtual QString GetDescription() { return {}; }
    // The type name the file name edit follows ("csv", "xlsx (excel 2007)", ...).
    virtual QString GetFileType() { return {}; }
    // Without the dot.
    virtual QString GetFileExt() { return {}; }
    // One item of a folder destination takes over the settings of the folder's export model and
    // the reference of the item it writes.
    virtual void TakeOverItemSettings(const TFileExportOptions &container, const QString &itemReference) {}
    // Makes the writer for DestFile (before the structure is given to it), and completes it after.
    virtual void PrepareWriter() = 0;
    virtual void FinishWriter() = 0;

    // Field names, date formats, null values and flagged names of the destination, and whether it
    // is one member of a set.
    void SetDestItems(const TDestOptions &dest);
    // The matcher file destinations use: every field may be a date.
    std::unique_ptr<TDateFormatMatcher> NewDateFormatMatcher();
    void FreeDataWriter();
    // Hands the prepared writer to the destination; the model keeps none afterwards.
    std::unique_ptr<TFileWriter> ReleaseWriter();

    TTableStruct *GetTableStruct() const { return FTableStruct.get(); }
    TFileWriter *GetWriter() const { return FWriter.get(); }

    QString DestFile;
    QStringList FlaggedNames;
    bool InSet = false;
    QString ItemReference;

protected:
    std::unique_ptr<TTableStruct> FTableStruct;
    std::unique_ptr<TFileWriter> FWriter;
};
