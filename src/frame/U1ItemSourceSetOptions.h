#pragma once
// The source set of a one-to-one session: one item, the one source.
#include "frame/USourceSetOptions.h"

class T1ItemSourceSetOptions : public TSourceSetOptions {
public:
    using TSourceSetOptions::TSourceSetOptions;

    void SaveToFile(const QString &fileName, const QString &section) override;
    // The item options load their keys, then read their columns and sample.
    void LoadFromFile(const QString &fileName, const QString &section) override;
    bool IsEqual(const TDataConvertModel &other) const override;
    void SelectItem(int index) override {}
    int GetItemCount() override { return 1; }
    QString GetItemDescription(int index) override;
};
