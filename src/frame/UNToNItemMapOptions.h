#pragma once
// The item map of a session that writes each selected source item into a destination item of its
// own. The map owns the list of items; two parts share it: the item list of the source type (which
// items exist and which are selected) and the destination part of the destination type (which
// destination item each source item goes to). Both parts come from the session object factory.
#include "frame/UItemMapItem.h"
#include "frame/UItemMapOptions.h"

#include <QList>
#include <memory>

class TConvertSessionObjectFactory;
class TConvertTypeOptions;

using TItemMapItemList = QList<TItemMapItem>;

// What both parts of an item map have: the shared item list and the sets they look at.
class TItemMapPartOptions : public TDataConvertModel {
public:
    virtual void SetItemList(TItemMapItemList *items) { Items = items; }
    virtual void SetSourceSet(TSourceSetOptions *sourceSet) { SourceSet = sourceSet; }

protected:
    TItemMapItemList *Items = nullptr;         // the map's, not owned
    TSourceSetOptions *SourceSet = nullptr;    // not owned
};

// The source side of an item map: fills the item list from the source set's items.
class TItemMapListOptions : public TItemMapPartOptions {
};

// The destination side of an item map.
class TItemMapDestOptions : public TItemMapPartOptions {
public:
    virtual void SetDestSet(TDestSetOptions *destSet) { DestSet = destSet; }
    // The destination item name the map holds for the item at that list index.
    virtual QString GetDestName(int originIndex) = 0;
    // The destination item of that name (created when it is to be); raises when there is none.
    virtual QString GetDestItem(const QString &destName) = 0;
    // The source item about to be written.
    virtual void SetSourceName(const QString &sourceName) = 0;
    virtual void AfterRun() = 0;

protected:
    TDestSetOptions *DestSet = nullptr;  // not owned
};

class TNToNItemMapOptions : public TItemMapOptions {
public:
    // The destination name that asks for a new destination item named after the source item.
    static inline const QString ToBeCreated = QStringLiteral("To Be Created");

    TNToNItemMapOptions(const TConvertTypeOptions &options, TConvertSessionObjectFactory &factory);
    TNToNItemMapOptions(std::unique_ptr<TItemMapListOptions> list, std::unique_ptr<TItemMapDestOptions> dest);
    ~TNToNItemMapOptions() override;

    void SaveToFile(const QString &fileName, const QString &section) override;
    void LoadFromFile(const QString &fileName, const QString &section) override;
    // Both parts equal, and the same items in the same order.
    bool IsEqual(const TDataConvertModel &other) const override;

    void SetSourceSet(TSourceSetOptions *sourceSet) override;
    void SetDestSet(TDestSetOptions *destSet) override;
    // The run's items are the selected ones.
    int GetItemCount() override;
    // Points the source set at the selected item and the destination options at its destination.
    void PrepareItem(int index) override;
    void AfterRun();

    int GetSelectedCount() const;
    // The list index of the index-th selected item; raises "TNToNItemMapOptions.GetOriginIndex(<k>)".
    int GetOriginIndex(int index) const;

    TItemMapItemList &Items() { return FItems; }
    const TItemMapItemList &Items() const { return FItems; }
    TItemMapListOptions *GetListOptions() const { return FList.get(); }
    TItemMapDestOptions *GetDestOptions() const { return FDest.get(); }

private:
    void ShareItemList();
    void SelectSourceItem(const QString &sourceName);
    QString RelativeSourceName(const QString &sourceName);

    TItemMapItemList FItems;
    std::unique_ptr<TItemMapListOptions> FList;
    std::unique_ptr<TItemMapDestOptions> FDest;
};
