#pragma once
// The destination set of a session that writes each source item into a destination item of its
// own: the item destination options, and the container that holds the items (made by the session
// object factory for the item type).
#include "frame/UDestSetOptions.h"

class TDestSetContainOptions;

class TNItemDestSetOptions : public TDestSetOptions {
public:
    TNItemDestSetOptions(const QString &itemType, TConvertSessionObjectFactory &factory);
    TNItemDestSetOptions(const QString &itemType, std::unique_ptr<TDestOptions> itemOptions,
                         std::unique_ptr<TDestSetContainOptions> container);
    ~TNItemDestSetOptions() override;

    // Saving, loading, comparing and refreshing are the container's.
    void SaveToFile(const QString &fileName, const QString &section) override;
    void LoadFromFile(const QString &fileName, const QString &section) override;
    bool IsEqual(const TDataConvertModel &other) const override;
    void AfterLoad() override;
    void SetItems(const QStringList &) override {}
    QString GetItemDescription(int index) override;

    // The container points the item options at the named item; they are refreshed after.
    void SelectItem(const QString &itemName);

    TDestSetContainOptions *GetContainer() const { return FContainer.get(); }

private:
    std::unique_ptr<TDestSetContainOptions> FContainer;
};
