#pragma once
// A most-recently-used list of file names kept in the per-user registry under one key
// ("Software\Korvanta\Rondelo\SessionList"): values "1" (most recent) to "10".
#include <QString>
#include <QStringList>

class TRecentFileList {
public:
    static constexpr int MaxItems = 10;

    void SetKey(const QString &key) { FKey = key; }
    const QString &GetKey() const { return FKey; }
    // Puts the file at the top; an entry already in the list moves up. Without a key nothing is kept.
    void Add(const QString &fileName);
    QStringList Items() const;

private:
    QString FKey;
};
