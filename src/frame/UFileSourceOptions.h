#pragma once
// A source read from a file, optionally fetched from a URL first ("SourceFile", "SourceUrl").
#include "frame/USourceOptions.h"

#include <optional>

class TFileSourceOptions : public TSourceOptions {
public:
    void SaveToFile(const QString &fileName, const QString &section) override;
    // Reads "SourceFile" (or the older "DataFile") and "SourceUrl"; a URL is downloaded on every
    // command-line load, and in the windowed program only when the local file is missing.
    void LoadFromFile(const QString &fileName, const QString &section) override;
    bool IsEqual(const TDataConvertModel &other) const override;
    void ConfigDataReader() override;
    void CheckSelectedColumns() override;
    // "FileName" names the file-name column when the source has one, whatever the sheet holds.
    int IndexOfColumn(const QString &name) override;
    void InitTableStruct() override;
    QString GetSourceDescription() override;
    QString GetSourceName() override;
    void SetSource(const QString &source) override;
    void SetParam(const QString &key, const QString &value) override;
    QString GetParam(const QString &key) override;
    virtual QString GetSourceFile();
    // Also names the source and the item after the file's base name.
    virtual void SetSourceFile(const QString &fileName);

    // Fetches SourceUrl into SourceFile; raises "Download exception: <message>" on failure.
    void DownloadSource();

    QString SourceFile;
    QString SourceUrl;
    // Not stored in session files: set by the folder choice for each file of a set.
    bool AddFileNameColumn = false;
    bool FileNameWithoutExt = false;

private:
    std::optional<QString> FLoadedSourceFile;
};
