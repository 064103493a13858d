#pragma once
// A destination that is one file: the file and its encoding, the export model of the file's
// format (made by the session object factory for the destination type) and the mapped fields.
#include "frame/UDestOptions.h"

#include <memory>

class TConvertSessionObjectFactory;
class TDestFileOptions;
class TFileExportOptions;

class TFileDestOptions : public TDestOptions {
public:
    TFileDestOptions(const QString &destType, TConvertSessionObjectFactory &factory);
    // For a format whose export model is at hand already.
    TFileDestOptions(const QString &destType, std::unique_ptr<TFileExportOptions> exportOptions);
    ~TFileDestOptions() override;

    // The file keys, the export model's keys and "Fields".
    void SaveToFile(const QString &fileName, const QString &section) override;
    // A "Fields" entry of fewer than four parts raises "TFileDestOptions.LoadFromFile, Parse Fields Error.".
    void LoadFromFile(const QString &fileName, const QString &section) override;
    bool IsEqual(const TDataConvertModel &other) const override;

    std::unique_ptr<TDataWriter> CreateDataWriter() override;
    void FreeDataWriter() override;
    void ConfigDataWriter() override;
    // "File: ", the file, a blank and the export model's description.
    QString GetDestDescription() override;
    // The file's name without its folder.
    QString GetDestName() override;
    void InitDefaultItems() override {}

    // "name*<empty>*dateformat*nullvalue" per field, joined by "|".
    QString FieldListText() const;
    void ParseFieldList(const QString &text);

    const QString &GetDestType() const { return FDestType; }
    TDestFileOptions *GetFileOptions() const { return FFileOptions.get(); }
    TFileExportOptions *GetExportOptions() const { return FExportOptions.get(); }
    QString GetDestFile() const;
    void SetDestFile(const QString &fileName);
    QString GetEncoding() const;
    void SetEncoding(const QString &encoding);

private:
    QString FDestType;
    std::unique_ptr<TDestFileOptions> FFileOptions;
    std::unique_ptr<TFileExportOptions> FExportOptions;
};
