#pragma once
// The base of destination containers: what holds the destination items of a set (a folder of
// files) and points the destination options at one item before it is written.
#include "frame/UDataConvertModel.h"

class TDestOptions;

class TDestSetContainOptions : public TDataConvertModel {
public:
    void SaveToFile(const QString &, const QString &) override {}
    void LoadFromFile(const QString &, const QString &) override {}
    bool IsEqual(const TDataConvertModel &other) const override
    {
        return dynamic_cast<const TDestSetContainOptions *>(&other) != nullptr;
    }

    // Points the item's destination options at the item of that name.
    virtual void ConfigItemDestOptions(TDestOptions &itemOptions, const QString &itemName) {}

    // The item's name with each "\" and "/" made "_", so that it names one file of the container.
    static QString GetItemFileName(const QString &itemName);
};
