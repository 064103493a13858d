// The command-line run: logon from the arguments or the session file, one of workspace, session
// or SQL file, every failure a line in the log file and a non-zero exit code.
#include "frame/UFenmarqSessionObjectFactory.h"
#include "frame/base/UFileUtil.h"
#include "mysql/UDBObjectFactory.h"
#include "mysql/UMysqlAppServices.h"
#include "mysql/UMysqlDBClassInit.h"
#include "mysql/UMysqlDBLogonOption.h"
#include "mysql/db/TestDatabase.h"
#include "mysql/db/UUniQuery.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Each test builds an argument list, hands it to Run, and judges the run by its result code and by
// the log file that LogLines reads back. Run makes new factories and a new context for every call,
// so two runs in one test share nothing but the files. Scripts, session files and logs all lie in
// FDir, which belongs to one test and is deleted with it, so names such as run.log can recur. A
// test that runs twice into the same log removes the file in between, because its expectations
// describe the lines of one run.
class CmdLineRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterMysqlDBClasses(); }

    QString Path(const QString &name) const { return FDir.filePath(name); }
    // Opening with WriteOnly truncates, so a second call with the same name replaces the content.
    // Without the Text flag the bytes go out unchanged on every platform. The QFile closes as the
    // function returns, so the content is on disk before the caller can use the path.
    QString Write(const QString &name, const QByteArray &text) const
    {
        QFile file(Path(name));
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return Path(name);
    }
    // The database is a parameter of its own so that a test can log on to a scratch database with
    // the server's usual account.
    static QStringList LogonArguments(const testenv::MariaDbServer &db, const QString &database)
    {
        return {QStringLiteral("mysql_server=%1").arg(db.host), QStringLiteral("mysql_port=%1").arg(db.port),
                QStringLiteral("mysql_username=%1").arg(db.user), QStringLiteral("mysql_password=%1").arg(db.password),
                QStringLiteral("mysql_database=%1").arg(database)};
    }
    TCmdLineResult Run(const QStringList &arguments)
    {
        // The context holds only the addresses of both factories, so they must live until
        // RunCommandLine has returned.
        TDBObjectFactory factory(QStringLiteral("Mysql"));
        TFenmarqSessionObjectFactory sessions;
        TDBCmdLineContext context;
        context.Arguments = arguments;
        context.DestDBObjectFactory = &factory;
        context.SessionObjectFactory = &sessions;
        return TMysqlAppServices().RunCommandLine(context);
    }
    // The log's messages without time stamps: "[info]\ttext" and "[error]\ttext".
    QStringList LogLines(const QString &name) const
    {
        QFile file(Path(name));
        // A log that was never created gives the same empty list as an empty one, so callers check
        // the size before they index.
        if (!file.open(QIODevice::ReadOnly)) return {};
        QString text = QString::fromUtf8(file.readAll());
        QStringList lines;
        // The pattern is anchored at the start, so a bracketed stamp further inside a message
        // stays. The dots between the time fields match any separator.
        static const QRegularExpression stamp(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d.\\d\\d.\\d\\d.\\d{3}\\] "));
        // Only a CRLF ends a line here. The later lines of a message with several lines carry
        // neither stamp nor level and pass through unchanged. Empty parts are skipped, so the
        // final line break and blank lines do not count.
        for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) lines << QString(line).remove(stamp);
        return lines;
    }
    // The file is written by the option's own SaveIni, so the test does not depend on how the
    // section stores its values, the password among them.
    QString SessionWithTargetDB(const testenv::MariaDbServer &db, const QString &database, const QString &name)
    {
        TMysqlDBLogonOption option;
        option.Server = db.host;
        option.Port = QString::number(db.port);
        option.Username = db.user;
        option.Password = db.password;
        option.Database = database;
        option.UseUnicode = QStringLiteral("True");
        option.SaveIni(Path(name), QStringLiteral("TargetDB"));
        return Path(name);
    }

    QTemporaryDir FDir;
};

