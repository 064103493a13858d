#pragma once
// A source set: the source options of one item (made by the session object factory for the item
// type) and the choice of which item they currently describe.
#include "frame/UDataConvertModel.h"

#include <QStringList>
#include <memory>

class TSourceOptions;
class TConvertSessionObjectFactory;

class TSourceSetOptions : public TDataConvertModel {
public:
    // Makes the item options of that type through the session object factory.
    TSourceSetOptions(const QString &itemType, TConvertSessionObjectFactory &factory);
    ~TSourceSetOptions() override;

    // The source files of the items that succeeded; a folder choice may move them. The files it
    // could not move.
    virtual int HandleConvertedItems(const QStringList &names);
    virtual void SelectItem(int index) = 0;
    virtual int GetItemCount() = 0;
    virtual QString GetItemDescription(int index) = 0;

    const QString &GetItemType() const { return FItemType; }
    TSourceOptions *GetItemOptions() const { return FItemOptions.get(); }

protected:
    QString FItemType;
    std::unique_ptr<TSourceOptions> FItemOptions;
};
