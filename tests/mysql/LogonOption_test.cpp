// Logon settings in the registry, in a session file's logon section and on the command line.
#include "frame/base/UMyIniFile.h"
#include "frame/base/URegUtil.h"
#include "mysql/UCryptUtil.h"
#include "mysql/UMysqlDBLogonOption.h"
#include "mysql/USSHConnection.h"
#include "mysql/db/UUniConnection.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Checks how TMysqlDBLogonOption carries logon settings to and from the registry, a session file
// section, command line parameters and a connection object. The round-trip cases write with one
// object and read with a fresh one, so a matching value must have come through the storage, and
// several also look at the raw stored form. Registry cases all work below this one key and so
// share state, which their fixture clears around each test. Session file cases each get their own
// temporary directory. The last cases work on objects in memory.
const QString ListKey = QStringLiteral("Software\\Korvanta\\MysqlList");

// The key is removed before each test as well as after it, because a run that died halfway never
// reaches TearDown. ReadingNeverCreatesAndDamageTakesDefaults depends on this: it expects ListKey
// itself to be absent after a load.
class LogonOptionRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteKey(ListKey); }
    void TearDown() override { RegDeleteKey(ListKey); }

    // Port is 3307 rather than the default 3306, so a default can't pass for a value that was
    // really loaded. The SSH settings are left alone; a test that needs them sets them itself.
    static void Fill(TMysqlDBLogonOption &option)
    {
        option.Username = QStringLiteral("root");
        option.Password = QStringLiteral("pw-12345678");
        option.SavePassword = true;
        option.Server = QStringLiteral("db.example");
        option.Port = QStringLiteral("3307");
        option.Database = QStringLiteral("shop");
        option.UseUnicode = QStringLiteral("True");
    }
};

TEST_F(LogonOptionRegistryTest, SavesAndLoadsEveryValue)
{
    TMysqlDBLogonOption saved;
    Fill(saved);
    saved.UseSSH = true;
    saved.SSHOption().SSHHost = QStringLiteral("gate");
    saved.SSHOption().SSHPort = 2222;
    saved.SSHOption().SSHUserName = QStringLiteral("tunnel");
    saved.SSHOption().SSHSavePassword = true;
    saved.SSHOption().SSHPassword = QStringLiteral("ssh-pw");
    saved.SaveRegistry(QStringLiteral("root@db.example:3307:shop"));

    const QString key = ListKey + QStringLiteral("\\root@db.example:3307:shop");
    // QStringList compares order as well as content, so this fixes the sequence in which the names
    // are listed. "Save Password" has a space here, while the session file's name for it is
    // "SavePassword".
    EXPECT_EQ(RegGetValueNames(key),
              QStringList({"Save Password", "PasswordEncrypted", "Password", "UseUnicode", "UseSSH", "SSHHost", "SSHPort",
                           "SSHUserName", "SSHSavePassword", "SSHPasswordEncrypted", "SSHPassword", "Server", "Port",
                           "Username", "Database"}));
    // The stored text has to be the output of EncryptPassword; getting the plain password back
    // further down therefore shows that LoadRegistry decodes it.
    EXPECT_EQ(RegReadString(key, QStringLiteral("Password")), EncryptPassword(QStringLiteral("pw-12345678")));
    // Port is text in the object but an integer in the registry: "3307" is stored as 3307 and
    // loads as "3307" again.
    EXPECT_EQ(RegReadInteger(key, QStringLiteral("Port")), 3307);

    TMysqlDBLogonOption loaded;
    loaded.LoadRegistry(QStringLiteral("root@db.example:3307:shop"));
    EXPECT_EQ(loaded.Password, QStringLiteral("pw-12345678"));
    // The flag stays true although Password now holds plain text, so after a load it must not be
    // read as the state of the Password member.
    EXPECT_TRUE(loaded.PasswordEncrypted);
    EXPECT_TRUE(loaded.SavePassword);
    EXPECT_EQ(loaded.Server, QStringLiteral("db.example"));
    EXPECT_EQ(loaded.Port, QStringLiteral("3307"));
    EXPECT_EQ(loaded.Username, QStringLiteral("root"));
    EXPECT_EQ(loaded.Database, QStringLiteral("shop"));
    EXPECT_EQ(loaded.UseUnicode, QStringLiteral("True"));
    EXPECT_TRUE(loaded.UseSSH);
    EXPECT_EQ(loaded.SSHOption().SSHHost, QStringLiteral("gate"));
    EXPECT_EQ(loaded.SSHOption().SSHPort, 2222);
    EXPECT_EQ(loaded.SSHOption().SSHPassword, QStringLiteral("ssh-pw"));
}

