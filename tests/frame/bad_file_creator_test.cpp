// The bad-rows file: beside the source, in the documents folder when the source's folder is
// read-only, and gone when no row failed.
#include "LoopFixtures.h"

#include "frame/UBadFileCreator.h"
#include "frame/base/USystemUtil.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace loopfixtures;

namespace {

QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

class BadFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Folder.isValid()); }

    // The header and the first row contain quotes, and the row a comma as well, so both go through
    // the quoting. Index 1 is the first data row, which is the one WriteRow then writes. The
    // creator is given the reader's address, so each test declares the reader first and it
    // outlives the creator.
    TMemoryReader MakeReader(const QString &badName)
    {
        TMemoryReader reader({QStringLiteral("Id"), QStringLiteral("Note \"x\"")},
                             {{QStringLiteral("1"), QStringLiteral("a,\"b\"")}, {QStringLiteral("2"), QStringLiteral("c")}},
                             badName);
        reader.Open();
        reader.GotoIndex(1);
        return reader;
    }

    QTemporaryDir Folder;
};

}  // namespace

// Each field is quoted and inner quotes are doubled: a,"b" becomes "a,""b""". The file starts with
// the UTF-8 mark, and lines end in CR LF.
TEST_F(BadFile, WrittenBesideTheSourceWithMarkHeaderAndQuotedRows)
{
    const QString name = Folder.filePath(QStringLiteral("data_bad.csv"));
    TMemoryReader reader = MakeReader(name);
    TBadFileCreator creator;
    creator.Init(&reader);
    creator.StartCreate();
    creator.WriteRow();
    // Writes the given values instead of the reader's current row; both kinds of row go to the
    // same file, in the order of the calls.
    creator.WriteValues({QStringLiteral("9"), QStringLiteral("kept")});
    creator.EndCreate();
    EXPECT_EQ(creator.GetFileName(), name);
    EXPECT_EQ(ReadAll(name), QByteArray("\xEF\xBB\xBF\"Id\",\"Note \"\"x\"\"\"\r\n\"1\",\"a,\"\"b\"\"\"\r\n\"9\",\"kept\"\r\n"));
    // The write check made no file of its own that opening then kept as an earlier generation.
    EXPECT_FALSE(QFile::exists(name + QStringLiteral(".bak")));
}

// Only the header line is dropped; the byte order mark is still written.
TEST_F(BadFile, SourceWithoutHeaderGivesNoHeaderLine)
{
    const QString name = Folder.filePath(QStringLiteral("plain_bad.txt"));
    TMemoryReader reader = MakeReader(name);
    reader.SetHasHeader(false);
    TBadFileCreator creator;
    creator.Init(&reader);
    creator.StartCreate();
    creator.WriteRow();
    creator.EndCreate();
    EXPECT_EQ(ReadAll(name), QByteArray("\xEF\xBB\xBF\"1\",\"a,\"\"b\"\"\"\r\n"));
}

TEST_F(BadFile, RunWithoutFailedRowsLeavesNoFileEvenFromAnEarlierRun)
{
    const QString name = Folder.filePath(QStringLiteral("old_bad.csv"));
    {
        // The inner scope closes the file, so its content is on disk before the creator starts.
        QFile earlier(name);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("from an earlier run");
    }
    TMemoryReader reader = MakeReader(name);
    TBadFileCreator creator;
    creator.Init(&reader);
    creator.StartCreate();
    // Ends without a row in between: the old file is removed, so a bad-rows file that exists
    // always means rows failed in the latest run.
    creator.EndCreate();
    EXPECT_FALSE(QFile::exists(name));
    EXPECT_FALSE(creator.HasRows());
}

TEST_F(BadFile, UnwritableSourceFolderFallsBackToTheDocumentsFolder)
{
    // A read-only folder; for the superuser, whom permissions do not stop, a "folder" that is a
    // plain file.
    const QString folder = Folder.filePath(QStringLiteral("readonly"));
    // Decides which of two obstacles is built; either way no file can be created below the
    // folder's path.
    const bool superuser = geteuid() == 0;
    if (superuser) {
        QFile file(folder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    } else {
        ASSERT_TRUE(QDir().mkpath(folder));
        // Without the write permission, entries cannot be added; the execute permission still
        // allows the path to be entered.
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    TMemoryReader reader = MakeReader(folder + QStringLiteral("/sales_bad.csv"));
    TBadFileCreator creator;
    creator.Init(&reader);
    creator.StartCreate();
    creator.WriteRow();
    creator.EndCreate();
    // Restores the write permission so that the temporary folder can be cleaned up at the end.
    if (!superuser)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The file name is kept and only the folder changes, so GetFileName has to be asked for the
    // place actually used.
    const QString fallback = GetDocumentsFolder() + QStringLiteral("/Rondelo/sales_bad.csv");
    EXPECT_EQ(creator.GetFileName(), fallback);
    EXPECT_EQ(ReadAll(fallback), QByteArray("\xEF\xBB\xBF\"Id\",\"Note \"\"x\"\"\"\r\n\"1\",\"a,\"\"b\"\"\"\r\n"));
    // The fallback lies outside the temporary folder and would otherwise remain after the test.
    QFile::remove(fallback);
}

TEST_F(BadFile, FailuresAreLoggedAndSwallowed)
{
    const QString blocker = Folder.filePath(QStringLiteral("blocker"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Neither beside the "source" (a folder that is a file) nor in the documents folder, whose
    // "Rondelo" entry is made a file too for this test.
    const QString documentsRondelo = GetDocumentsFolder() + QStringLiteral("/Rondelo");
    // Deletes the folder with everything in it, because a plain file cannot be created under a
    // name that a folder holds.
    QDir(documentsRondelo).removeRecursively();
    QDir().mkpath(GetDocumentsFolder());
    {
        QFile file(documentsRondelo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TMemoryReader reader = MakeReader(blocker + QStringLiteral("/x_bad.csv"));
    TBadFileCreator creator;
    creator.Init(&reader);
    creator.StartCreate();
    // Capturing starts after StartCreate, so both messages counted below arise in WriteRow or
    // EndCreate: the file is first created when a row needs it.
    TLogCapture log;
    EXPECT_NO_THROW(creator.WriteRow());
    EXPECT_NO_THROW(creator.EndCreate());
    EXPECT_EQ(log.Count(QStringLiteral("[debug]\tCreate bad file error: ")), 1);
    EXPECT_EQ(log.Count(QStringLiteral("[debug]\tWrite bad file error: ")), 1);
    // Left in place, this file would block the folder of the same name for later runs.
    QFile::remove(documentsRondelo);
}
