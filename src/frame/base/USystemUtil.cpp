#include "frame/base/USystemUtil.h"

#include "frame/base/UException.h"
#include "frame/base/UFormatSettings.h"
#include "frame/base/UVersionUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

// Made once: the system's name is read from its release file, and the workbook reader asks for
// it on every workbook it opens.
QString GetOSVersionText()
{
    static const QString text = QStringLiteral("%1, kernel %2 %3, %4")
                                    .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(),
                                         QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture());
    return text;
}

// From the architecture alone: the description also names the system, which costs a read of the
// release file, and every workbook opened asks this (its reader choice).
bool IsWindows64() { return QSysInfo::currentCpuArchitecture().contains(QLatin1String("64")); }

QString GetOSArchitecture() { return IsWindows64() ? QStringLiteral("x64") : QStringLiteral("x86"); }

QString GetAppArchitecture()
{
    return sizeof(void *) == 8 ? QStringLiteral("x64") : QStringLiteral("x86");
}

QString GetAppVersionText()
{
    return GetAppFileVersionText() + QStringLiteral(" (") + GetAppArchitecture() + QLatin1Char(')');
}

QString GetExcelPath() { return QString(); }
QString GetAccessPath() { return QString(); }

QString GetExcelVersion()
{
    const QString path = GetExcelPath();
    return path.isEmpty() ? QString() : GetFileVersionBuildText(path);
}

QString GetAccessVersion()
{
    const QString path = GetAccessPath();
    return path.isEmpty() ? QString() : GetFileVersionBuildText(path);
}

QString GetExcelArchitecture() { return GetExeArchitecture(GetExcelPath()); }
QString GetAccessArchitecture() { return GetExeArchitecture(GetAccessPath()); }

QString GetExeArchitecture(const QString &fileName)
{
    const QString x86 = QStringLiteral("x86");
    if (fileName.isEmpty()) return x86;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return x86;
    const QByteArray head = file.read(64);
    if (head.size() >= 5 && head.startsWith("\x7F" "ELF"))
        return head[4] == 2 ? QStringLiteral("x64") : x86;  // ELFCLASS64
    if (head.size() >= 64 && head.startsWith("MZ")) {
        const quint32 peOffset = quint8(head[60]) | quint8(head[61]) << 8 | quint8(head[62]) << 16
            | quint32(quint8(head[63])) << 24;
        if (!file.seek(peOffset)) return x86;
        const QByteArray pe = file.read(6);
        if (pe.size() < 6 || !pe.startsWith(QByteArray("PE\0\0", 4))) return x86;
        const quint16 machine = quint8(pe[4]) | quint8(pe[5]) << 8;
        return machine == 0x8664 || machine == 0xAA64 ? QStringLiteral("x64") : x86;
    }
    return x86;
}

QString GetFileVersionBuildText(const QString &fileName)
{
    const QString own = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    if (!own.isEmpty() && QFileInfo(fileName) == QFileInfo(own)) {
        const TVersionParts parts = SplitVersionText(GetAppFileVersionText());
        return QStringLiteral("v%1.%2.%3 build %4").arg(parts.Major, parts.Minor, parts.Release, parts.Build);
    }
    // Executables on this platform carry no version resource.
    const int code = QFileInfo::exists(fileName) ? ENODATA : ENOENT;
    return QStringLiteral("GetFileVersionInfo failed: (%1) %2").arg(code).arg(QString::fromLocal8Bit(std::strerror(code)));
}

void SetHomeFromUserDatabase()
{
    const char *home = std::getenv("HOME");
    if (home && *home)
        return;
    const passwd *account = ::getpwuid(::getuid());
    if (account && account->pw_dir && *account->pw_dir)
        ::setenv("HOME", account->pw_dir, 1);
}

QString GetAppDataFolder()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString GetDocumentsFolder()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString GetAppDataSubFolder(const QString &name)
{
    const QString folder = GetAppDataSubFolderForReading(name);
    if (!QFileInfo(folder).isDir()) throw Exception(QStringLiteral("Cannot create \"%1\"").arg(folder));
    return folder;
}

QString GetAppDataSubFolderForReading(const QString &name)
{
    const QString folder = GetAppDataFolder() + QLatin1Char('/') + name + QLatin1Char('/');
    QDir().mkpath(folder);
    return folder;
}

namespace {

// Earlier builds wrote the log under "rondelo" while "Open Exception File" looked under "Rondelo".
// The old lines are kept, ahead of the newer ones, and the old file goes only once they are safe.
void AdoptOldExceptionLog(const QString &fileName)
{
    const QFileInfo old(GetAppDataFolder() + QStringLiteral("/rondelo/exception.log"));
    if (!old.isFile()) return;
    // On a file system that ignores letter case both names are the same file.
    if (QFileInfo::exists(fileName) && old.canonicalFilePath() == QFileInfo(fileName).canonicalFilePath()) return;
    if (!QFileInfo::exists(fileName)) {
        QFile::rename(old.filePath(), fileName);
        return;
    }
    QFile oldFile(old.filePath());
    QFile newFile(fileName);
    if (!oldFile.open(QIODevice::ReadOnly) || !newFile.open(QIODevice::ReadOnly)) return;
    QSaveFile merged(fileName);
    if (!merged.open(QIODevice::WriteOnly) || merged.write(oldFile.readAll()) < 0 || merged.write(newFile.readAll()) < 0
        || !merged.commit())
        return;
    oldFile.close();
    QFile::remove(old.filePath());
}

} // namespace

QString GetExceptionLogFile()
{
    const QString fileName = GetAppDataSubFolder(QStringLiteral("Rondelo")) + QStringLiteral("exception.log");
    AdoptOldExceptionLog(fileName);
    return fileName;
}

QString RunCommandOutput(const QString &command, const QString &folder)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    if (!folder.isEmpty()) process.setWorkingDirectory(folder);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    if (!process.waitForStarted(-1)) return QString();
    process.closeWriteChannel();
    // Read while the command runs, so a long output never fills the pipe and blocks it. Reading
    // stops when the output closes; a command that goes on without output is then waited for.
    QByteArray output;
    while (process.waitForReadyRead(-1)) output += process.readAll();
    process.waitForFinished(-1);
    output += process.readAll();
    return QString::fromLocal8Bit(output);
}

namespace {

// True when binding the wildcard address at the port fails because something holds it.
bool BindFails(int family, int port)
{
    const int fd = ::socket(family, SOCK_STREAM, 0);
    if (fd < 0) return false;  // no such address family here
    // SO_REUSEADDR: a port whose connections are only closing (TIME_WAIT) is not listening.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    int result;
    if (family == AF_INET6) {
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(quint16(port));
        address.sin6_addr = in6addr_any;
        result = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    } else {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        result = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    }
    const bool inUse = result != 0 && errno == EADDRINUSE;
    ::close(fd);
    return inUse;
}

}  // namespace

bool IsPortListening(int port)
{
    if (port <= 0 || port > 65535) return false;
    return BindFails(AF_INET, port) || BindFails(AF_INET6, port);
}

QString GetSystemLanguageName()
{
    const QLocale locale = QLocale::system();
    return QLocale::languageToString(locale.language()) + QStringLiteral(" (")
        + QLocale::territoryToString(locale.territory()) + QLatin1Char(')');
}

QChar GetSystemDecimalSeparator() { return DefaultFormatSettings().DecimalSeparator; }
