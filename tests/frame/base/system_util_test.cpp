/*
 * Checks the helper functions that ask the operating system about ports, shell commands, user
 * folders, executable files and versions. The tests use real resources: sockets opened by this
 * process, commands run in temporary folders, and files written below the folder that
 * XDG_DATA_HOME names. The folder tests share that data folder and the exception log in it, so the
 * log test sets up its files before each case and removes the log at the end. Expected values are
 * mostly taken from the same environment, which keeps the tests independent of the machine.
 */
#include "frame/base/UException.h"
#include "frame/base/USystemUtil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A TCP socket of this test listening on 127.0.0.1 at a port the system picks.
struct TListener {
    // The constructor only binds, so a test has to call listen itself. The zeroed sin_port asks
    // the system for a free port, and getsockname reads back which one it gave.
    TListener()
    {
        Fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(Fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        // getsockname reads this as the buffer size and overwrites it with the size of the
        // address.
        socklen_t length = sizeof address;
        ::getsockname(Fd, reinterpret_cast<sockaddr *>(&address), &length);
        Port = ntohs(address.sin_port);
    }
    // Closing -1 merely fails, so a test that closes the socket early sets Fd to -1 first.
    ~TListener() { ::close(Fd); }
    int Fd = -1;
    int Port = 0;
};

TEST(SystemUtilTest, PortListening)
{
    TListener bound;
    ASSERT_EQ(::listen(bound.Fd, 1), 0);
    EXPECT_TRUE(IsPortListening(bound.Port));
    const int port = bound.Port;
    ::close(bound.Fd);
    // Without this the destructor would close the same number again, which by then may belong to
    // another descriptor.
    bound.Fd = -1;
    EXPECT_FALSE(IsPortListening(port));
    EXPECT_FALSE(IsPortListening(0));

    // A program listening on the IPv6 loopback only holds the port too.
    const int fd6 = ::socket(AF_INET6, SOCK_STREAM, 0);
    // On a machine without IPv6 the socket call fails and this part is passed over.
    if (fd6 >= 0) {
        const int on = 1;
        ::setsockopt(fd6, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        if (::bind(fd6, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && ::listen(fd6, 1) == 0) {
            socklen_t length = sizeof address;
            ::getsockname(fd6, reinterpret_cast<sockaddr *>(&address), &length);
            EXPECT_TRUE(IsPortListening(ntohs(address.sin6_port)));
        }
        ::close(fd6);
    }
    // Beyond the 16-bit range: cut to 16 bits it would become port 4464 (70000 - 65536).
    EXPECT_FALSE(IsPortListening(70000));
}

TEST(SystemUtilTest, RunCommandOutput)
{
    QTemporaryDir dir;
    // The temporary folder may be reached through a symbolic link, so the expected path is the
    // resolved one; trimmed() drops the newline that pwd prints.
    EXPECT_EQ(RunCommandOutput("pwd", dir.path()).trimmed(), QFileInfo(dir.path()).canonicalFilePath());
    // Both output streams arrive in one text, in the order they were written.
    EXPECT_EQ(RunCommandOutput("echo out; echo err 1>&2", dir.path()), "out\nerr\n");
    EXPECT_EQ(RunCommandOutput("printf 'a|b\\n' | grep b", QString()), "a|b\n");
    // A failing exit code raises nothing; the caller simply gets what was printed, here nothing.
    EXPECT_EQ(RunCommandOutput("exit 3", dir.path()), "");
    // The command closes both its streams and runs on for 0.2 seconds, so the end of the output
    // comes before the end of the process.
    EXPECT_EQ(RunCommandOutput("echo early; exec >&- 2>&-; sleep 0.2", dir.path()), "early\n");
    // Large outputs are read while the command runs, so it never blocks on a full pipe.
    EXPECT_EQ(RunCommandOutput("head -c 300000 /dev/zero | tr '\\0' x", dir.path()).size(), 300000);
    // A working folder that does not exist gives an empty text, not an exception.
    EXPECT_EQ(RunCommandOutput("true", dir.filePath("missing-folder")), "");
}

TEST(SystemUtilTest, FoldersComeFromTheUserDirectories)
{
    const QString data = QDir::cleanPath(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")));
    EXPECT_EQ(GetAppDataFolder(), data);
    EXPECT_FALSE(GetDocumentsFolder().isEmpty());
    EXPECT_FALSE(GetDocumentsFolder().endsWith('/'));

    // The call creates the folder as well as naming it, and the name ends with a slash so a file
    // name can be appended directly.
    const QString sub = GetAppDataSubFolder("Rondelo");
    EXPECT_EQ(sub, data + "/Rondelo/");
    EXPECT_TRUE(QFileInfo(sub).isDir());
    EXPECT_EQ(GetExceptionLogFile(), data + "/Rondelo/exception.log");
}

// The log once written under "rondelo" is found under "Rondelo", where it is opened, and no line
// of either file is lost.
TEST(SystemUtilTest, ExceptionLogFromTheOldFolderIsMovedUnderRondelo)
{
    struct Case {
        const char *name;
        const char *oldText;  // nullptr: no such file
        const char *newText;
        const char *expected;
    };
    // When both files exist the old text goes in front of the new, which keeps the lines in time
    // order.
    const Case cases[] = {
        {"old only", "old line\r\n", nullptr, "old line\r\n"},
        {"both", "old line\r\n", "new line\r\n", "old line\r\nnew line\r\n"},
        {"new only", nullptr, "new line\r\n", "new line\r\n"},
        {"neither", nullptr, nullptr, nullptr},
    };
    const QString data = GetAppDataFolder();
    const QString oldFile = data + "/rondelo/exception.log";
    const QString newFile = data + "/Rondelo/exception.log";
    // Removes what the previous case left, so a null text really means no file. A failed ASSERT
    // here leaves just the lambda, not the test.
    auto write = [](const QString &fileName, const char *text) {
        QFile::remove(fileName);
        if (!text) return;
        QDir().mkpath(QFileInfo(fileName).path());
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write(oldFile, c.oldText);
        write(newFile, c.newText);
        EXPECT_EQ(GetExceptionLogFile(), newFile);
        EXPECT_FALSE(QFileInfo::exists(oldFile));
        QFile file(newFile);
        // Asking for the log's name must not create the log.
        if (!c.expected) {
            EXPECT_FALSE(file.exists());
            continue;
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray(c.expected));
        // A second call finds nothing more to move.
        EXPECT_EQ(GetExceptionLogFile(), newFile);
    }
    QFile::remove(newFile);
}

TEST(SystemUtilTest, SubFolderThatCannotBeCreatedRaises)
{
    // A plain file stands where a folder is needed, so creating the subfolder fails whatever
    // rights the user has.
    const QString blocker = GetAppDataFolder() + "/blocker";
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    try {
        GetAppDataSubFolder("blocker/sub");
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Cannot create \"" + GetAppDataFolder() + "/blocker/sub/\"");
    }
}

TEST(SystemUtilTest, ExecutableArchitecture)
{
    QTemporaryDir dir;
    // The QFile closes as the lambda returns, so the bytes are on disk before the path is used.
    auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    };
    // A minimal PE image: the field at byte 60 holds the offset of the PE header, here 0x80, and
    // the two bytes after the four-byte signature name the machine.
    QByteArray pe64(0x100, '\0');
    pe64[0] = 'M';
    pe64[1] = 'Z';
    pe64[60] = char(0x80);
    pe64.replace(0x80, 6, QByteArray("PE\0\0\x64\x86", 6));
    // The 32-bit image differs in the two machine bytes at 0x84 alone.
    QByteArray pe32 = pe64;
    pe32.replace(0x84, 2, QByteArray("\x4c\x01", 2));
    // Text, empty, missing and unnamed files all fall back to "x86"; the test program itself is
    // expected to match its own pointer size.
    const struct {
        QString file;
        const char *expected;
    } cases[] = {{QCoreApplication::applicationFilePath(), sizeof(void *) == 8 ? "x64" : "x86"},
                 {write("pe64.exe", pe64), "x64"},
                 {write("pe32.exe", pe32), "x86"},
                 {write("text.txt", "hello"), "x86"},
                 {write("empty", ""), "x86"},
                 {dir.filePath("missing.exe"), "x86"},
                 {QString(), "x86"}};
    for (const auto &c : cases) EXPECT_EQ(GetExeArchitecture(c.file), c.expected) << c.file.toStdString();
}

TEST(SystemUtilTest, VersionTexts)
{
    EXPECT_TRUE(GetAppVersionText().startsWith(RONDELO_VERSION));
    EXPECT_TRUE(GetAppVersionText().endsWith("(" + GetAppArchitecture() + ")"));
    // The failure comes back as text, so callers can show the result without catching an
    // exception.
    EXPECT_TRUE(GetFileVersionBuildText("/no/such/file").startsWith("GetFileVersionInfo failed: ("));
    EXPECT_TRUE(GetFileVersionBuildText(QCoreApplication::applicationFilePath()).startsWith("v"));
    EXPECT_FALSE(GetOSVersionText().isEmpty());
    EXPECT_EQ(GetOSArchitecture(), IsWindows64() ? "x64" : "x86");
#if defined(__x86_64__) || defined(__aarch64__)
    // a 64-bit system is told as one, without the release file the description reads
    EXPECT_EQ(GetOSArchitecture(), "x64");
#endif
    EXPECT_FALSE(GetSystemLanguageName().isEmpty());
}

}  // namespace
