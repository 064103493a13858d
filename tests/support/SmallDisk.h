#pragma once
// A disk that fills up: a small tmpfs mounted on a folder for as long as the object lives, for
// tests of what a run does when a file it writes no longer fits. Mounting needs root; where it
// cannot be had, Error says why and the test skips by name.
#include <QProcess>
#include <QString>
#include <unistd.h>

namespace testenv {

// A tmpfs of `bytes` mounted on `folder` while it lives; Error says why there is none.
class TSmallDisk {
public:
    TSmallDisk(const QString &folder, int bytes) : FFolder(folder)
    {
        if (::geteuid() != 0) {
            Error = QStringLiteral("not run as root");
            return;
        }
        QProcess mount;
        mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=%1").arg(bytes), QStringLiteral("tmpfs"), folder});
        if (!mount.waitForFinished(30000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            Error = QStringLiteral("mount failed: ") + QString::fromLocal8Bit(mount.readAllStandardError()) + mount.errorString();
        else
            FMounted = true;
    }
    ~TSmallDisk()
    {
        if (FMounted)
            QProcess::execute(QStringLiteral("umount"), {FFolder});
    }
    TSmallDisk(const TSmallDisk &) = delete;
    TSmallDisk &operator=(const TSmallDisk &) = delete;

    QString Error;

private:
    QString FFolder;
    bool FMounted = false;
};

}  // namespace testenv
