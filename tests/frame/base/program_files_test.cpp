// Where the program finds its modules and help pages: beside the executable in a build folder,
// else in the installed layout under the prefix the executable's bin folder belongs to.
#include "frame/base/UProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct ProgramFilesCase {
    const char *name;
    std::vector<const char *> files; // made below the temporary folder
    const char *expectedModule;      // relative to the temporary folder
    const char *expectedHelp;
};

void Make(const QString &root, const char *relative)
{
    const QString path = QDir(root).filePath(QString::fromUtf8(relative));
    if (path.endsWith('/')) {
        ASSERT_TRUE(QDir().mkpath(path));
        return;
    }
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

std::string Normal(const std::string &path)
{
    return QDir::cleanPath(QString::fromStdString(path)).toStdString();
}

} // namespace

TEST(ProgramFilesTest, FindsModulesAndHelpInTheBuildOrTheInstalledLayout)
{
    const ProgramFilesCase cases[] = {
        {"build folder", {"bin/rondelo", "bin/rondelo_windowed.so", "bin/help/index.html"},
         "bin/rondelo_windowed.so", "bin/help"},
        {"installed", {"bin/rondelo", "lib/rondelo/rondelo_windowed.so", "share/rondelo/help/index.html"},
         "lib/rondelo/rondelo_windowed.so", "share/rondelo/help"},
        // A build folder's own files win over an installed copy's around it.
        {"build inside a prefix", {"bin/rondelo_windowed.so", "bin/help/", "lib/rondelo/rondelo_windowed.so",
                                   "share/rondelo/help/"},
         "bin/rondelo_windowed.so", "bin/help"},
        // Neither there: the place beside the program, which the error message then names.
        {"missing", {"bin/rondelo"}, "bin/rondelo_windowed.so", "bin/help"},
    };
    for (const ProgramFilesCase &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        for (const char *file : c.files)
            Make(root.path(), file);
        const std::string base = root.path().toStdString() + '/';
        EXPECT_EQ(Normal(ProgramModulePath("rondelo_windowed.so", base + "bin")), Normal(base + c.expectedModule));
        EXPECT_EQ(Normal(ProgramHelpFolder(base + "bin")), Normal(base + c.expectedHelp));
    }
}
