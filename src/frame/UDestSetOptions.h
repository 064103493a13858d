#pragma once
// A destination set: the destination options of one item, made by the session object factory.
#include "frame/UDataConvertModel.h"

#include <QStringList>
#include <memory>

class TDestOptions;
class TConvertSessionObjectFactory;

class TDestSetOptions : public TDataConvertModel {
public:
    TDestSetOptions(const QString &itemType, TConvertSessionObjectFactory &factory);
    // With item options made by the caller.
    TDestSetOptions(const QString &itemType, std::unique_ptr<TDestOptions> itemOptions);
    ~TDestSetOptions() override;

    virtual void SetItems(const QStringList &itemNames) = 0;
    virtual QString GetItemDescription(int index) = 0;

    const QString &GetItemType() const { return FItemType; }
    TDestOptions *GetItemOptions() const { return FItemOptions.get(); }

protected:
    QString FItemType;
    std::unique_ptr<TDestOptions> FItemOptions;
};