TEST_F(LogonOptionRegistryTest, KeepsNoPasswordUnlessAsked)
{
    TMysqlDBLogonOption saved;
    Fill(saved);
    saved.SavePassword = false;
    saved.SaveRegistry(QStringLiteral("x"));
    // QString() equals an empty string as well as a null one, so either result passes. The flag
    // below is expected to be 1 even though no password was kept.
    EXPECT_EQ(RegReadString(ListKey + QStringLiteral("\\x"), QStringLiteral("Password")), QString());
    EXPECT_EQ(RegReadInteger(ListKey + QStringLiteral("\\x"), QStringLiteral("PasswordEncrypted")), 1);
    TMysqlDBLogonOption loaded;
    loaded.LoadRegistry(QStringLiteral("x"));
    EXPECT_EQ(loaded.Password, QString());
}

TEST_F(LogonOptionRegistryTest, NamesAreEncodedAndListed)
{
    TMysqlDBLogonOption option;
    Fill(option);
    option.SaveRegistry(QStringLiteral("srv\\inst"));
    // A backslash separates key levels in the registry, so the raw name would put "inst" beneath
    // "srv". The name is expected as the single level "srv//inst" instead.
    EXPECT_TRUE(RegKeyExists(ListKey + QStringLiteral("\\srv//inst")));
    // A second spelling of the backslash that listing must also decode: "a_$slash$_b" has to come
    // out as "a\b".
    RegCreateKey(ListKey + QStringLiteral("\\a_$slash$_b"));
    // This subkey sits beside the server entries but must not be listed as a server.
    RegCreateKey(ListKey + QStringLiteral("\\LastTime"));
    option.SetLastServer(QStringLiteral("srv\\inst"));
    QStringList list;
    option.GetServerList(list);
    // Sorting keeps the test independent of the order in which subkeys are enumerated.
    list.sort();
    EXPECT_EQ(list, QStringList({QStringLiteral("a\\b"), QStringLiteral("srv\\inst")}));
    EXPECT_EQ(option.GetLastServer(), QStringLiteral("srv\\inst"));
    // LastServer is value data and not a key name, so its backslash is stored unencoded.
    EXPECT_EQ(RegReadString(ListKey, QStringLiteral("LastServer")), QStringLiteral("srv\\inst"));
}

TEST_F(LogonOptionRegistryTest, ReadingNeverCreatesAndDamageTakesDefaults)
{
    TMysqlDBLogonOption missing;
    missing.LoadRegistry(QStringLiteral("nobody@nowhere"));
    EXPECT_FALSE(RegKeyExists(ListKey + QStringLiteral("\\nobody@nowhere")));
    EXPECT_FALSE(RegKeyExists(ListKey));
    EXPECT_EQ(missing.Port, QStringLiteral("3306"));
    // A missing registry entry gives "0", whereas a missing session file section gives "False";
    // code that compares this text has to allow for both.
    EXPECT_EQ(missing.UseUnicode, QStringLiteral("0"));
    EXPECT_EQ(missing.GetLastServer(), QString());

    const QString key = ListKey + QStringLiteral("\\damaged");
    // Text stands where an integer is expected. Each damaged value must fall back by itself,
    // without an exception and without losing the intact Server value written below.
    RegWriteString(key, QStringLiteral("Port"), QStringLiteral("not a number"));
    RegWriteInteger(key, QStringLiteral("PasswordEncrypted"), 1);
    RegWriteString(key, QStringLiteral("Password"), QStringLiteral("zz-not-hex"));
    RegWriteString(key, QStringLiteral("Save Password"), QStringLiteral("yes"));
    RegWriteInteger(key, QStringLiteral("UseSSH"), 1);  // without SSHPort and SSHSavePassword
    RegWriteString(key, QStringLiteral("Server"), QStringLiteral("kept"));
    TMysqlDBLogonOption damaged;
    EXPECT_NO_THROW(damaged.LoadRegistry(QStringLiteral("damaged")));
    EXPECT_EQ(damaged.Port, QStringLiteral("3306"));
    EXPECT_EQ(damaged.Password, QString());
    EXPECT_FALSE(damaged.SavePassword);
    EXPECT_EQ(damaged.SSHOption().SSHPort, 22);
    EXPECT_EQ(damaged.Server, QStringLiteral("kept"));
}

