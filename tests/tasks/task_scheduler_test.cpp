/*
 * Runs TTaskScheduler on the store folder given by the fixture. A task is created on the
 * scheduler, filled in and saved with Deactivate(true); Refresh then builds the list again from
 * what was stored, and the tests compare the list, the crontab or the text of a thrown exception.
 * One scheduler, made and activated in SetUp, serves each test.
 */
#include "tasks/saTask.h"

#include "TasksFixture.h"

#include <memory>

class TaskSchedulerTest : public TasksFixture {
protected:
    void SetUp() override
    {
        TasksFixture::SetUp();
        FScheduler = std::make_unique<TTaskScheduler>(StoreFolder());
        FScheduler->SetActive(true);
    }

    // Saves a new task that runs a program every day at 07:05.
    void SaveTask(const QString &name, bool hidden = false)
    {
        TTaskItem *item = FScheduler->CreateNewItem(name);
        item->SetApplicationName(QStringLiteral("/usr/bin/true"));
        TTrigger *trigger = item->Triggers()->Add(ttDaily);
        trigger->SetBeginDate(QDate(2024, 3, 5));
        trigger->SetStartTime(QTime(7, 5));
        // Carries the date and time set on the trigger into the task's definition, so it comes
        // after the setters and before the save below.
        item->Triggers()->UpdateTriggers();
        item->Definition().Hidden = hidden;
        item->Deactivate(true);
    }

    QStringList ListedNames() const
    {
        QStringList names;
        for (int i = 0; i < FScheduler->Count(); ++i)
            names << FScheduler->Items(i)->InternalName();
        return names;
    }

    std::unique_ptr<TTaskScheduler> FScheduler;
};

TEST_F(TaskSchedulerTest, VersionIsFixed)
{
    FScheduler->SetVersion(QStringLiteral("1.0"));
    EXPECT_EQ(FScheduler->Version(), QStringLiteral("2.0.9"));
}

TEST_F(TaskSchedulerTest, IndexOutOfBoundsNamesTheIndex)
{
    SaveTask(QStringLiteral("One"));
    FScheduler->Refresh();
    ASSERT_EQ(FScheduler->Count(), 1);
    // With one task only index 0 is valid, so 1 is the first index past the end and -1 the last
    // one before the start.
    for (int index : {1, -1}) {
        try {
            FScheduler->Items(index);
            FAIL() << index;
        } catch (const ESchedulerError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Task index out of bounds (%1)").arg(index));
        }
    }
}

TEST_F(TaskSchedulerTest, ClosedSchedulerRefusesWork)
{
    FScheduler->SetActive(false);
    EXPECT_FALSE(FScheduler->Active());
    try {
        FScheduler->Refresh();
        FAIL();
    } catch (const ESchedulerError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Task Scheduler service is not running."));
    }
    // Unlike Refresh, ActivateTask does not throw on a closed scheduler but returns null.
    EXPECT_EQ(FScheduler->ActivateTask(QStringLiteral("Anything")), nullptr);
}

TEST_F(TaskSchedulerTest, RefreshListsSavedTasksSortedWithoutRegardToCase)
{
    for (const char *name : {"beta", "Alpha", "gamma", "Delta"})
        SaveTask(QString::fromLatin1(name));
    FScheduler->Refresh();
    // An ordering by character code would put the capitals first: Alpha, Delta, beta, gamma.
    EXPECT_EQ(ListedNames(), (QStringList{"Alpha", "beta", "Delta", "gamma"}));
    EXPECT_EQ(FScheduler->Items(0)->ApplicationName(), QStringLiteral("/usr/bin/true"));
    EXPECT_EQ(FScheduler->Items(0)->Status(), tsHasNotRun);
}

TEST_F(TaskSchedulerTest, HiddenTasksAndTheAddFilter)
{
    SaveTask(QStringLiteral("Seen"));
    SaveTask(QStringLiteral("Secret"), true);
    FScheduler->Refresh();
    // "Secret" was saved too, but it stays out of the list until ShowHidden is set.
    EXPECT_EQ(ListedNames(), (QStringList{"Seen"}));
    FScheduler->ShowHidden = true;
    FScheduler->OnBeforeTaskAdded = [](TTaskScheduler *, TTaskItem *task, bool &canAdd) {
        EXPECT_TRUE(canAdd);
        // canAdd arrives as true, so a handler that leaves it alone lets the task in. Here it
        // turns false for "Seen", which leaves only "Secret", now let through by ShowHidden.
        canAdd = task->Name() != QStringLiteral("Seen");
    };
    FScheduler->Refresh();
    EXPECT_EQ(ListedNames(), (QStringList{"Secret"}));
}

