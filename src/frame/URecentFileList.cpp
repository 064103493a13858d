#include "frame/URecentFileList.h"

#include "frame/base/URegUtil.h"

QStringList TRecentFileList::Items() const
{
    QStringList items;
    if (FKey.isEmpty())
        return items;
    for (int i = 1; i <= MaxItems; ++i) {
        const QString item = RegReadString(FKey, QString::number(i));
        if (!item.isEmpty())
            items << item;
    }
    return items;
}

void TRecentFileList::Add(const QString &fileName)
{
    if (FKey.isEmpty() || fileName.isEmpty())
        return;
    QStringList items = Items();
    items.removeAll(fileName);
    items.prepend(fileName);
    while (items.size() > MaxItems)
        items.removeLast();
    for (int i = 0; i < MaxItems; ++i) {
        const QString name = QString::number(i + 1);
        if (i < items.size())
            RegWriteString(FKey, name, items[i]);
        else if (RegValueExists(FKey, name))
            RegDeleteValue(FKey, name);
    }
}