TEST_F(LogonOptionRegistryTest, BadPortIsRefusedBeforeAnythingIsWritten)
{
    TMysqlDBLogonOption option;
    Fill(option);
    option.Port = QStringLiteral("33o6");
    EXPECT_THROW(option.SaveRegistry(QStringLiteral("bad")), EConvertError);
    // The port has to be converted before the key is created; otherwise a refused save would leave
    // a partly written entry behind.
    EXPECT_FALSE(RegKeyExists(ListKey + QStringLiteral("\\bad")));
}

// GoogleTest builds a new fixture object for each test, so every test gets an empty directory,
// which QTemporaryDir removes when the fixture is destroyed.
class LogonOptionIniTest : public ::testing::Test {
protected:
    QString File() const { return FDir.filePath(QStringLiteral("s.xlf")); }
    QTemporaryDir FDir;
};

TEST_F(LogonOptionIniTest, SessionFileAlwaysCarriesThePasswordScrambled)
{
    TMysqlDBLogonOption saved;
    saved.Username = QStringLiteral("u");
    saved.Password = QStringLiteral("секрет");  // beyond Latin-1: must still read back exactly
    // Unlike the registry, the session file is expected to hold the password even when
    // SavePassword is false.
    saved.SavePassword = false;
    saved.Server = QStringLiteral("127.0.0.1");
    saved.Port = QStringLiteral("3310");
    // The spelling changes on the way: "true" is stored as "1" and loads as "True".
    saved.UseUnicode = QStringLiteral("true");
    saved.SaveIni(File(), QStringLiteral("TargetDB"));
    TMyIniFile ini(File());
    // UseSSH is listed without any SSH names after it, since those are written only when it is on.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("TargetDB")),
              QStringList({"SavePassword", "PasswordEncrypted", "Password", "UseUnicode", "UseSSH", "DBType", "Server",
                           "Port", "Username", "Database"}));
    EXPECT_FALSE(ini.ReadString(QStringLiteral("TargetDB"), QStringLiteral("Password"), QString()).isEmpty());
    // Only a nonzero flag is required for this password, while the Latin-1 case below demands
    // exactly 1.
    EXPECT_NE(ini.ReadInteger(QStringLiteral("TargetDB"), QStringLiteral("PasswordEncrypted"), 0), 0);
    EXPECT_EQ(ini.ReadString(QStringLiteral("TargetDB"), QStringLiteral("UseUnicode"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("TargetDB"), QStringLiteral("DBType"), QString()), QStringLiteral("Mysql"));

    TMysqlDBLogonOption loaded;
    loaded.LoadIni(File(), QStringLiteral("TargetDB"));
    EXPECT_EQ(loaded.Password, QStringLiteral("секрет"));
    EXPECT_EQ(loaded.UseUnicode, QStringLiteral("True"));
    EXPECT_EQ(loaded.Port, QStringLiteral("3310"));
    EXPECT_EQ(loaded.Server, QStringLiteral("127.0.0.1"));
}

TEST_F(LogonOptionIniTest, LatinPasswordIsStoredExactlyAsTheClassicForm)
{
    TMysqlDBLogonOption saved;
    saved.Password = QStringLiteral("9chars!!!");
    saved.SaveIni(File(), QStringLiteral("TargetDB"));
    TMyIniFile ini(File());
    EXPECT_EQ(ini.ReadString(QStringLiteral("TargetDB"), QStringLiteral("Password"), QString()), EncryptPassword(QStringLiteral("9chars!!!")));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("TargetDB"), QStringLiteral("PasswordEncrypted"), 0), 1);
}

