/*
 * Checks one task item in memory: its actions, triggers, account, flags and time limits, and the
 * notes on what this platform does not follow. Each fixture test gets a fresh scheduler on the
 * store folder and a new, unsaved item. The action getters and setters work on the 1-based cursor
 * CurrentAction, where 0 stands for the task as a whole, so tests place the cursor before they
 * read or write. Most state is then checked through the item's definition or its text summaries.
 */
#include "tasks/UPlatformSettings.h"
#include "tasks/saTask.h"

#include <functional>

#include "TasksFixture.h"

class TaskItemTest : public TasksFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up before its store folder is used.
        TasksFixture::SetUp();
        FScheduler = std::make_unique<TTaskScheduler>(StoreFolder());
        FScheduler->Open();
        FItem = FScheduler->CreateNewItem(QStringLiteral("Item"));
    }
    std::unique_ptr<TTaskScheduler> FScheduler;
    // Obtained from FScheduler and not deleted by the tests; it is used only while that scheduler
    // lives.
    TTaskItem *FItem = nullptr;
};

TEST_F(TaskItemTest, ApplicationNameSummarisesTheActions)
{
    EXPECT_EQ(FItem->ApplicationName(), QStringLiteral("Empty"));
    // On an item without actions, setting the program creates action 1 and moves the cursor to it.
    FItem->SetApplicationName(QStringLiteral("/bin/one"));
    EXPECT_EQ(FItem->CurrentAction, 1);
    EXPECT_EQ(FItem->ActionsCount(), 1);
    // With the cursor at 0 the name sums up the whole list: none gives "Empty", one gives its
    // program, more give "Multiple actions".
    FItem->CurrentAction = 0;
    EXPECT_EQ(FItem->ApplicationName(), QStringLiteral("/bin/one"));
    FItem->InsertAction(TActionKind::SendEmail);
    EXPECT_EQ(FItem->ApplicationName(), QStringLiteral("Multiple actions"));
    const struct { int action; const char *name; } cases[] = {{1, "/bin/one"}, {2, "Send e-mail"}};
    for (const auto &c : cases) {
        FItem->CurrentAction = c.action;
        EXPECT_EQ(FItem->ApplicationName(), QString::fromLatin1(c.name));
    }
    FItem->CurrentAction = 0;
    // This read has a side effect: with the cursor at 0 it moves to action 1, and the program
    // there has no parameters.
    EXPECT_EQ(FItem->Parameters(), QString());
    EXPECT_EQ(FItem->CurrentAction, 1);
}

TEST_F(TaskItemTest, MaxRunTimeBecomesAnExecutionLimit)
{
    // The largest quint32 stands for no limit and gives PT0S. Other values are cut down to whole
    // minutes: 7200000 ms is 120 minutes, while 59999 ms is less than one and gives PT0M, which is
    // a different text from PT0S.
    const struct { quint32 ms; const char *limit; } cases[] = {
        {4294967295u, "PT0S"}, {7200000, "PT2H0M"}, {59999, "PT0M"}, {86400000, "P1DT0H0M"},
    };
    TTimeProperties times;
    for (const auto &c : cases) {
        FItem->SetMaxRunTime(c.ms);
        FItem->GetTimeProperties(times);
        EXPECT_EQ(times[0], QString::fromLatin1(c.limit)) << c.ms;
    }
    // Slot 2 must hold a number; text that does not convert is refused with an exception.
    times[2] = QStringLiteral("three");
    EXPECT_THROW(FItem->SetTimeProperties(times), EConvertError);
}

TEST_F(TaskItemTest, AccountInformationChoosesTheLogonType)
{
    // No name means the service account under the name "System"; a name alone means an interactive
    // token; a name with a password means a password logon.
    const struct { const char *account, *password, *user; int logon; } cases[] = {
        {"", "", "System", LogonServiceAccount},
        {"alice", "", "alice", LogonInteractiveToken},
        {"bob", "secret", "bob", LogonPassword},
    };
    for (const auto &c : cases) {
        FItem->SetAccountInformation(QString::fromLatin1(c.account), QString::fromLatin1(c.password));
        EXPECT_EQ(FItem->AccountName(), QString::fromLatin1(c.user));
        EXPECT_EQ(FItem->Definition().LogonType, c.logon);
        // Setting the account also registers the item, which is why a task file exists to be read
        // below.
        EXPECT_TRUE(FItem->IsRegistered());
    }
    // The password is never written to the task store.
    QFile stored(StoreFolder() + QStringLiteral("/Item.task"));
    // The last case used the password "secret", so the file now holds the task as saved with it.
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_FALSE(stored.readAll().contains("secret"));
}

TEST_F(TaskItemTest, VistaFlagsWriteEverySetting)
{
    // The mask replaces every setting rather than adding to them: demand start goes off because
    // its flag is missing, and without tfvNeedLogon the logon type becomes LogonPassword.
    FItem->SetVistaFlags(VistaFlag(tfvEnabled));
    EXPECT_EQ(FItem->VistaFlags(), VistaFlag(tfvEnabled));
    EXPECT_EQ(FItem->Definition().LogonType, LogonPassword);
    EXPECT_FALSE(FItem->Definition().AllowDemandStart);
    // Sets all bits from 0 up to tfvNeedLogon, which therefore has to stay the last flag. With a
    // last index of 3, for example, (1 << 4) - 1 is 15, four bits.
    const TTaskVistaFlags all = (1 << (tfvNeedLogon + 1)) - 1;
    FItem->SetVistaFlags(all);
    EXPECT_EQ(FItem->VistaFlags(), all);
    EXPECT_EQ(FItem->Definition().LogonType, LogonInteractiveToken);
}

