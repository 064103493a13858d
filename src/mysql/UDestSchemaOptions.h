#pragma once
// The destination schema of a session ("DestSchema"; older session files wrote "Schema").
#include "frame/UDataConvertModel.h"

class TDestSchemaOptions : public TDataConvertModel {
public:
    // Starts with the destination connection's current database, when there is one.
    TDestSchemaOptions();

    void SaveToFile(const QString &fileName, const QString &section) override;
    void LoadFromFile(const QString &fileName, const QString &section) override;
    bool IsEqual(const TDataConvertModel &other) const override;

    QString Schema;
};
