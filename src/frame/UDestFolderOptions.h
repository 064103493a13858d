#pragma once
// The folder a destination writes its files into, and their encoding.
#include "frame/UDataConvertModel.h"

class TDestFolderOptions : public TDataConvertModel {
public:
    // A new model points at DefaultFolder().
    TDestFolderOptions();

    void SaveToFile(const QString &fileName, const QString &section) override;
    // Sessions written by older versions name the folder "DataFolder" and the encoding by the
    // flag "UseUnicode".
    void LoadFromFile(const QString &fileName, const QString &section) override;
    bool IsEqual(const TDataConvertModel &other) const override;

    // "export_tables" in the user's documents folder.
    static QString DefaultFolder();

    QString DestFolder;
    QString Encoding;
};
