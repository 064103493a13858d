// The import and read settings in "config.ini" of the per-user application-data folder.
#include "frame/base/UMyIniFile.h"
#include "mysql/UDBImportSettings.h"
#include "mysql/UDBReadSettings.h"
#include "mysql/UMysqlTableCreator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Each test starts without "config.ini" and removes the one it wrote.
class DBSettingsTest : public ::testing::Test {
protected:
    // Both settings are static and outlive a test, so they are reset here along with the file.
    // TearDown does the same, which keeps values from leaking into tests outside this fixture.
    void SetUp() override
    {
        ConfigFile = TDBImportSettings::ConfigFileName();
        QFile::remove(ConfigFile);
        TDBImportSettings::DefaultFieldType.clear();
        TDBReadSettings::ReadBuffer = TDBReadSettings::kDefaultReadBuffer;
    }
    void TearDown() override
    {
        QFile::remove(ConfigFile);
        TDBImportSettings::DefaultFieldType.clear();
        TDBReadSettings::ReadBuffer = TDBReadSettings::kDefaultReadBuffer;
    }

    // Opening with WriteOnly truncates, so the text replaces an earlier file completely. The QFile
    // closes at the end of the function, which puts the text on disk before a following Load.
    void WriteConfig(const QByteArray &text)
    {
        QFile file(ConfigFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QString ConfigFile;
};

TEST_F(DBSettingsTest, ConfigFileLiesInTheRondeloDataFolder)
{
    const QFileInfo info(ConfigFile);
    // SetUp has just removed the file, yet its folder must exist, since writing the file does not
    // create folders.
    EXPECT_EQ(info.fileName(), QStringLiteral("config.ini"));
    EXPECT_EQ(info.dir().dirName(), QStringLiteral("Rondelo"));
    EXPECT_TRUE(info.dir().exists());
}

TEST_F(DBSettingsTest, DefaultFieldTypeSavedAndLoadedBack)
{
    // Three situations differ: without a file Load keeps the current value, with the key it takes
    // the stored one, and with a file lacking the key it empties the setting.
    TDBImportSettings::DefaultFieldType = QStringLiteral("keep me");
    TDBImportSettings::Load();
    EXPECT_EQ(TDBImportSettings::DefaultFieldType, QStringLiteral("keep me")) << "no file: nothing read";

    TDBImportSettings::DefaultFieldType = QStringLiteral("text");
    TDBImportSettings::Save();
    // Reading through a separate ini object pins the section and key names, which a plain Save and
    // Load round trip would not notice if they changed.
    EXPECT_EQ(TMyIniFile(ConfigFile).ReadString(QStringLiteral("DBImport"), QStringLiteral("DefaultFieldType"), QString()),
              QStringLiteral("text"));
    // Cleared first, so that the value found after Load can only come from the file.
    TDBImportSettings::DefaultFieldType.clear();
    TDBImportSettings::Load();
    EXPECT_EQ(TDBImportSettings::DefaultFieldType, QStringLiteral("text"));
    // Every creator made afterwards gives it to columns without a type.
    EXPECT_EQ(TMysqlTableCreator().DefaultType(), QStringLiteral("text"));

    // A file without the key clears the setting.
    WriteConfig("[DBRead]\r\nReadBuffer=10\r\n");
    TDBImportSettings::Load();
    EXPECT_EQ(TDBImportSettings::DefaultFieldType, QString());
}

// readBuffer is the value as loaded, rowsPerFetch the one usable for fetching; they differ when
// the loaded number is out of range.
struct ReadBufferCase {
    const char *label;
    const char *config;  // nullptr: no file
    int readBuffer;
    int rowsPerFetch;
};

TEST_F(DBSettingsTest, ReadBufferFromDBReadThenUnload)
{
    // A DBRead value of 50 equals the default and gives way to Unload, so 200 wins there, while
    // 100 beats it. RowsPerFetch accepts 1 to 65535 and otherwise falls back to 50: 65535 stays,
    // 65536 and -5 give 50, though ReadBuffer keeps them unchanged.
    const ReadBufferCase cases[] = {
        {"no file", nullptr, 50, 50},
        {"no keys", "[Other]\nx=1\n", 50, 50},
        {"DBRead alone", "[DBRead]\nReadBuffer=100\n", 100, 100},
        {"DBRead at its default, Unload set", "[DBRead]\nReadBuffer=50\n[Unload]\nReadBuffer=200\n", 200, 200},
        {"Unload alone", "[Unload]\nReadBuffer=300\n", 300, 300},
        {"DBRead wins over Unload", "[DBRead]\nReadBuffer=100\n[Unload]\nReadBuffer=200\n", 100, 100},
        {"not a number", "[DBRead]\nReadBuffer=many\n", 50, 50},
        {"zero", "[DBRead]\nReadBuffer=0\n", 0, 50},
        {"negative", "[DBRead]\nReadBuffer=-5\n", -5, 50},
        {"too large", "[DBRead]\nReadBuffer=65536\n", 65536, 50},
        {"largest", "[DBRead]\nReadBuffer=65535\n", 65535, 65535},
    };
    for (const ReadBufferCase &c : cases) {
        QFile::remove(ConfigFile);
        if (c.config)
            WriteConfig(c.config);
        // No case expects 7, so a Load that left the field alone would show. Unlike the default
        // field type, this setting goes back to its default when there is no file.
        TDBReadSettings::ReadBuffer = 7;
        TDBReadSettings::Load();
        EXPECT_EQ(TDBReadSettings::ReadBuffer, c.readBuffer) << c.label;
        EXPECT_EQ(TDBReadSettings::RowsPerFetch(), c.rowsPerFetch) << c.label;
    }
}

}  // namespace
