#include "tasks/UCronSchedule.h"
#include "tasks/USchedulerUtil.h"
#include "tasks/UTaskStore.h"

#include "TasksFixture.h"
#include "support/ThrowawayAccount.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <functional>

namespace {
TTaskDefinition ProgramTask(const TTriggerDefinition &trigger)
{
    TTaskDefinition definition;
    TActionDefinition action;
    action.Path = QStringLiteral("/usr/bin/rondelo");
    action.Arguments = QStringLiteral("-s nightly.xlf");
    definition.Actions.append(action);
    definition.Triggers.append(trigger);
    return definition;
}

TTriggerDefinition Trigger(TTriggerKind kind, const char *start = "2024-03-05T07:05:00")
{
    TTriggerDefinition t;
    t.Type = int(kind);
    t.StartBoundary = QString::fromLatin1(start);
    return t;
}
}

TEST(CronSchedule, ExpressibleTriggersBecomeOneLine)
{
    const QString command = QStringLiteral("/bin/sh '/store/x.run.sh'");
    const QString fromStart = QStringLiteral("D=$(date +\\%Y\\%m\\%d) && [ $D -ge 20240305 ] && ");
    TTriggerDefinition weekly = Trigger(TTriggerKind::Weekly);
    weekly.DaysOfWeek = 2 | 32;
    TTriggerDefinition monthly = Trigger(TTriggerKind::Monthly, "2024-03-05T23:30:00");
    monthly.DaysOfMonth = 1 | (1u << 14);
    monthly.MonthsOfYear = 2057;
    TTriggerDefinition ending = Trigger(TTriggerKind::Daily);
    ending.EndBoundary = QStringLiteral("2024-12-31T00:00:00");
    const struct { const char *what; TTriggerDefinition trigger; QString line; } cases[] = {
        {"daily", Trigger(TTriggerKind::Daily), QStringLiteral("5 7 * * * ") + fromStart + command},
        {"weekly", weekly, QStringLiteral("5 7 * * 1,5 ") + fromStart + command},
        {"monthly", monthly, QStringLiteral("30 23 1,15 1,4,12 * ") + fromStart + command},
        {"once", Trigger(TTriggerKind::Time),
         QStringLiteral("5 7 5 3 * D=$(date +\\%Y\\%m\\%d) && [ $D -eq 20240305 ] && ") + command},
        {"boot", Trigger(TTriggerKind::Boot, ""), QStringLiteral("@reboot ") + command},
        // The end date is the first day without runs.
        {"end date", ending, QStringLiteral("5 7 * * * ") + fromStart + QStringLiteral("[ $D -lt 20241231 ] && ") + command},
    };
    for (const auto &c : cases) {
        const TCronLine line = CronLineOf(ProgramTask(c.trigger), 0, command);
        EXPECT_TRUE(line.Scheduled) << c.what << ": " << line.Reason.toStdString();
        EXPECT_EQ(line.Line, c.line) << c.what;
    }
}

TEST(CronSchedule, TriggersThisPlatformCannotRunAreReportedNotScheduled)
{
    TTriggerDefinition repeating = Trigger(TTriggerKind::Daily);
    repeating.RepetitionInterval = QStringLiteral("PT15M");
    const struct { const char *what; TTriggerDefinition trigger; const char *reasonPart; } cases[] = {
        {"idle", Trigger(TTriggerKind::Idle), "idle"},
        {"session", Trigger(TTriggerKind::SessionStateChange), "session"},
        {"event", Trigger(TTriggerKind::Event), "event"},
        {"weekly without days", Trigger(TTriggerKind::Weekly), "no weekday"},
        {"day of week monthly without weeks", Trigger(TTriggerKind::MonthlyDOW), "no week"},
        {"repeating", repeating, "repeats"},
        {"no start", Trigger(TTriggerKind::Daily, ""), "no start time"},
        {"bad start", Trigger(TTriggerKind::Daily, "tomorrow"), "unreadable date"},
    };
    for (const auto &c : cases) {
        const TCronLine line = CronLineOf(ProgramTask(c.trigger), 0, QStringLiteral("true"));
        EXPECT_FALSE(line.Scheduled) << c.what;
        EXPECT_TRUE(line.Reason.startsWith(QStringLiteral("Not scheduled on this platform"))) << c.what;
        EXPECT_TRUE(line.Reason.contains(QString::fromLatin1(c.reasonPart))) << c.what << ": " << line.Reason.toStdString();
    }
}