TEST_F(TaskSchedulerTest, DuplicateNamesFollowTheDuplicateSetting)
{
    TTaskItem *first = FScheduler->CreateNewItem(QStringLiteral("Load"));
    try {
        FScheduler->CreateNewItem(QStringLiteral("Load"));
        FAIL();
    } catch (const ETaskError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Task with the name \"Load\" already exists."));
    }
    FScheduler->Duplicate = tdActivateFirst;
    EXPECT_EQ(FScheduler->CreateNewItem(QStringLiteral("Load")), first);
    EXPECT_EQ(FScheduler->Count(), 1);
}

TEST_F(TaskSchedulerTest, ActivatingARefreshedTaskAddsASecondEntryWithJobName)
{
    SaveTask(QStringLiteral("Backup"));
    FScheduler->Refresh();
    TTaskItem *activated = FScheduler->ActivateTask(QStringLiteral("Backup"));
    ASSERT_NE(activated, nullptr);
    // The entry from Refresh stays and the activated one joins it. InternalName tells them apart
    // by ".job", while Name is "Backup" for both.
    EXPECT_EQ(ListedNames(), (QStringList{"Backup", "Backup.job"}));
    EXPECT_EQ(FScheduler->Items(0)->Name(), QStringLiteral("Backup"));
    EXPECT_EQ(activated->Name(), QStringLiteral("Backup"));
    EXPECT_EQ(FScheduler->ActivateTask(QStringLiteral("Backup")), activated);
    EXPECT_EQ(FScheduler->ActivateTask(QStringLiteral("Missing")), nullptr);
}

TEST_F(TaskSchedulerTest, DeleteRemovesFromStoreAndCrontabEvenWhenNotListed)
{
    SaveTask(QStringLiteral("Nightly"));
    EXPECT_TRUE(Crontab().contains(QStringLiteral("# task: Nightly")));
    // Empties the list only. The task is still stored, so DeleteTask has to find it by name
    // without a list entry.
    FScheduler->Clear();
    FScheduler->DeleteTask(QStringLiteral("Nightly"));
    EXPECT_FALSE(Crontab().contains(QStringLiteral("Nightly")));
    FScheduler->Refresh();
    EXPECT_EQ(FScheduler->Count(), 0);
    // The first delete left nothing under this name, so a second one throws.
    EXPECT_THROW(FScheduler->DeleteTask(QStringLiteral("Nightly")), ESchedulerError);
}

TEST_F(TaskSchedulerTest, SavedTaskComesBackWithItsSettings)
{
    TTaskItem *item = FScheduler->CreateNewItem(QStringLiteral("Full"));
    item->SetApplicationName(QStringLiteral("/usr/bin/rondelo"));
    item->SetParameters(QStringLiteral("-s a.xlf"));
    item->SetWorkingDirectory(QStringLiteral("/tmp"));
    item->SetComment(QStringLiteral("loads the orders"));
    item->SetCreator(QStringLiteral("tester"));
    item->SetMaxRunTime(7200000);
    item->SetTaskInstancesPolicy(tipQueue);
    // The explicit length keeps both zero bytes; without it the array would end at the first one
    // and hold just "a".
    item->SetBinaryData(QByteArray("a\0b\0", 4));
    item->Deactivate(true);

    FScheduler->Refresh();
    TTaskItem *loaded = FScheduler->Items(0);
    EXPECT_EQ(loaded->Parameters(), QStringLiteral("-s a.xlf"));
    EXPECT_EQ(loaded->WorkingDirectory(), QStringLiteral("/tmp"));
    EXPECT_EQ(loaded->Comment(), QStringLiteral("loads the orders"));
    EXPECT_EQ(loaded->Creator(), QStringLiteral("tester"));
    EXPECT_EQ(loaded->TaskInstancesPolicy(), tipQueue);
    EXPECT_EQ(loaded->GetBinaryData(), QByteArray("a\0b\0", 4));
    TTimeProperties times;
    loaded->GetTimeProperties(times);
    // 7200000 ms divided by 3600000 ms per hour is 2 hours with 0 minutes left, written as an ISO
    // 8601 duration.
    EXPECT_EQ(times[0], QStringLiteral("PT2H0M"));
}
