#pragma once
// The item map of a one-to-one session: one item, nothing to point anywhere, no keys.
#include "frame/UItemMapOptions.h"

class T1To1ItemMapOptions : public TItemMapOptions {
public:
    void SaveToFile(const QString &fileName, const QString &section) override {}
    void LoadFromFile(const QString &fileName, const QString &section) override {}
    bool IsEqual(const TDataConvertModel &other) const override { return true; }
    void PrepareItem(int index) override {}
};
