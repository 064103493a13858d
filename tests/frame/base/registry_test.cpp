/*
 * Runs the registry calls against a real ini file and checks both what they return and what
 * reaches the disk. The usual path is to write through one call and read back through another,
 * often spelling the key differently, so that storage, escaping and lookup are tested together.
 * Some tests go round the calls and look at the file itself: its bytes, mode bits, inode number
 * and lock file. The file's place follows the user's config folder, which one test moves for a
 * while through XDG_CONFIG_HOME.
 */
#include "frame/base/URegUtil.h"
#include "frame/base/URegistryUtil.h"
#include "frame/base/USystemUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// Each test works below its own key, so the tests share the one registry file safely.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The running test's name ends the path, so StringValuesRoundTrip works below
        // Software\Korvanta\RegistryTest\StringValuesRoundTrip. Two tests of the same name would
        // share a key.
        Root = QStringLiteral("Software\\Korvanta\\RegistryTest\\")
            + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Nothing is cleaned up after a test, so values of an earlier run may still be there. They
        // would spoil the checks that compare whole name lists.
        RegDeleteKey(Root);
    }
    // Returns the raw content, past the registry calls. A file that can't be opened gives an empty
    // array, not an error.
    QByteArray FileBytes()
    {
        QFile file(RegistryFileName());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    QString Root;
};

TEST_F(RegistryTest, FileLivesInTheUserConfigFolder)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_EQ(RegistryFileName(), config + "/Rondelo/registry.ini");
    // With XDG_CONFIG_HOME set, this shows that the run uses that folder. Unset, the variable
    // reads as empty and the check holds for any path.
    EXPECT_TRUE(config.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME"))) << config.toStdString();
}