TEST(CronSchedule, CommandsAreQuotedSoCronAndTheShellTakeThemLiterally)
{
    TTaskDefinition definition = ProgramTask(Trigger(TTriggerKind::Daily));
    definition.Actions[0].Path = QStringLiteral("/opt/my tools/load");
    definition.Actions[0].Arguments = QStringLiteral("\"50% of it\" it's; rm -rf ~");
    definition.Actions[0].WorkingDirectory = QStringLiteral("/data/$HOME");
    QString reason;
    EXPECT_EQ(CronCommandOf(definition, reason),
              QStringLiteral("cd '/data/$HOME' && '/opt/my tools/load' '50% of it' 'it'\\''s;' 'rm' '-rf' '~'"));
    // In the crontab line cron would cut the command at a bare %.
    const TCronLine line = CronLineOf(definition, 0, QStringLiteral("/bin/sh '/store/100%25 sure.run.sh'"));
    ASSERT_TRUE(line.Scheduled);
    EXPECT_TRUE(line.Line.endsWith(QStringLiteral("/bin/sh '/store/100\\%25 sure.run.sh'"))) << line.Line.toStdString();
}

TEST(CronSchedule, TasksCronCannotStartAreNotScheduled)
{
    TTaskDefinition mail = ProgramTask(Trigger(TTriggerKind::Daily));
    mail.Actions[0].Type = int(TActionKind::SendEmail);
    TTaskDefinition none = ProgramTask(Trigger(TTriggerKind::Daily));
    none.Actions.clear();
    TTaskDefinition broken = ProgramTask(Trigger(TTriggerKind::Daily));
    broken.Actions[0].Arguments = QStringLiteral("\"one\ntwo\"");
    for (const TTaskDefinition *definition : {&mail, &none, &broken}) {
        const TCronLine line = CronLineOf(*definition, 0, QStringLiteral("true"));
        EXPECT_FALSE(line.Scheduled);
        EXPECT_FALSE(line.Reason.isEmpty());
    }
}

TEST(CronSchedule, ReplacingTheBlockKeepsEveryOtherLine)
{
    const QString user = QStringLiteral("MAILTO=me\n# my backup\n0 1 * * * /bin/backup\n");
    const QString withBlock = ReplaceCronBlock(user, {QStringLiteral("# task: A"), QStringLiteral("5 7 * * * a")});
    EXPECT_EQ(withBlock, user + CronBlockBegin + u'\n' + QStringLiteral("# task: A\n5 7 * * * a\n") + CronBlockEnd + u'\n');
    const QString replaced = ReplaceCronBlock(withBlock + QStringLiteral("30 2 * * * /bin/after\n"), {QStringLiteral("1 1 * * * b")});
    EXPECT_EQ(replaced, user + QStringLiteral("30 2 * * * /bin/after\n") + CronBlockBegin + u'\n' +
                            QStringLiteral("1 1 * * * b\n") + CronBlockEnd + u'\n');
    EXPECT_EQ(ReplaceCronBlock(withBlock, {}), user);
    // Without a block of ours and nothing to add, the user's text stays byte for byte.
    EXPECT_EQ(ReplaceCronBlock(QStringLiteral("0 1 * * * x"), {}), QStringLiteral("0 1 * * * x"));
}

class TaskStoreCron : public TasksFixture {};