TEST_F(LogonOptionIniTest, EmptySectionGivesDefaults)
{
    // Another section is written so that the file exists while TargetDB is missing from it.
    TMyIniFile(File()).WriteString(QStringLiteral("Other"), QStringLiteral("x"), QStringLiteral("1"));
    TMysqlDBLogonOption loaded;
    // 77 differs from the default 22, so the check at the end can tell an untouched port from one
    // reset to its default.
    loaded.SSHOption().SSHPort = 77;
    loaded.LoadIni(File(), QStringLiteral("TargetDB"));
    EXPECT_EQ(loaded.Port, QStringLiteral("3306"));
    EXPECT_EQ(loaded.UseUnicode, QStringLiteral("False"));
    EXPECT_FALSE(loaded.UseSSH);
    EXPECT_EQ(loaded.SSHOption().SSHPort, 77) << "SSH keys are read only with UseSSH";
}

TEST_F(LogonOptionIniTest, SshSettingsTravelWithUseSsh)
{
    TMysqlDBLogonOption saved;
    saved.UseSSH = true;
    saved.SSHOption().SSHHost = QStringLiteral("gate");
    saved.SSHOption().SSHPort = 2200;
    saved.SSHOption().SSHUserName = QStringLiteral("t");
    // SSHSavePassword is not set here, yet the SSH password is expected back after loading.
    saved.SSHOption().SSHPassword = QStringLiteral("ssh secret");
    saved.SaveIni(File(), QStringLiteral("TargetDB"));
    TMysqlDBLogonOption loaded;
    loaded.LoadIni(File(), QStringLiteral("TargetDB"));
    EXPECT_TRUE(loaded.UseSSH);
    EXPECT_EQ(loaded.SSHOption().SSHHost, QStringLiteral("gate"));
    EXPECT_EQ(loaded.SSHOption().SSHPort, 2200);
    EXPECT_EQ(loaded.SSHOption().SSHPassword, QStringLiteral("ssh secret"));
    EXPECT_TRUE(loaded.SSHOption().SSHPasswordEncrypted);
}

TEST_F(LogonOptionIniTest, NonHexPasswordInASessionFileFails)
{
    TMyIniFile ini(File());
    ini.WriteString(QStringLiteral("TargetDB"), QStringLiteral("PasswordEncrypted"), QStringLiteral("1"));
    // With the flag at 1 the password is taken as hex text, which "zz" is not. LoadIni has to
    // throw here, whereas LoadRegistry quietly yields an empty password for similar damage.
    ini.WriteString(QStringLiteral("TargetDB"), QStringLiteral("Password"), QStringLiteral("zz"));
    TMysqlDBLogonOption loaded;
    EXPECT_THROW(loaded.LoadIni(File(), QStringLiteral("TargetDB")), Exception);
}

// One set of parameters with the texts expected from it; an empty string means the setting must
// stay empty. Port is no exception: it gets no 3306 when the parameters don't name it.
struct CmdCase {
    QStringList params;
    const char *server;
    const char *port;
    const char *unicode;
    const char *user;
};

class LogonOptionCmdTest : public ::testing::TestWithParam<CmdCase> {};

TEST_P(LogonOptionCmdTest, LongNameFirstThenShort)
{
    const CmdCase &c = GetParam();
    TMysqlDBLogonOption option;
    option.LoadFromCmdParams(c.params);
    EXPECT_EQ(option.Server, QLatin1String(c.server));
    EXPECT_EQ(option.Port, QLatin1String(c.port));
    EXPECT_EQ(option.UseUnicode, QLatin1String(c.unicode));
    EXPECT_EQ(option.Username, QLatin1String(c.user));
    EXPECT_FALSE(option.UseSSH);
}

