/*
 * Answers from a process-wide table when the file's last-write time equals the stored one, and
 * otherwise counts the lines and stores the result.
 */
#include "frame/base/UFileLineCountCache.h"

#include "frame/base/UFileUtil.h"

#include <QFileInfo>
#include <QHash>
#include <mutex>

namespace {

struct TCountEntry {
    qint64 Count = 0;
    QString WriteTime;
};

struct TCache {
    std::mutex Lock;
    QHash<QString, TCountEntry> Entries;  // keyed by the lower-case file name
};

TCache &Cache()
{
    static TCache *cache = new TCache;
    return *cache;
}

}  // namespace

qint64 TFileLineCountCache::GetLineCount(const QString &fileName)
{
    const QString key = fileName.toLower();
    const QString writeTime = QFileInfo(fileName).lastModified().toString(Qt::ISODateWithMs);
    TCache &cache = Cache();
    {
        std::lock_guard lock(cache.Lock);
        const auto found = cache.Entries.constFind(key);
        if (found != cache.Entries.constEnd() && found->WriteTime == writeTime) return found->Count;
    }
    // Counted without the lock, so a long count does not hold up other files; two threads may
    // count the same file, and the later insert stays. The time was read before counting, so a
    // write during the count makes the next call count again.
    const qint64 count = CountFileLines(fileName);
    std::lock_guard lock(cache.Lock);
    cache.Entries.insert(key, TCountEntry{count, writeTime});
    return count;
}