TEST_F(TaskStoreCron, RegisteringAndDeletingKeepsTheUsersLines)
{
    SetCrontab(QStringLiteral("0 1 * * * /bin/backup\n"));
    TTaskStore store(StoreFolder());
    TRegisteredTask task{QStringLiteral("Nightly load"), ProgramTask(Trigger(TTriggerKind::Daily))};
    task.Definition.Triggers.append(Trigger(TTriggerKind::Logon)); // kept, not scheduled
    store.Register(task);
    const QString written = Crontab();
    EXPECT_TRUE(written.startsWith(QStringLiteral("0 1 * * * /bin/backup\n") + CronBlockBegin)) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("# task: Nightly load\n5 7 * * * ")));
    EXPECT_EQ(written.count(QStringLiteral(".run.sh'")), 1);
    QFile wrapper(store.WrapperOf(task.Name));
    ASSERT_TRUE(wrapper.open(QIODevice::ReadOnly));
    EXPECT_TRUE(wrapper.readAll().contains("'/usr/bin/rondelo' '-s' 'nightly.xlf'"));

    auto loaded = store.Load(task.Name);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Definition.Triggers.size(), 2);

    task.Definition.Enabled = false;
    store.Register(task);
    EXPECT_EQ(Crontab(), QStringLiteral("0 1 * * * /bin/backup\n"));
    task.Definition.Enabled = true;
    store.Register(task);
    store.Delete(task.Name);
    EXPECT_EQ(Crontab(), QStringLiteral("0 1 * * * /bin/backup\n"));
    EXPECT_FALSE(store.Load(task.Name));
    EXPECT_THROW(store.Delete(task.Name), ESchedulerError);
}

TEST_F(TaskStoreCron, AUserWithoutCrontabGetsOneOnlyWhenSomethingIsScheduled)
{
    TTaskStore store(StoreFolder());
    store.Register({QStringLiteral("At logon"), ProgramTask(Trigger(TTriggerKind::Logon))});
    EXPECT_FALSE(QFile::exists(CrontabFile()));
    EXPECT_TRUE(QFile::exists(store.AutostartOf(QStringLiteral("At logon"))));
    store.Register({QStringLiteral("Daily"), ProgramTask(Trigger(TTriggerKind::Daily))});
    EXPECT_TRUE(Crontab().startsWith(CronBlockBegin));
}

TEST_F(TaskStoreCron, AFailingCrontabIsReportedWithItsMessage)
{
    TTaskStore store(StoreFolder());
    qputenv("FAKE_CRONTAB_FAIL", "cannot reach the cron spool");
    try {
        store.Register({QStringLiteral("Daily"), ProgramTask(Trigger(TTriggerKind::Daily))});
        FAIL() << "a failing crontab must not pass for success";
    } catch (const ESchedulerError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("cannot reach the cron spool"))) << e.what();
    }
}

TEST_F(TaskStoreCron, TaskNamesStayInsideTheStoreFolder)
{
    TTaskStore store(StoreFolder());
    const QStringList names{QStringLiteral("../escaped"), QStringLiteral("a/b"), QStringLiteral("100% sure"),
                            QStringLiteral("Ünïcode task"), QStringLiteral("line\nbreak")};
    for (const QString &name : names)
        store.Register({name, ProgramTask(Trigger(TTriggerKind::Boot, ""))});
    EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("escaped.task"))));
    QStringList expected = names;
    expected.sort();
    QStringList listed = store.Names();
    listed.sort();
    EXPECT_EQ(listed, expected);
    for (const QString &name : names)
        EXPECT_TRUE(store.Load(name)) << name.toStdString();
    // A name's line break must not split the comment line of the crontab block.
    for (const QString &line : Crontab().split(u'\n'))
        EXPECT_TRUE(line.isEmpty() || line.startsWith(u'#') || line.startsWith(QStringLiteral("@reboot"))) << line.toStdString();
}

