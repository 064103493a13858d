#pragma once
// Whether a database source exports its large text and binary columns.
#include "frame/UDataConvertModel.h"

class TLobConvertOptions : public TDataConvertModel {
public:
    void SaveToFile(const QString &fileName, const QString &section) override;
    void LoadFromFile(const QString &fileName, const QString &section) override;
    bool IsEqual(const TDataConvertModel &other) const override;
    virtual void Assign(const TLobConvertOptions &source);

    bool ExportClob = false;
    bool ExportBlob = false;
};
