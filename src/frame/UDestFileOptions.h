#pragma once
// The file a destination writes and its encoding.
#include "frame/UDataConvertModel.h"

class TMyIniFile;

class TDestFileOptions : public TDataConvertModel {
public:
    void SaveToFile(const QString &fileName, const QString &section) override;
    // Sessions written by older versions name the file "DataFile" and the encoding by the flag
    // "UseUnicode".
    void LoadFromFile(const QString &fileName, const QString &section) override;
    bool IsEqual(const TDataConvertModel &other) const override;

    // "Encoding", or for an older session "Unicode"/"ANSI" from its "UseUnicode" flag.
    static QString ReadEncoding(const TMyIniFile &ini, const QString &section);

    QString DestFile;
    QString Encoding;
};
