#pragma once
// The item map of a session that writes every file of a folder into one destination: before each
// item it selects the file and tells the destination whether it is the first or the last.
#include "frame/UItemMapOptions.h"

class TNTo1ItemMapOptions : public TItemMapOptions {
public:
    void SaveToFile(const QString &fileName, const QString &section) override {}
    void LoadFromFile(const QString &fileName, const QString &section) override {}
    bool IsEqual(const TDataConvertModel &other) const override { return true; }
    void PrepareItem(int index) override;
};