// In the first case the empty "mysql_server=" gives way to "server= db1 ", trimmed to "db1". In
// the second the long name wins over the short one, and "MYSQL_PORT" shows that case doesn't
// matter. "True" becomes "true" in the third, a long name holding only blanks counts as empty in
// the fourth, and entries lacking a name or an equals sign are ignored in the last.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogonOptionCmdTest,
    ::testing::Values(CmdCase{{"server= db1 ", "mysql_server="}, "db1", "", "", ""},
                      CmdCase{{"mysql_server=a", "server=b", "MYSQL_PORT=3307", "port=1"}, "a", "3307", "", ""},
                      CmdCase{{"mysql_unicode=True", "unicode=false"}, "", "", "true", ""},
                      CmdCase{{"Username= me ", "mysql_username=  "}, "", "", "", "me"},
                      CmdCase{{"no equals sign", "=x"}, "", "", "", ""}));

TEST(LogonOptionText, CmdParamsTextValidateDescribeAndTitle)
{
    TMysqlDBLogonOption option;
    option.Username = QStringLiteral("root");
    option.Password = QStringLiteral("pw");
    option.Server = QStringLiteral("h");
    option.Database = QStringLiteral("d");
    option.Port = QStringLiteral("3306");
    option.UseUnicode = QStringLiteral("true");
    // Every pair starts with a space, the first included, and the password appears in plain text.
    EXPECT_EQ(option.GetCmdParamsText(), QStringLiteral(" mysql_username=\"root\" mysql_password=\"pw\" mysql_server=\"h\" "
                                                        "mysql_database=\"d\" mysql_port=\"3306\" mysql_unicode=\"true\""));
    EXPECT_TRUE(option.Validate());

    // A pointer to member lets one loop blank a different field in each round.
    struct ValidateCase {
        QString TMysqlDBLogonOption::*field;
        const char *message;
    };
    for (const ValidateCase &c : {ValidateCase{&TMysqlDBLogonOption::Port, "Please enter Port."},
                                  ValidateCase{&TMysqlDBLogonOption::Server, "Please enter Server (hostname or ip)."},
                                  ValidateCase{&TMysqlDBLogonOption::Password, "Please enter Password."},
                                  ValidateCase{&TMysqlDBLogonOption::Username, "Please enter Username."}}) {
        TMysqlDBLogonOption copy;
        copy.Username = option.Username;
        copy.Password = option.Password;
        copy.Server = option.Server;
        copy.Port = option.Port;
        // Just one of the four checked fields is blank per round, so the message has to name
        // exactly that one.
        copy.*c.field = QString();
        EXPECT_FALSE(copy.Validate());
        EXPECT_EQ(copy.ErrorText, QLatin1String(c.message));
    }
    TMysqlDBLogonOption empty;
    EXPECT_FALSE(empty.Validate());
    // When everything is missing, Username is the field reported.
    EXPECT_EQ(empty.ErrorText, QStringLiteral("Please enter Username."));

    option.UseSSH = true;
    option.UseUnicode = QStringLiteral("False");
    // A true UseSSH is printed as -1, not as 1 or True.
    EXPECT_EQ(option.Describe(), QStringLiteral("DBType: Mysql, UseSSH: -1, UseUnicode: False"));
    option.SSHOption().SSHHost = QStringLiteral("gate");
    option.Database.clear();
    TUniConnection connection;
    // Over SSH the title shows the SSH host "gate" in place of the server "h", and an empty
    // database still leaves its colon at the end.
    EXPECT_EQ(option.GetConnectionTitle(connection), QStringLiteral("SSH root@gate:3306:"));
    option.UseSSH = false;
    option.Database = QStringLiteral("shop");
    option.ApplyToConnection(connection);
    EXPECT_EQ(option.GetConnectionTitle(connection), QStringLiteral("root@h:3306:shop"));
    EXPECT_EQ(connection.SpecificOptions().Value(QStringLiteral("UseUnicode")), QStringLiteral("False"));
    option.Port = QStringLiteral("x");
    option.ApplyToConnection(connection);
    // A port that is not a number must not reach the connection. Loading back from it then gives
    // "3306" and not the "x" still held by option.
    EXPECT_EQ(connection.Port(), 3306);
    TMysqlDBLogonOption back;
    back.LoadFromConnection(connection);
    EXPECT_EQ(back.Port, QStringLiteral("3306"));
    EXPECT_EQ(back.Password, QStringLiteral("pw"));
    EXPECT_EQ(option.GetRegistryKey(), ListKey);
}

}  // namespace