// Saving a task rewrites only this system's block, and only a block whose lines are sure to be
// ours: a BEGIN without its END could swallow the user's lines, so the save is refused instead.
TEST_F(TaskStoreCron, SavingATaskRewritesOnlyAWellFormedBlock)
{
    const QString begin = CronBlockBegin + u'\n', end = CronBlockEnd + u'\n';
    const QString oldBlock = begin + QStringLiteral("# task: Old\n1 1 * * * /bin/old\n") + end;
    const QString brokenLines = QStringLiteral("# task: Broken\n0 3 * * * /bin/sh '/elsewhere/Broken.run.sh'\n");
    // A crontab saved by an editor that ends every line with CR LF.
    const auto crlf = [](QString text) { return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n")); };
    const struct {
        const char *What;
        QString Before;
        bool DamagedBroken; // the store holds a task "Broken" whose file cannot be read
        QString After;      // "@" stands for the new block; empty: the save is refused
        QString Error;
    } cases[] = {
        {"no crontab", {}, false, QStringLiteral("@"), {}},
        {"user lines, no block", QStringLiteral("MAILTO=me\n0 1 * * * /bin/backup\n"), false,
         QStringLiteral("MAILTO=me\n0 1 * * * /bin/backup\n@"), {}},
        {"a block between user lines", QStringLiteral("MAILTO=me\n") + oldBlock + QStringLiteral("30 2 * * * /bin/after\n"), false,
         QStringLiteral("MAILTO=me\n30 2 * * * /bin/after\n@"), {}},
        {"an END without BEGIN is the user's line", QStringLiteral("0 1 * * * x\n") + end, false,
         QStringLiteral("0 1 * * * x\n") + end + u'@', {}},
        {"BEGIN without END", QStringLiteral("0 1 * * * /bin/backup\n") + begin + QStringLiteral("# task: Old\n1 1 * * * /bin/old\n30 2 * * * /bin/mine\n"),
         false, {}, QStringLiteral("Crontab line 2: ")},
        {"a second BEGIN before the END", QStringLiteral("MAILTO=me\n0 1 * * * x\n") + begin + QStringLiteral("5 5 * * * /bin/mine\n") + oldBlock,
         false, {}, QStringLiteral("Crontab line 3: ")},
        {"a damaged task keeps its lines", QStringLiteral("0 1 * * * x\n") + begin + brokenLines + end, true,
         QStringLiteral("0 1 * * * x\n") + begin + brokenLines + u'@', {}},
        {"CR LF: the block is replaced, not added to", crlf(QStringLiteral("MAILTO=me\n") + oldBlock + QStringLiteral("30 2 * * * /bin/after\n")),
         false, crlf(QStringLiteral("MAILTO=me\n30 2 * * * /bin/after\n")) + u'@', {}},
        {"CR LF: a block at the end, blank lines before it", crlf(QStringLiteral("0 1 * * * x\n\n") + oldBlock), false,
         crlf(QStringLiteral("0 1 * * * x\n")) + u'@', {}},
        {"CR LF: BEGIN without END", crlf(QStringLiteral("0 1 * * * /bin/backup\n") + begin + QStringLiteral("30 2 * * * /bin/mine\n")),
         false, {}, QStringLiteral("Crontab line 2: ")},
        {"CR LF: a damaged task keeps its lines", crlf(QStringLiteral("0 1 * * * x\n") + begin + brokenLines + end), true,
         crlf(QStringLiteral("0 1 * * * x\n")) + begin + brokenLines + u'@', {}},
        {"CR LF: only an END line is the user's", crlf(QStringLiteral("0 1 * * * x\n") + end), false,
         crlf(QStringLiteral("0 1 * * * x\n") + end) + u'@', {}},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        TTaskStore store(StoreFolder() + QString::number(++index));
        ASSERT_TRUE(store.Usable());
        if (c.DamagedBroken) {
            QFile damaged(store.FileOf(QStringLiteral("Broken")));
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
            damaged.write("{ \"definition\": ");
        }
        SetCrontab(c.Before);
        const QString nightly = QStringLiteral("# task: Nightly\n@reboot /bin/sh '%1'\n").arg(store.WrapperOf(QStringLiteral("Nightly")));
        try {
            store.Register({QStringLiteral("Nightly"), ProgramTask(Trigger(TTriggerKind::Boot, ""))});
            EXPECT_TRUE(c.Error.isEmpty()) << "saved";
            QString after = c.After;
            after.replace(u'@', (c.DamagedBroken ? QString() : begin) + nightly + end);
            EXPECT_EQ(Crontab(), after) << Crontab().toStdString();
        } catch (const ESchedulerError &e) {
            EXPECT_TRUE(!c.Error.isEmpty() && e.Message().startsWith(c.Error)) << e.what();
            EXPECT_EQ(Crontab(), c.Before);
            EXPECT_FALSE(store.Load(QStringLiteral("Nightly")).has_value());
        }
    }
}

TEST_F(TaskStoreCron, ADamagedTaskKeepsItsCronLinesUntilItIsDeleted)
{
    TTaskStore store(StoreFolder());
    store.Register({QStringLiteral("Broken"), ProgramTask(Trigger(TTriggerKind::Daily))});
    const QStringList lines = CronBlockLinesOf(Crontab(), QStringLiteral("Broken"));
    ASSERT_EQ(lines.size(), 2) << Crontab().toStdString();
    {
        QFile damaged(store.FileOf(QStringLiteral("Broken")));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("{ \"definition\": ");
    }
    for (const auto &step : std::initializer_list<std::function<void()>>{
             [&] { store.Register({QStringLiteral("Other"), ProgramTask(Trigger(TTriggerKind::Boot, ""))}); },
             [&] { store.SyncCrontab(); },
             [&] { store.Delete(QStringLiteral("Other")); }}) {
        step();
        EXPECT_EQ(CronBlockLinesOf(Crontab(), QStringLiteral("Broken")), lines) << Crontab().toStdString();
    }
    const TKeptSchedule kept = store.KeptScheduleOf(QStringLiteral("Broken"));
    EXPECT_EQ(kept.CronLines, lines.mid(1));
    EXPECT_TRUE(kept.Scheduled());

    store.Delete(QStringLiteral("Broken"));
    EXPECT_FALSE(Crontab().contains(QStringLiteral("Broken"))) << Crontab().toStdString();
    EXPECT_FALSE(store.KeptScheduleOf(QStringLiteral("Broken")).Scheduled());
}

TEST_F(TaskStoreCron, ADamagedTaskFileIsRefusedWithItsName)
{
    TTaskStore store(StoreFolder());
    store.Register({QStringLiteral("Good"), ProgramTask(Trigger(TTriggerKind::Boot, ""))});
    QFile damaged(StoreFolder() + QStringLiteral("/Bad.task"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{ not json");
    damaged.close();
    try {
        store.Load(QStringLiteral("Bad"));
        FAIL();
    } catch (const ESchedulerError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Bad.task"))) << e.what();
    }
    // The good task still reaches cron.
    store.SyncCrontab();
    EXPECT_TRUE(Crontab().contains(QStringLiteral("# task: Good")));
}

TEST_F(TaskStoreCron, AFailingCrontabLeavesTheTaskAndTheCrontabAsTheyWere)
{
    TTaskStore store(StoreFolder());
    store.Register({QStringLiteral("Kept"), ProgramTask(Trigger(TTriggerKind::Daily))});
    const QString crontab = Crontab();
    QFile file(store.FileOf(QStringLiteral("Kept")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray taskFile = file.readAll();
    file.close();

    qputenv("FAKE_CRONTAB_FAIL", "spool is read-only");
    TTaskDefinition changed = ProgramTask(Trigger(TTriggerKind::Daily, "2025-01-01T09:00:00"));
    for (const auto &step : std::initializer_list<std::function<void()>>{
             [&] { store.Register({QStringLiteral("Kept"), changed}); },
             [&] { store.Register({QStringLiteral("New"), changed}); },
             [&] { store.Delete(QStringLiteral("Kept")); }}) {
        try {
            step();
            ADD_FAILURE() << "a failing crontab must not pass for success";
        } catch (const ESchedulerError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("crontab"))) << e.what();
        }
    }
    qunsetenv("FAKE_CRONTAB_FAIL");
    EXPECT_EQ(Crontab(), crontab);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), taskFile);
    EXPECT_FALSE(QFile::exists(store.FileOf(QStringLiteral("New"))));
}

TEST_F(TaskStoreCron, ATaskFileThatCannotBeWrittenPutsTheCrontabBack)
{
    SetCrontab(QStringLiteral("0 1 * * * /bin/backup\n"));
    TTaskStore store(StoreFolder());
    // A folder where the task file belongs: the file step fails after cron was written.
    ASSERT_TRUE(QDir().mkpath(store.FileOf(QStringLiteral("Blocked")) + QStringLiteral("/x")));
    TTaskDefinition logon = ProgramTask(Trigger(TTriggerKind::Daily));
    logon.Triggers.append(Trigger(TTriggerKind::Logon));
    EXPECT_THROW(store.Register({QStringLiteral("Blocked"), logon}), EInOutError);
    EXPECT_EQ(Crontab(), QStringLiteral("0 1 * * * /bin/backup\n"));
    EXPECT_FALSE(QFile::exists(store.AutostartOf(QStringLiteral("Blocked"))));
}

TEST_F(TaskStoreCron, TheWrapperSetsTheSavedEnvironmentAndRecordsTheRun)
{
    TTaskStore store(StoreFolder());
    TTaskDefinition definition = ProgramTask(Trigger(TTriggerKind::Daily));
    const QString out = FDir.filePath(QStringLiteral("env.txt"));
    const QString script = FDir.filePath(QStringLiteral("env.sh"));
    QFile scriptFile(script);
    ASSERT_TRUE(scriptFile.open(QIODevice::WriteOnly));
    scriptFile.write(QStringLiteral("echo \"$LANG|$LC_TIME|$XDG_DATA_HOME\" > '%1'; exit 3\n").arg(out).toUtf8());
    scriptFile.close();
    definition.Actions[0].Path = QStringLiteral("/bin/sh");
    definition.Actions[0].Arguments = script;
    definition.Environment = {{QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8")},
                              {QStringLiteral("LC_TIME"), QStringLiteral("en_GB.UTF-8")},
                              {QStringLiteral("XDG_DATA_HOME"), QStringLiteral("/home/x/it's here")}};
    store.Register({QStringLiteral("Env"), definition});
    EXPECT_FALSE(store.LastRun(QStringLiteral("Env")).has_value());
    // Run as cron runs it: with nothing of this process's locale.
    QProcess run;
    QProcessEnvironment bare;
    bare.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    run.setProcessEnvironment(bare);
    run.start(QStringLiteral("/bin/sh"), {store.WrapperOf(QStringLiteral("Env"))});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 3);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "de_DE.UTF-8|en_GB.UTF-8|/home/x/it's here\n");
    const auto record = store.LastRun(QStringLiteral("Env"));
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(record->Start.isValid() && record->End.isValid());
    EXPECT_GE(record->End, record->Start);
    EXPECT_EQ(record->ExitCode, 3);
    EXPECT_TRUE(record->Error.isEmpty());
    EXPECT_FALSE(record->Running());
}

TEST_F(TaskStoreCron, ADayTheGuardRejectsRecordsNothing)
{
    TTaskStore store(StoreFolder());
    store.Register({QStringLiteral("Later"), ProgramTask(Trigger(TTriggerKind::Daily, "2099-01-01T07:05:00"))});
    QString line;
    for (const QString &l : Crontab().split(u'\n')) {
        if (l.startsWith(QStringLiteral("5 7 ")))
            line = l;
    }
    ASSERT_FALSE(line.isEmpty()) << Crontab().toStdString();
    // The command as cron hands it to the shell: after the five fields, with \% turned back into %.
    QString command = line.section(u' ', 5);
    command.replace(QStringLiteral("\\%"), QStringLiteral("%"));
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    ASSERT_TRUE(shell.waitForFinished(30000));
    EXPECT_NE(shell.exitCode(), 0);
    EXPECT_FALSE(store.LastRun(QStringLiteral("Later")).has_value());
    EXPECT_FALSE(QFile::exists(store.RecordOf(QStringLiteral("Later"))));
}

namespace {
// The crontab file as cron reads it, without the lines crontab puts at its top; empty when the
// account has none.
QByteArray SpoolCrontab(const QString &account)
{
    for (const QString &folder : {QStringLiteral("/var/spool/cron/crontabs/"), QStringLiteral("/var/spool/cron/")}) {
        QFile file(folder + account);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray text = file.readAll();
        while (text.startsWith("# DO NOT EDIT THIS FILE") || text.startsWith("# ("))
            text.remove(0, text.indexOf('\n') + 1);
        return text;
    }
    return {};
}

int BlockCount(const QByteArray &crontab)
{
    int count = 0;
    for (const QByteArray &line : crontab.split('\n'))
        count += (line == CronBlockBegin.toUtf8() || line == CronBlockBegin.toUtf8() + '\r');
    return count;
}
}

// Debian's crontab lists a CR as a backslash and an r, while the file keeps the real bytes: a save
// through the real crontab command still finds the block of a CR LF crontab, and the user's lines
// are in the file as they were installed.
TEST_F(TaskStoreCron, ACrLfCrontabKeepsOneBlockThroughTheRealCrontabCommand)
{
    if (const QString why = testenv::TThrowawayAccount::WhyUnavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    if (QStandardPaths::findExecutable(QStringLiteral("crontab")).isEmpty())
        GTEST_SKIP() << "the crontab command is not installed";
    testenv::TThrowawayAccount account(QStringLiteral("rondelo_crlf_"), QStringLiteral("/nonexistent"));
    ASSERT_TRUE(account.Error().isEmpty()) << account.Error().toStdString();
    const QString wrapper = FDir.filePath(QStringLiteral("account-crontab"));
    {
        QFile file(wrapper);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\nexec crontab -u %1 \"$@\"\n").arg(account.Name()).toUtf8());
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("RONDELO_CRONTAB_COMMAND", wrapper.toUtf8());
    const QByteArray oldBlock = CronBlockBegin.toUtf8() + "\r\n# task: Nightly\r\n1 1 * * * /bin/true old-task\r\n" + CronBlockEnd.toUtf8() + "\r\n";
    const struct {
        const char *What;
        QByteArray Before, After; // the user's lines above and below the block
        QByteArray Kept;          // the user's lines in the file after a save
    } cases[] = {
        {"CR LF lines", "MAILTO=\"\"\r\n", "17 3 * * * /bin/true\r\n", "MAILTO=\"\"\r\n17 3 * * * /bin/true\r\n"},
        // The listing shows both the same way: the line comes back ending in a CR.
        {"a line ending in a backslash and r", "# kept \\r\n", "17 3 * * * /bin/true\r\n",
         "# kept \r\n17 3 * * * /bin/true\r\n"},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        QProcess install;
        install.start(wrapper, {QStringLiteral("-")});
        install.write(c.Before + oldBlock + c.After);
        install.closeWriteChannel();
        ASSERT_TRUE(install.waitForFinished(30000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
        ASSERT_EQ(SpoolCrontab(account.Name()), c.Before + oldBlock + c.After);

        TTaskStore store(StoreFolder() + QString::number(++index));
        TRegisteredTask task{QStringLiteral("Nightly"), ProgramTask(Trigger(TTriggerKind::Time))};
        const struct { const char *Step, *Start, *Line; } steps[] = {
            {"save", "2099-03-05T07:05:00", "\n5 7 5 3 * "}, {"change", "2099-04-06T08:10:00", "\n10 8 6 4 * "}};
        for (const auto &step : steps) {
            SCOPED_TRACE(step.Step);
            task.Definition.Triggers[0].StartBoundary = QString::fromLatin1(step.Start);
            store.Register(task);
            const QByteArray saved = SpoolCrontab(account.Name());
            EXPECT_TRUE(saved.startsWith(c.Kept + CronBlockBegin.toUtf8() + '\n')) << saved.toStdString();
            EXPECT_EQ(BlockCount(saved), 1) << saved.toStdString();
            EXPECT_FALSE(saved.contains("old-task")) << saved.toStdString();
            EXPECT_EQ(CronBlockLinesOf(QString::fromUtf8(saved), task.Name).size(), 2) << saved.toStdString();
            EXPECT_TRUE(saved.contains(step.Line)) << saved.toStdString();
        }
        store.Delete(task.Name);
        EXPECT_EQ(SpoolCrontab(account.Name()), c.Kept);
    }
}