TEST_F(RegistryTest, ReadsNeverCreateAnything)
{
    // Starts without a file, so the last check of this half can tell whether one of the reads made
    // it.
    QFile::remove(RegistryFileName());
    EXPECT_EQ(RegReadString("Software\\Korvanta\\Rondelo", "NotShowLaunch"), "");
    EXPECT_EQ(ReadUserRegistryString("Software\\Korvanta\\Rondelo", "ExcelPath"), "");
    EXPECT_TRUE(RegReadBinary("Software\\Korvanta\\Rondelo", "Blob").isEmpty());
    EXPECT_FALSE(RegKeyExists("Software\\Korvanta\\Rondelo"));
    EXPECT_TRUE(RegGetKeyNames("Software\\Korvanta\\MysqlList").isEmpty());
    EXPECT_TRUE(RegGetValueNames("Software\\Korvanta\\MysqlList").isEmpty());
    EXPECT_FALSE(QFile::exists(RegistryFileName()));

    // The second half repeats the misses with a file present. Comparing all its bytes also catches
    // an empty section or value added by a read.
    RegWriteString(Root, "Other", "x");
    const QByteArray before = FileBytes();
    EXPECT_EQ(RegReadString(Root + "\\Sub", "Missing"), "");
    EXPECT_FALSE(RegValueExists(Root, "Missing"));
    EXPECT_FALSE(RegKeyExists(Root + "\\Sub"));
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(RegistryTest, ExcelAndAccessPathsAreEmpty)
{
    EXPECT_EQ(GetExcelPath(), "");
    EXPECT_EQ(GetExcelVersion(), "");
    // Only the empty path and version show that there is no program; the architecture reads x86
    // even then.
    EXPECT_EQ(GetExcelArchitecture(), "x86");
    EXPECT_EQ(GetAccessPath(), "");
    EXPECT_EQ(GetAccessVersion(), "");
    EXPECT_EQ(GetAccessArchitecture(), "x86");
}

TEST_F(RegistryTest, FileAndFolderAreReadableByTheUserOnly)
{
    // The next write has to create the file, so the mode checked below is the one given at
    // creation and not one left from before.
    QFile::remove(RegistryFileName());
    RegWriteString(Root, "Password", "0123456789ABCDEF");
    struct stat info {};
    ASSERT_EQ(::stat(RegistryFileName().toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFileInfo(RegistryFileName()).absolutePath().toLocal8Bit().constData(), &info), 0);
    // The mask covers group and others only, as the owner needs the execute bit to enter the
    // folder: 0700 passes, 0750 fails.
    EXPECT_EQ(info.st_mode & 0077, 0u);

    // A file made readable by others is made private again by the next write.
    QFile::setPermissions(RegistryFileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    // The text differs from the stored one, so there is a real change to write. A write that
    // changes nothing might leave the file, and so its mode, alone.
    RegWriteString(Root, "Password", "FEDCBA9876543210");
    ASSERT_EQ(::stat(RegistryFileName().toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, StringValuesRoundTrip)
{
    // Most of these look like the file's own syntax: section brackets, a comment sign, line
    // breaks, type prefixes such as dword: and an escape such as %41. Each must come back letter
    // for letter and still count as a string.
    const QString values[] = {"",
                              "plain",
                              "  blanks at both ends  ",
                              "\"quoted\"",
                              "'single'",
                              "a=b;c[d]e",
                              "two\r\nlines",
                              "tab\there",
                              "dword:00000001",
                              "hex:01,02",
                              "sz:abc",
                              QStringLiteral("Grüße 東京"),
                              "%41%"};
    int i = 0;
    for (const QString &value : values) RegWriteString(Root, QStringLiteral("v%1").arg(i++), value);
    // Counting starts again so that both loops pair the same name with the same value, for example
    // v8 with "dword:00000001".
    i = 0;
    for (const QString &value : values) {
        const QString name = QStringLiteral("v%1").arg(i++);
        EXPECT_EQ(RegReadString(Root, name), value) << name.toStdString();
        EXPECT_EQ(RegValueKind(Root, name), TRegValueKind::rvString) << name.toStdString();
    }
}

TEST_F(RegistryTest, NamesRoundTripWhateverTheyHold)
{
    const QString names[] = {"",  "@",        "a=b",          "[x]",   ";semi", " padded ", "100%",
                             "#", "srv//inst", "root@localhost:3306:shop", "SSH root@gate:3306:shop", "quote\"d"};
    for (const QString &name : names) {
        RegWriteString(Root, name, "value of " + name);
        // For the empty name the path ends in a separator and so means Keys itself, which adds no
        // subkey. The other eleven names each make one.
        RegCreateKey(Root + "\\Keys\\" + name);
    }
    for (const QString &name : names) EXPECT_EQ(RegReadString(Root, name), "value of " + name) << name.toStdString();
    QStringList expectedValues;
    for (const QString &name : names) expectedValues.append(name);
    // Value names are expected in the order they were written, the empty name included.
    EXPECT_EQ(RegGetValueNames(Root), expectedValues);
    QStringList expectedKeys = expectedValues;
    expectedKeys.removeAll("");  // a key always has a name
    // Key names come back sorted without regard to case, unlike value names, so the expected list
    // is sorted the same way.
    std::sort(expectedKeys.begin(), expectedKeys.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(RegGetKeyNames(Root + "\\Keys"), expectedKeys);
}

TEST_F(RegistryTest, KeyPathsAndValueNamesIgnoreLetterCase)
{
    RegWriteString(Root + "\\Mixed", "LastServer", "root@db");
    EXPECT_EQ(RegReadString(Root.toUpper() + "\\MIXED", "lastserver"), "root@db");
    RegWriteString(Root.toLower() + "\\mixed", "LASTSERVER", "other");
    // Still one name: the write in other letters replaced the value and did not add a second
    // beside it.
    EXPECT_EQ(RegGetValueNames(Root + "\\Mixed").size(), 1);
    EXPECT_EQ(RegReadString(Root + "\\Mixed", "LastServer"), "other");
    // Separators at the ends or doubled name the same key.
    EXPECT_EQ(RegReadString("\\" + Root + "\\\\Mixed\\", "LastServer"), "other");
}

TEST_F(RegistryTest, IntegerAndBinaryValues)
{
    RegWriteInteger(Root, "Port", 3306);
    RegWriteInteger(Root, "Negative", -2);
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end.
    RegWriteBinary(Root, "Blob", QByteArray("\x00\x01\xFE\xFF", 4));
    RegWriteBinary(Root, "EmptyBlob", QByteArray());
    RegWriteString(Root, "Text", "3306");
    EXPECT_EQ(RegReadInteger(Root, "Port"), 3306);
    EXPECT_EQ(RegReadInteger(Root, "Negative"), -2);
    // The conversion goes one way: an integer reads as decimal text, but the text "3306" is
    // refused as an integer below.
    EXPECT_EQ(RegReadString(Root, "Port"), "3306");
    EXPECT_EQ(RegReadBinary(Root, "Blob"), QByteArray("\x00\x01\xFE\xFF", 4));
    EXPECT_TRUE(RegReadBinary(Root, "EmptyBlob").isEmpty());
    EXPECT_EQ(RegValueKind(Root, "Blob"), TRegValueKind::rvBinary);
    EXPECT_EQ(RegValueKind(Root, "Port"), TRegValueKind::rvInteger);

    const struct {
        const char *name;
        const char *message;
    } failures[] = {{"Text", "Invalid data type for 'Text'"},
                    {"Blob", "Invalid data type for 'Blob'"},
                    {"Missing", "Failed to get data for 'Missing'"}};
    // A value of the wrong kind and a missing one both raise, with different messages. Missing
    // strings, by contrast, read as empty.
    for (const auto &f : failures) {
        try {
            RegReadInteger(Root, f.name);
            ADD_FAILURE() << f.name << " read as an integer";
        } catch (const ERegistryException &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(f.message));
        }
    }
    EXPECT_THROW(RegReadString(Root, "Blob"), ERegistryException);
    EXPECT_THROW(RegReadBinary(Root, "Text"), ERegistryException);
    // Several names at once read as each alone does, missing ones empty, a binary one refused.
    EXPECT_EQ(RegReadStrings(Root, {"Text", "Missing", "Port", "Negative"}), QStringList({"3306", "", "3306", "-2"}));
    EXPECT_TRUE(RegReadStrings(Root, {}).isEmpty());
    // One binary value fails the whole call, so the caller doesn't get the text that was readable.
    EXPECT_THROW(RegReadStrings(Root, {"Text", "Blob"}), ERegistryException);
}

TEST_F(RegistryTest, SubkeysDeletionAndImpliedParents)
{
    RegWriteString(Root + "\\List\\b-logon", "Server", "b");
    RegWriteString(Root + "\\List\\A-logon", "Server", "a");
    RegWriteString(Root + "\\List\\A-logon\\Deeper", "x", "1");
    RegCreateKey(Root + "\\List\\LastTime");
    RegWriteString(Root + "\\List", "LastServer", "A-logon");
    // Begins with the same letters as List but is its sibling. A search by bare prefix, without
    // the separator, would list or delete it along with List.
    RegWriteString(Root + "\\Listing", "NotAChild", "1");
    EXPECT_TRUE(RegKeyExists(Root + "\\List"));  // only implied by its subkeys and values
    // Only direct children are listed, so Deeper is absent. Ignoring case puts b-logon before
    // LastTime; an order by character code would turn them round.
    EXPECT_EQ(RegGetKeyNames(Root + "\\List"), QStringList({"A-logon", "b-logon", "LastTime"}));
    EXPECT_EQ(RegGetKeyNames(Root), QStringList({"List", "Listing"}));

    EXPECT_TRUE(RegDeleteKey(Root + "\\list\\a-LOGON"));
    // Deleting a key takes everything below it, here through a path written in other letters.
    EXPECT_FALSE(RegKeyExists(Root + "\\List\\A-logon\\Deeper"));
    EXPECT_EQ(RegGetKeyNames(Root + "\\List"), QStringList({"b-logon", "LastTime"}));
    // Deleting returns true only when something was there, for keys here and for values below.
    EXPECT_FALSE(RegDeleteKey(Root + "\\List\\A-logon"));

    EXPECT_TRUE(RegDeleteValue(Root + "\\List", "lastserver"));
    EXPECT_FALSE(RegDeleteValue(Root + "\\List", "LastServer"));
    EXPECT_EQ(RegReadString(Root + "\\List", "LastServer"), "");

    EXPECT_TRUE(RegDeleteKey(Root));
    EXPECT_FALSE(RegKeyExists(Root + "\\List"));
    EXPECT_FALSE(RegKeyExists(Root));
}

TEST_F(RegistryTest, ForeignLinesInTheFileSurviveWrites)
{
    RegWriteString(Root, "Mine", "1");
    {
        QFile file(RegistryFileName());
        file.open(QIODevice::Append);
        file.write("[HandEdited]\r\n; a note\r\nPlain=typed by hand\r\n");
    }
    // A new value forces the file to be written again, which is when lines the program did not
    // write could get lost.
    RegWriteString(Root, "Mine", "2");
    EXPECT_EQ(RegReadString("HandEdited", "Plain"), "typed by hand");
    EXPECT_TRUE(FileBytes().contains("; a note\r\n"));
    // This key lies outside Root, so the next SetUp would not remove it.
    RegDeleteKey("HandEdited");
}

TEST_F(RegistryTest, SeveralValuesChangeAtOnceAndAnUnchangedListIsNotWritten)
{
    RegWriteString(Root, "3", "old third");
    // An entry without a value deletes its name: "3" exists and goes, "4" never existed and is
    // passed over.
    RegWriteStrings(Root, {{"1", QString("a")}, {"2", QString("b c")}, {"3", std::nullopt}, {"4", std::nullopt}});
    EXPECT_EQ(RegGetValueNames(Root), QStringList({"1", "2"}));
    EXPECT_EQ(RegReadString(Root, "2"), "b c");

    // The same values again: the file is neither replaced nor locked. A registry file of this test's
    // own, so that no other test process replaces it meanwhile.
    QTemporaryDir config;
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // Creates the file in the still empty folder, so there is an inode to compare with.
    RegWriteStrings(Root, {{"1", QString("a")}, {"2", QString("b c")}});
    struct stat before {}, after {};
    ASSERT_EQ(::stat(QFile::encodeName(RegistryFileName()).constData(), &before), 0);
    // "3" is already absent, so asking for its deletion changes nothing and the list still counts
    // as unchanged.
    RegWriteStrings(Root, {{"1", QString("a")}, {"2", QString("b c")}, {"3", std::nullopt}});
    ASSERT_EQ(::stat(QFile::encodeName(RegistryFileName()).constData(), &after), 0);
    // A new file moved into place would bring another inode number.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_FALSE(QFile::exists(RegistryFileName() + ".lock"));

    RegWriteStrings(Root, {{"2", QString("changed")}});
    EXPECT_EQ(RegReadString(Root, "2"), "changed");
    // Names not in the list keep their values.
    EXPECT_EQ(RegReadString(Root, "1"), "a");
    qputenv("XDG_CONFIG_HOME", savedConfig);
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing)
{
    constexpr int threads = 4, perThread = 15;
    std::vector<std::thread> workers;
    // The thread number is copied, since the loop changes it while the workers run.
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([this, t] {
            for (int i = 0; i < perThread; ++i) RegWriteInteger(Root, QStringLiteral("t%1-%2").arg(t).arg(i), i);
        });
    for (auto &w : workers) w.join();
    // Every thread writes names of its own, t0-0 to t3-14, so nothing is overwritten on purpose.
    // If two writers started from the same old content, one value would vanish and fewer than 4 *
    // 15 = 60 names remain.
    EXPECT_EQ(RegGetValueNames(Root).size(), threads * perThread);
    EXPECT_EQ(RegReadInteger(Root, "t3-14"), 14);
}

}  // namespace
