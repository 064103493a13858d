#pragma once
// An exclusive lock between processes (and between threads, each with its own TFileLock) on a lock
// file beside the file it guards. The kernel holds the lock on the open file, so a process that
// dies, or a machine that loses power, leaves no lock behind: the file holds nothing, is never
// synced to disk and is removed when the lock is released. A holder always locks the file that is
// at the path now: one that was removed and made anew while a waiter waited on the old one is
// locked again.
#include <QString>

class TFileLock {
public:
    explicit TFileLock(QString fileName);
    ~TFileLock();
    TFileLock(const TFileLock &) = delete;
    TFileLock &operator=(const TFileLock &) = delete;

    // Waits up to `timeoutMs` for the lock; false when another holder kept it that long, or when
    // the lock file cannot be made (then ErrorText says why).
    bool TryLock(int timeoutMs);
    void Unlock();
    bool IsLocked() const { return FHandle >= 0; }
    const QString &ErrorText() const { return FError; }

private:
    // Opens the lock file and takes the lock without waiting: 1 locked, 0 held by another, -1 failed.
    int TryOnce();

    QString FFileName;
    QString FError;
    int FHandle = -1;
};
