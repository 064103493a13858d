#include "tasks/UCronSchedule.h"
#include "tasks/USchedulerUtil.h"
#include "tasks/UTaskStore.h"

#include "TasksFixture.h"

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
    const QString command = QStringLiteral("'/usr/bin/rondelo' '-s' 'nightly.xlf'");
    const QString fromStart = QStringLiteral("[ \"$(date +\\%Y\\%m\\%d)\" -ge 20240305 ] && ");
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
         QStringLiteral("5 7 5 3 * [ \"$(date +\\%Y\\%m\\%d)\" = 20240305 ] && ") + command},
        {"boot", Trigger(TTriggerKind::Boot, ""), QStringLiteral("@reboot ") + command},
        {"end date", ending,
         QStringLiteral("5 7 * * * ") + fromStart + QStringLiteral("[ \"$(date +\\%Y\\%m\\%d)\" -le 20241231 ] && ") + command},
    };
    for (const auto &c : cases) {
        const TCronLine line = CronLineOf(ProgramTask(c.trigger), 0);
        EXPECT_TRUE(line.Scheduled) << c.what << ": " << line.Reason.toStdString();
        EXPECT_EQ(line.Line, c.line) << c.what;
    }
}

TEST(CronSchedule, TriggersCronCannotExpressAreReportedNotScheduled)
{
    TTriggerDefinition everyTwoDays = Trigger(TTriggerKind::Daily);
    everyTwoDays.DaysInterval = 2;
    TTriggerDefinition everyOtherWeek = Trigger(TTriggerKind::Weekly);
    everyOtherWeek.DaysOfWeek = 2;
    everyOtherWeek.WeeksInterval = 2;
    TTriggerDefinition repeating = Trigger(TTriggerKind::Daily);
    repeating.RepetitionInterval = QStringLiteral("PT15M");
    const struct { const char *what; TTriggerDefinition trigger; const char *reasonPart; } cases[] = {
        {"logon", Trigger(TTriggerKind::Logon), "logon"},
        {"idle", Trigger(TTriggerKind::Idle), "idle"},
        {"session", Trigger(TTriggerKind::SessionStateChange), "session"},
        {"day of week monthly", Trigger(TTriggerKind::MonthlyDOW), "weeks of the month"},
        {"every two days", everyTwoDays, "every 2 days"},
        {"every other week", everyOtherWeek, "every 2 weeks"},
        {"weekly without days", Trigger(TTriggerKind::Weekly), "no weekday"},
        {"repeating", repeating, "repeats"},
        {"no start", Trigger(TTriggerKind::Daily, ""), "no start time"},
        {"bad start", Trigger(TTriggerKind::Daily, "tomorrow"), "unreadable date"},
    };
    for (const auto &c : cases) {
        const TCronLine line = CronLineOf(ProgramTask(c.trigger), 0);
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
    const TCronLine line = CronLineOf(definition, 0);
    ASSERT_TRUE(line.Scheduled);
    EXPECT_TRUE(line.Line.endsWith(
        QStringLiteral("cd '/data/$HOME' && '/opt/my tools/load' '50\\% of it' 'it'\\''s;' 'rm' '-rf' '~'")))
        << line.Line.toStdString();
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
        const TCronLine line = CronLineOf(*definition, 0);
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
    TRegisteredTask task{QStringLiteral("Nightly load"), ProgramTask(Trigger(TTriggerKind::Daily)), {}, 0};
    task.Definition.Triggers.append(Trigger(TTriggerKind::Logon)); // kept, not scheduled
    store.Register(task);
    const QString written = Crontab();
    EXPECT_TRUE(written.startsWith(QStringLiteral("0 1 * * * /bin/backup\n") + CronBlockBegin)) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("# task: Nightly load\n5 7 * * * ")));
    EXPECT_EQ(written.count(QStringLiteral("/usr/bin/rondelo")), 1);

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
    store.Register({QStringLiteral("At logon"), ProgramTask(Trigger(TTriggerKind::Logon)), {}, 0});
    EXPECT_FALSE(QFile::exists(CrontabFile()));
    store.Register({QStringLiteral("Daily"), ProgramTask(Trigger(TTriggerKind::Daily)), {}, 0});
    EXPECT_TRUE(Crontab().startsWith(CronBlockBegin));
}

TEST_F(TaskStoreCron, AFailingCrontabIsReportedWithItsMessage)
{
    TTaskStore store(StoreFolder());
    qputenv("FAKE_CRONTAB_FAIL", "cannot reach the cron spool");
    try {
        store.Register({QStringLiteral("Daily"), ProgramTask(Trigger(TTriggerKind::Daily)), {}, 0});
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
        store.Register({name, ProgramTask(Trigger(TTriggerKind::Boot, "")), {}, 0});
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

TEST_F(TaskStoreCron, ADamagedTaskFileIsRefusedWithItsName)
{
    TTaskStore store(StoreFolder());
    store.Register({QStringLiteral("Good"), ProgramTask(Trigger(TTriggerKind::Boot, "")), {}, 0});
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
