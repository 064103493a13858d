#include "frame/base/UFileLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

TFileLock::TFileLock(QString fileName) : FFileName(std::move(fileName)) {}

TFileLock::~TFileLock()
{
    Unlock();
}

int TFileLock::TryOnce()
{
    const QByteArray path = QFile::encodeName(FFileName);
    const int handle = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (handle < 0) {
        FError = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(handle);
        if (error == EWOULDBLOCK || error == EINTR)
            return 0;
        FError = QString::fromLocal8Bit(std::strerror(error));
        return -1;
    }
    // The holder before removed the file once it was done: the lock taken is on a file nobody else
    // will look at, so the one at the path now is locked instead.
    struct stat held {}, atPath {};
    if (::fstat(handle, &held) != 0 || ::stat(path.constData(), &atPath) != 0 || held.st_ino != atPath.st_ino ||
        held.st_dev != atPath.st_dev) {
        ::close(handle);
        return 0;
    }
    FHandle = handle;
    return 1;
}

bool TFileLock::TryLock(int timeoutMs)
{
    if (IsLocked())
        return true;
    FError.clear();
    QElapsedTimer waited;
    waited.start();
    int pauseMs = 1;
    for (;;) {
        const int outcome = TryOnce();
        if (outcome != 0)
            return outcome > 0;
        if (waited.elapsed() >= timeoutMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(pauseMs, timeoutMs - waited.elapsed())));
        pauseMs = std::min(pauseMs * 2, 50);
    }
}

void TFileLock::Unlock()
{
    if (!IsLocked())
        return;
    // Removed while still locked, so a waiter that opened it meanwhile finds it gone and starts over.
    ::unlink(QFile::encodeName(FFileName).constData());
    ::close(FHandle);
    FHandle = -1;
}