TEST_F(TaskItemTest, RunTimeStateNeedsASavedTask)
{
    // The unary plus turns each lambda into a plain function pointer. Without it the three would
    // have different types and the list could not be deduced.
    for (auto read : {+[](TTaskItem *i) { i->Status(); }, +[](TTaskItem *i) { i->Run(); },
                      +[](TTaskItem *i) { i->ExitCode(); }}) {
        try {
            read(FItem);
            // Reached only if the call returned normally; it ends the test at once.
            FAIL();
        } catch (const ETaskError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Task \"Item\" is not activated."));
        }
    }
}

TEST_F(TaskItemTest, TriggerStringByCount)
{
    // The text depends on the number of triggers: none, one described by itself, or several under
    // one general phrase.
    EXPECT_EQ(FItem->TriggerString(), QStringLiteral("Task not scheduled"));
    FItem->Triggers()->Add(ttAtStartup);
    EXPECT_EQ(FItem->TriggerString(), QStringLiteral("On system startup"));
    FItem->Triggers()->Add(ttAtLogon);
    FItem->Triggers()->Add(ttOnIdle);
    EXPECT_EQ(FItem->TriggerString(), QStringLiteral("Multiple schedule times"));
}

TEST_F(TaskItemTest, PlatformNotesNameTheTriggersCronDoesNotRun)
{
    FItem->SetApplicationName(QStringLiteral("/bin/true"));
    FItem->Triggers()->Add(ttAtStartup);
    FItem->Triggers()->Add(ttAtLogon); // runs from the desktop session's autostart
    FItem->Triggers()->Add(ttOnLock);
    // Other notes may be present, so only those on unscheduled triggers are kept; start-up and
    // logon must not be among them.
    const QStringList notes = FItem->PlatformNotes().filter(QStringLiteral("Not scheduled on this platform"));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].startsWith(QStringLiteral("At session lock: Not scheduled on this platform"))) << notes[0].toStdString();
}

TEST_F(TaskItemTest, ActionListsStayParallel)
{
    FItem->SetApplicationName(QStringLiteral("/bin/prog"));
    FItem->InsertAction(TActionKind::SendEmail);
    // The mail setters write to the current action, so the cursor is put on the second one first.
    FItem->CurrentAction = 2;
    FItem->SetMailSendTo(QStringLiteral("a@b"));
    FItem->SetMailSubject(QStringLiteral("done"));
    FItem->InsertAction(TActionKind::ShowMessage);
    FItem->CurrentAction = 3;
    FItem->SetMessTitle(QStringLiteral("Hi"));
    FItem->Deactivate(true);
    QStringList targets, kinds;
    FItem->GetTasksLists(targets, kinds);
    EXPECT_EQ(kinds, (QStringList{"Start a programm", "Send e-mail", "Display message"}));
    // Both lists share their index. A mail is shown as address and subject joined by a space, a
    // message by its title.
    EXPECT_EQ(targets, (QStringList{"/bin/prog", "a@b done", "Hi"}));
    FItem->RemoveAction(2);
    // A position beyond the end is ignored: three actions less the valid removal leaves two.
    FItem->RemoveAction(7);
    EXPECT_EQ(FItem->ActionsCount(), 2);
}

TEST_F(TaskItemTest, PlatformNotesNameTheSettingsNoRunFollows)
{
    const QString power = QStringLiteral("Start if the computer is on AC power: Not followed on this platform: "
                                         "cron starts and runs a task whatever the power source.");
    // Each case changes a neutral definition and names the exact notes, in order, that must
    // result.
    const struct {
        const char *What;
        std::function<void(TTaskDefinition &)> Set;
        QStringList Notes;
    } cases[] = {
        {"nothing set", [](TTaskDefinition &) {}, {}},
        {"only when the user is logged on", [](TTaskDefinition &d) { d.LogonType = LogonInteractiveToken; },
         {QStringLiteral("Start Only when user logged on: Not followed on this platform: "
                         "cron starts the task whether or not the user is logged on.")}},
        {"AC power", [](TTaskDefinition &d) { d.DisallowStartIfOnBatteries = true; }, {power}},
        {"idle, and stopping at its end", [](TTaskDefinition &d) { d.RunOnlyIfIdle = d.StopOnIdleEnd = true; },
         {QStringLiteral("Start if the computer is idle: ") + IdleSettingsNotFollowed,
          QStringLiteral("Stop on idle end: ") + IdleSettingsNotFollowed}},
        {"stopping at idle end without waiting for idleness", [](TTaskDefinition &d) { d.StopOnIdleEnd = true; }, {}},
        {"wake", [](TTaskDefinition &d) { d.WakeToRun = true; },
         {QStringLiteral("Wake the computer to run task: Not followed on this platform: cron cannot wake a sleeping computer.")}},
        {"delete after", [](TTaskDefinition &d) { d.DeleteExpiredTaskAfter = QStringLiteral("P30D"); },
         {QStringLiteral("If the task not scheduled to run again, delete after: ") + DeleteAfterNotFollowed}},
        {"as soon as possible for a start-up trigger", [](TTaskDefinition &d) {
             d.StartWhenAvailable = true;
             // The list needs one element before its type can be set through index 0.
             d.Triggers = {TTriggerDefinition{}};
             d.Triggers[0].Type = int(TTriggerKind::Boot);
         }, {}},
    };
    for (const auto &c : cases) {
        TTaskDefinition definition;
        // These are switched off and the logon type is set to LogonPassword so that the first
        // case, which sets nothing, yields no notes and each later note comes from its own case.
        definition.DisallowStartIfOnBatteries = definition.StopIfGoingOnBatteries = definition.StopOnIdleEnd = false;
        definition.LogonType = LogonPassword;
        c.Set(definition);
        EXPECT_EQ(UnfollowedSettingNotes(definition), c.Notes) << c.What;
    }
}
