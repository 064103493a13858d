#pragma once
// Handlers of control events stored by key ("<component name>.<event name>"), so a view can take
// its controls' handlers away while it fills them and give them back afterwards.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// A notify event: the handler receives the control that fired it.
using TNotifyEvent = std::function<void(QObject *sender)>;

class TNotifyEventWrapper {
public:
    explicit TNotifyEventWrapper(TNotifyEvent method) : Method(std::move(method)) {}
    TNotifyEvent Method;
};

class TNotifyEventMap {
public:
    // Appends an entry; an entry with the same key stays (the first one answers GetHandler).
    void AddHandler(const QString &key, TNotifyEvent method);
    // The method of the first entry with exactly that key; an empty method when there is none.
    TNotifyEvent GetHandler(const QString &key) const;
    int Count() const { return static_cast<int>(FEntries.size()); }

private:
    std::vector<std::pair<QString, std::unique_ptr<TNotifyEventWrapper>>> FEntries;
};