TEST_F(CmdLineRunTest, SqlFileRunsOnTheDestination)
{
    REQUIRE_MARIADB(db);
    testdb::TScratchDatabase scratch(db);
    const QString script = Write(QStringLiteral("ok.sql"), "create table t (a int);\ninsert into t values (1), (2);\n");
    QStringList arguments = LogonArguments(db, scratch.Name());
    // The upper-case name and the blank after the equals sign are deliberate: the log must still
    // turn up at the plain path that LogLines opens.
    arguments << QStringLiteral("sql=") + script << QStringLiteral("LOGFILE= ") + Path(QStringLiteral("run.log"));
    EXPECT_EQ(Run(arguments), TCmdLineResult::clrSuccess);
    const QStringList lines = LogLines(QStringLiteral("run.log"));
    // The script is one info line; its own line breaks stay in it.
    ASSERT_EQ(lines.size(), 4) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("[info]\tstart execute sql."));
    EXPECT_EQ(lines[1], QStringLiteral("[info]\tcreate table t (a int);"));
    EXPECT_EQ(lines[2], QStringLiteral("insert into t values (1), (2);"));
    EXPECT_EQ(lines[3], QStringLiteral("[info]\tend execute sql."));

    // The count comes from a separate connection, so it shows rows that other sessions can see,
    // not only the session of the run.
    TUniConnection check;
    testdb::ConfigureConnection(check, db, scratch.Name());
    check.Connect();
    TUniQuery query(&check);
    query.SetSQL(QStringLiteral("select count(*) from t"));
    query.Open();
    EXPECT_EQ(query.Fields(0).AsInteger(), 2);
}

TEST_F(CmdLineRunTest, FailingSqlFileIsLoggedInOrderAndFails)
{
    REQUIRE_MARIADB(db);
    testdb::TScratchDatabase scratch(db);
    const QString script = Write(QStringLiteral("bad.sql"), "select 1;\nselect * from no_such_table;\nselect 2;");
    QStringList arguments = LogonArguments(db, scratch.Name());
    arguments << QStringLiteral("sql=") + script << QStringLiteral("logfile=") + Path(QStringLiteral("run.log"));
    EXPECT_EQ(Run(arguments), TCmdLineResult::clrFailed);
    const QStringList lines = LogLines(QStringLiteral("run.log"));
    ASSERT_GE(lines.size(), 4) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines.first(), QStringLiteral("[info]\tstart execute sql."));
    // The search wants the whole line with its error prefix, so the echo of the script, which
    // holds the same statement, cannot match. A missing line gives -1 and fails the next check, as
    // does an error logged before the start line and the first script line.
    const qsizetype failure = lines.indexOf(QRegularExpression(QStringLiteral("^\\[error\\]\texception: select \\* from no_such_table$")));
    ASSERT_GT(failure, 1) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines[failure + 1].contains(QStringLiteral("doesn't exist"))) << "the server's message follows the statement";
    EXPECT_EQ(lines.last(), QStringLiteral("[info]\tend execute sql."));
}

TEST_F(CmdLineRunTest, LogonAndArgumentRules)
{
    REQUIRE_MARIADB(db);
    struct Case {
        QStringList arguments;
        TCmdLineResult result;
        const char *expectedLine;  // a line the log must hold
    };
    const QString missingSql = Path(QStringLiteral("missing.sql"));
    const QString log = QStringLiteral("logfile=") + Path(QStringLiteral("c.log"));
    QStringList logon = LogonArguments(db, db.database);
    // The first case has no logon at all. The second names a source script although Run supplies
    // only a destination factory. The third shows that the end line is logged even when the file
    // is missing. Where expectedLine is null, the loop checks only the result, and the exact log
    // follows after the loop.
    const Case cases[] = {
        {{log, QStringLiteral("sql=x.sql")}, TCmdLineResult::clrFailed, "[error]\tCan not logon Target DB, no cmd params, no ini values."},
        {QStringList(logon) << log << QStringLiteral("source_sql=x.sql"), TCmdLineResult::clrFailed,
         "[error]\tcan not execute sql file, check your parameter sql/source_sql/dest_sql."},
        {QStringList(logon) << log << QStringLiteral("dest_sql=") + missingSql, TCmdLineResult::clrFailed, "[info]\tend execute sql."},
        {QStringList(logon) << log << QStringLiteral("workspace=") + Path(QStringLiteral("none.txt")), TCmdLineResult::clrFailed,
         nullptr},
        // "session " with a blank is another name, unknown: nothing runs, not even the logon.
        {QStringList(logon) << log << QStringLiteral("session =") + Path(QStringLiteral("none.xlf")), TCmdLineResult::clrFailed, nullptr},
    };
    for (const Case &c : cases) {
        // Without this, a line left by an earlier case could satisfy the check. It also means that
        // c.log holds only the last case after the loop, so the "session " case must stay last for
        // the comparison below.
        QFile::remove(Path(QStringLiteral("c.log")));
        EXPECT_EQ(Run(c.arguments), c.result) << c.arguments.join(u' ').toStdString();
        const QStringList lines = LogLines(QStringLiteral("c.log"));
        if (c.expectedLine) {
            EXPECT_TRUE(lines.contains(QString::fromUtf8(c.expectedLine))) << lines.join(u'|').toStdString();
        }
    }
    // ... and the name is reported as unknown, in the log as on standard error, before the usage.
    EXPECT_EQ(LogLines(QStringLiteral("c.log")), QStringList{QStringLiteral("[error]\tUnknown argument: session ")});

    // The loop has already overwritten this case's log, so the workspace case runs once more to
    // compare its whole log.
    QFile::remove(Path(QStringLiteral("c.log")));
    Run(QStringList(logon) << log << QStringLiteral("workspace=") + Path(QStringLiteral("none.txt")));
    EXPECT_EQ(LogLines(QStringLiteral("c.log")),
              QStringList{QStringLiteral("[error]\tworkspace file: %1 not exists.").arg(Path(QStringLiteral("none.txt")))});
}

