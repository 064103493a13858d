// A run from cron or a service account, where the home is missing, does not exist or cannot be
// written: the rows are imported all the same, the settings go to the home the user database
// names, and only the list of recent sessions, which the window alone reads, is left out with one
// warning.
#include "CmdLineFixtures.h"
#include "support/ThrowawayAccount.h"

#include <QFileInfo>
#include <pwd.h>
#include <unistd.h>

using namespace cmdlinetest;

namespace {
const QString kRecentListWarning = QStringLiteral("The list of recent sessions was not updated");
const int kRows = 40;

// What the program needs from its environment when it is started with no other: the sanitizers'
// settings of the test build.
QStringList SanitizerSettings()
{
    QStringList settings;
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (qEnvironmentVariableIsSet(name))
            settings << QString::fromLatin1(name) + u'=' + qEnvironmentVariable(name);
    }
    return settings;
}

class CmdLineHomeTest : public CmdLineTest {
protected:
    // A session that imports the kRows rows of a workbook into a new table of that name.
    QString NumberedRowsSession(const QString &table)
    {
        const QString workbook = Path(table + QStringLiteral(".xlsx"));
        EXPECT_EQ(RunPython(kNumberedRowsScript, {workbook, QString::number(kRows)}), QString());
        Exec(QStringLiteral("create table `%1` (id int primary key, name varchar(20))").arg(table));
        return CellSession(workbook, table, TWriteMethod::ValuesArray, QStringLiteral("1|2"),
                           QStringLiteral("id*int**|name*varchar(20)**"));
    }

    int Count(const QString &table) { return Rows(QStringLiteral("select count(*) from `%1`").arg(table)).value(0).toInt(); }
};
}

// Started as cron or "env -i" starts it, with no HOME: the settings are the account's own, in the
// home the user database names. The account is made for the test, so that its home is the test's.
TEST_F(CmdLineHomeTest, ARunWithoutHomeKeepsItsSettingsInTheHomeOfTheUserDatabase)
{
    if (const QString why = testenv::TThrowawayAccount::WhyUnavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    // The account reads the session and the workbook from the test's folder.
    ASSERT_TRUE(QFile::setPermissions(FDir.path(), QFileDevice::Permissions(0x7755)));
    const QString home = Path(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    testenv::TThrowawayAccount account(QStringLiteral("rondelo_home_"), home);
    ASSERT_TRUE(account.Error().isEmpty()) << account.Error().toStdString();
    const passwd *entry = ::getpwnam(account.Name().toLocal8Bit().constData());
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(::chown(home.toLocal8Bit().constData(), entry->pw_uid, entry->pw_gid), 0);
    const QString session = NumberedRowsSession(QStringLiteral("no_home"));

    const QStringList arguments = QStringList{QStringLiteral("--reuid=%1").arg(entry->pw_uid),
                                              QStringLiteral("--regid=%1").arg(entry->pw_gid), QStringLiteral("--clear-groups"),
                                              QStringLiteral("/usr/bin/env"), QStringLiteral("-i"), QStringLiteral("PATH=/usr/bin:/bin")}
                                  << SanitizerSettings() << QStringLiteral(RONDELO_BINARY_DIR "/rondelo")
                                  << QStringLiteral("session=") + session << Logon();
    QProcess run;
    run.start(QStringLiteral("setpriv"), arguments);
    ASSERT_TRUE(run.waitForFinished(180000));
    const QString err = QString::fromLocal8Bit(run.readAllStandardError());
    EXPECT_EQ(run.exitCode(), 0) << err.toStdString();
    EXPECT_EQ(Count(QStringLiteral("no_home")), kRows) << err.toStdString();
    EXPECT_FALSE(err.contains(kRecentListWarning)) << err.toStdString();
    EXPECT_TRUE(ReadText(home + QStringLiteral("/.config/Rondelo/registry.ini")).contains(session)) << err.toStdString();
}

// A settings folder that cannot be made, even by root: below a file. A workspace loads two
// sessions, and the list each would join is left out with one warning for the run.
TEST_F(CmdLineHomeTest, ARunWhoseSettingsCannotBeWrittenWarnsOnceAndImportsEveryRow)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    const QString file = Path(QStringLiteral("a-file"));
    WriteText(file, QStringLiteral("not a folder\n"));
    const QString home = Path(QStringLiteral("home"));
    const struct {
        const char *What;
        QString Home, ConfigHome; // ConfigHome empty: XDG_CONFIG_HOME unset
    } cases[] = {
        {"config folder below a file", home, file + QStringLiteral("/sub")},
        // Settings and data alike below HOME, which cannot hold them.
        {"home is a file", file, {}},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        const QString first = QStringLiteral("first_%1").arg(++index), second = QStringLiteral("second_%1").arg(index);
        const QString workspace = Path(QStringLiteral("workspace%1.txt").arg(index));
        WriteText(workspace, NumberedRowsSession(first) + u'\n' + NumberedRowsSession(second) + u'\n');
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("HOME"), c.Home);
        if (!c.ConfigHome.isEmpty())
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), c.ConfigHome);
        const TCall call = StartProgram(Logon() << QStringLiteral("workspace=") + workspace, environment);
        EXPECT_EQ(call.ExitCode, 0) << call.Err.toStdString();
        EXPECT_EQ(Count(first), kRows) << call.Err.toStdString();
        EXPECT_EQ(Count(second), kRows) << call.Err.toStdString();
        EXPECT_EQ(call.Err.count(kRecentListWarning), 1) << call.Err.toStdString();
    }
}
