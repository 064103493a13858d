/*
 * Keeps handlers in the order they were added and finds one by a linear, case-sensitive search for
 * its key.
 */
#include "ui/UNotifyEventMap.h"

void TNotifyEventMap::AddHandler(const QString &key, TNotifyEvent method)
{
    FEntries.emplace_back(key, std::make_unique<TNotifyEventWrapper>(std::move(method)));
}

TNotifyEvent TNotifyEventMap::GetHandler(const QString &key) const
{
    for (const auto &entry : FEntries)
        if (entry.first == key)
            return entry.second->Method;
    return {};
}