TEST_F(CmdLineRunTest, WorkspaceWithSessionLogonRunsEveryLineGuarded)
{
    REQUIRE_MARIADB(db);
    const QString session = SessionWithTargetDB(db, db.database, QStringLiteral("logon.xlf"));
    const QString log = QStringLiteral("logfile=") + Path(QStringLiteral("w.log"));

    const QString empty = Write(QStringLiteral("empty.txt"), "");
    // No logon arguments are passed here; the logon comes from the session file alone. A workspace
    // without lines is a success and logs only its own path.
    EXPECT_EQ(Run({QStringLiteral("workspace=") + empty, QStringLiteral("session=") + session, log}), TCmdLineResult::clrSuccess);
    EXPECT_EQ(LogLines(QStringLiteral("w.log")), QStringList{QStringLiteral("[info]\t") + empty});

    // A missing file, a wrong extension and a file that is no session: each logged, none stops the rest.
    Write(QStringLiteral("upper.XLF"), "[Load]\n");
    // The bytes 0xFF and 0xFE never occur in valid UTF-8, so the extension is right but the
    // content is not readable as text.
    Write(QStringLiteral("broken.xlf"), "\xff\xfe not a session at all");
    // gone2.xlf must come after broken.xlf, since its log line is the proof that the run went on
    // past the session that could not be loaded.
    const QByteArray lines = (Path(QStringLiteral("gone.xlf")) + u'\n' + Path(QStringLiteral("upper.XLF")) + u'\n' +
                              Path(QStringLiteral("broken.xlf")) + u'\n' + Path(QStringLiteral("gone2.xlf")) + u'\n').toUtf8();
    const QString workspace = Write(QStringLiteral("w.txt"), lines);
    QFile::remove(Path(QStringLiteral("w.log")));
    EXPECT_EQ(Run({QStringLiteral("workspace=") + workspace, QStringLiteral("session=") + session, log}), TCmdLineResult::clrFailed);
    const QStringList logged = LogLines(QStringLiteral("w.log"));
    EXPECT_TRUE(logged.contains(QStringLiteral("[error]\tsession file: %1 not exists.").arg(Path(QStringLiteral("gone.xlf")))));
    // upper.XLF does exist, so this is not the missing-file message: the extension in capitals is
    // not accepted as xlf.
    EXPECT_TRUE(logged.contains(QStringLiteral("[error]\tinvalid session file: %1").arg(Path(QStringLiteral("upper.XLF")))));
    EXPECT_TRUE(logged.contains(QStringLiteral("[info]\t%1").arg(Path(QStringLiteral("broken.xlf")))));
    EXPECT_TRUE(logged.contains(QStringLiteral("[error]\tsession file: %1 not exists.").arg(Path(QStringLiteral("gone2.xlf")))))
        << "the line after an unloadable session still runs: " << logged.join(u'|').toStdString();
}

TEST_F(CmdLineRunTest, UnwritableLogFileFailsTheRun)
{
    REQUIRE_MARIADB(db);
    QStringList arguments = LogonArguments(db, db.database);
    arguments << QStringLiteral("sql=") + Write(QStringLiteral("one.sql"), "select 1;");
    arguments << QStringLiteral("logfile=") + Path(QStringLiteral("no/such/folder/run.log"));
    EXPECT_EQ(Run(arguments), TCmdLineResult::clrFailed);
    // This removes the logfile argument, which must therefore be the last one added. The rest is
    // unchanged, so the failure above can only come from the log path.
    arguments.removeLast();
    EXPECT_EQ(Run(arguments), TCmdLineResult::clrSuccess) << "without a log file the run still takes place";
}

}  // namespace
