#pragma once
// The destination set of a session with one destination (the table every item is written into).
#include "frame/UDestSetOptions.h"

class T1ItemDestSetOptions : public TDestSetOptions {
public:
    using TDestSetOptions::TDestSetOptions;

    void SaveToFile(const QString &fileName, const QString &section) override;
    void LoadFromFile(const QString &fileName, const QString &section) override;
    bool IsEqual(const TDataConvertModel &other) const override;
    void SetItems(const QStringList &itemNames) override {}
    QString GetItemDescription(int index) override;
};
