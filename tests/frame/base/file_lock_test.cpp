#include "frame/base/UFileLock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class FileLockTest : public ::testing::Test {
protected:
    QTemporaryDir Folder;
    QString LockName() const { return Folder.filePath(QStringLiteral("guarded.ini.lock")); }
};

TEST_F(FileLockTest, OneHolderAtATimeAndNothingLeftBehind)
{
    TFileLock first(LockName()), second(LockName());
    ASSERT_TRUE(first.TryLock(0));
    EXPECT_TRUE(QFile::exists(LockName()));
    EXPECT_FALSE(second.TryLock(20));
    EXPECT_TRUE(second.ErrorText().isEmpty());
    first.Unlock();
    EXPECT_FALSE(QFile::exists(LockName()));
    ASSERT_TRUE(second.TryLock(0));
    EXPECT_FALSE(first.TryLock(0));
    second.Unlock();
    EXPECT_FALSE(QFile::exists(LockName()));
}

// A process that held the lock and died (the machine lost power, say) left its lock file: the lock
// went with the process, so the file does not block, whatever it holds.
TEST_F(FileLockTest, AFileLeftByADeadHolderDoesNotBlock)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TFileLock lock(LockName());
        ::_exit(lock.TryLock(0) ? 0 : 1);  // ends holding it, without unlocking
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(LockName()));
    {
        QFile left(LockName());
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write("4242\nsomehost\n");
    }
    TFileLock lock(LockName());
    EXPECT_TRUE(lock.TryLock(0));
}

// Waiters queue on the file the holder removes as it lets go; each must still exclude the others.
TEST_F(FileLockTest, WaitersTakeTurnsWhileTheFileIsRemovedAndMadeAgain)
{
    constexpr int threads = 4, turns = 50;
    std::atomic<int> inside{0}, overlaps{0}, taken{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < turns; ++i) {
                TFileLock lock(LockName());
                if (!lock.TryLock(60000))
                    continue;
                if (inside.fetch_add(1) != 0)
                    ++overlaps;
                std::this_thread::yield();
                inside.fetch_sub(1);
                ++taken;
            }
        });
    for (auto &worker : workers)
        worker.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(taken.load(), threads * turns);
    EXPECT_FALSE(QFile::exists(LockName()));
}

TEST_F(FileLockTest, AFolderThatIsNotThereIsAnErrorNotAWait)
{
    TFileLock lock(Folder.filePath(QStringLiteral("missing/guarded.ini.lock")));
    EXPECT_FALSE(lock.TryLock(10000));
    EXPECT_FALSE(lock.ErrorText().isEmpty());
}

}  // namespace
