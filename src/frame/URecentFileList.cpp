#include "frame/URecentFileList.h"

#include "frame/base/URegUtil.h"

QStringList TRecentFileList::Items() const
{
    QStringList items;
    if (FKey.isEmpty())
        return items;
    // One reading of the registry file for the whole list: every session load asks for it.
    QStringList names;
    for (int i = 1; i <= MaxItems; ++i)
        names << QString::number(i);
    for (const QString &item : RegReadStrings(FKey, names)) {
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
    // One change of the registry file for the whole list, none when it already stands so (a
    // command-line run of the session at the top of the list).
    QList<std::pair<QString, std::optional<QString>>> values;
    for (int i = 0; i < MaxItems; ++i)
        values.append({QString::number(i + 1), i < items.size() ? std::optional<QString>(items[i]) : std::nullopt});
    RegWriteStrings(FKey, values);
}
