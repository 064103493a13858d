// The wrapper every run of a task goes through, run as cron runs it: it follows the task's time
// limit, restarts only a run that could not start, and skips a start while the task still runs.
#include "tasks/UCronSchedule.h"
#include "tasks/UTaskStore.h"

#include "TasksFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>

namespace {
TTaskDefinition ScriptTask(const QString &script)
{
    TTaskDefinition definition;
    TActionDefinition action;
    action.Path = QStringLiteral("/bin/sh");
    action.Arguments = script;
    definition.Actions.append(action);
    return definition;
}

int LineCount(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
}
}

class TaskRunWrapper : public TasksFixture {
protected:
    void SetUp() override
    {
        TasksFixture::SetUp();
        FStore = std::make_unique<TTaskStore>(StoreFolder());
    }

    // A script file in the test folder; an executable one when it is to be a program of its own.
    QString Script(const QString &name, const QString &body, bool executable = false)
    {
        const QString path = FDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\n" + body + u'\n').toUtf8());
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        return path;
    }

    // Starts the task's wrapper as cron does: a bare environment, no terminal.
    std::unique_ptr<QProcess> Start(const QString &name)
    {
        auto run = std::make_unique<QProcess>();
        QProcessEnvironment bare;
        bare.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        run->setProcessEnvironment(bare);
        run->start(QStringLiteral("/bin/sh"), {FStore->WrapperOf(name)});
        EXPECT_TRUE(run->waitForStarted());
        return run;
    }

    // Waits until the record of the task satisfies done.
    std::optional<TRunRecord> WaitForRecord(const QString &name, const std::function<bool(const TRunRecord &)> &done)
    {
        QElapsedTimer clock;
        for (clock.start(); clock.elapsed() < 30000; QThread::msleep(20)) {
            const auto record = FStore->LastRun(name);
            if (record && done(*record))
                return record;
        }
        return FStore->LastRun(name);
    }

    std::unique_ptr<TTaskStore> FStore;
};

TEST_F(TaskRunWrapper, TheTimeLimitEndsTheRunAndWhatItStartedAndIsRecorded)
{
    const QString child = FDir.filePath(QStringLiteral("child.pid"));
    TTaskDefinition definition =
        ScriptTask(Script(QStringLiteral("long.sh"), QStringLiteral("sleep 60 &\necho $! > '%1'\nwait").arg(child)));
    definition.ExecutionTimeLimit = QStringLiteral("PT2S");
    FStore->Register({QStringLiteral("Limited"), definition});
    QElapsedTimer clock;
    clock.start();
    auto run = Start(QStringLiteral("Limited"));
    ASSERT_TRUE(run->waitForFinished(40000));
    EXPECT_LT(clock.elapsed(), 30000);

    const auto record = FStore->LastRun(QStringLiteral("Limited"));
    ASSERT_TRUE(record && record->End.isValid());
    EXPECT_TRUE(record->StoppedAtLimit);
    EXPECT_GE(record->Start.secsTo(record->End), 2);
    EXPECT_NE(record->ExitCode, 0);
    // The program's own child went with it.
    QFile pidFile(child);
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const qint64 pid = pidFile.readAll().trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    for (clock.start(); ::kill(pid_t(pid), 0) == 0 && clock.elapsed() < 5000;)
        QThread::msleep(20);
    EXPECT_NE(::kill(pid_t(pid), 0), 0) << "the program's child " << pid << " outlived the time limit";
}

TEST_F(TaskRunWrapper, ARunWithinItsLimitAndAProgramsOwnExitCode124AreNoStop)
{
    const struct {
        const char *Limit, *Body;
        int Exit;
    } cases[] = {{"PT1H", "exit 0", 0}, {"PT1H", "exit 124", 124}, {"", "exit 1", 1}, {"PT0S", "exit 2", 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Body);
        TTaskDefinition definition = ScriptTask(Script(QStringLiteral("quick.sh"), QString::fromUtf8(c.Body)));
        definition.ExecutionTimeLimit = QString::fromUtf8(c.Limit);
        FStore->Register({QStringLiteral("Quick"), definition});
        auto run = Start(QStringLiteral("Quick"));
        ASSERT_TRUE(run->waitForFinished(30000));
        EXPECT_EQ(run->exitCode(), c.Exit);
        const auto record = FStore->LastRun(QStringLiteral("Quick"));
        ASSERT_TRUE(record && record->End.isValid());
        EXPECT_EQ(record->ExitCode, c.Exit);
        EXPECT_FALSE(record->StoppedAtLimit);
    }
}

TEST_F(TaskRunWrapper, AMissingBatchFileIsTriedAgainUntilItIsThere)
{
    const QString batch = FDir.filePath(QStringLiteral("nightly.sh"));
    const QString marker = FDir.filePath(QStringLiteral("ran"));
    TTaskDefinition definition;
    definition.Actions.append(TActionDefinition{});
    definition.Actions[0].Path = batch;
    definition.RestartInterval = QStringLiteral("PT1S");
    definition.RestartCount = 30;
    FStore->Register({QStringLiteral("Restarted"), definition});
    auto run = Start(QStringLiteral("Restarted"));

    const auto waiting = WaitForRecord(QStringLiteral("Restarted"), [](const TRunRecord &r) { return !r.Error.isEmpty(); });
    ASSERT_TRUE(waiting.has_value());
    EXPECT_TRUE(waiting->Error.contains(batch)) << waiting->Error.toStdString();
    EXPECT_TRUE(waiting->Error.contains(QStringLiteral("trying again in 1 seconds"))) << waiting->Error.toStdString();
    Script(QStringLiteral("nightly.sh"), QStringLiteral("echo x >> '%1'").arg(marker), true);

    ASSERT_TRUE(run->waitForFinished(40000));
    EXPECT_EQ(run->exitCode(), 0);
    EXPECT_EQ(LineCount(marker), 1);
    const auto record = FStore->LastRun(QStringLiteral("Restarted"));
    ASSERT_TRUE(record && record->End.isValid());
    EXPECT_TRUE(record->Error.isEmpty()) << record->Error.toStdString();
    EXPECT_EQ(record->ExitCode, 0);
}

TEST_F(TaskRunWrapper, RestartsEndAfterTheirCountAndARunThatFailedIsNeverRepeated)
{
    const QString counter = FDir.filePath(QStringLiteral("runs"));
    const struct {
        const char *What;
        QString Program;
        int Exit, Runs;
    } cases[] = {
        {"missing program", FDir.filePath(QStringLiteral("never-there.sh")), 127, 0},
        {"exit 1", Script(QStringLiteral("fails.sh"), QStringLiteral("echo x >> '%1'; exit 1").arg(counter), true), 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        QFile::remove(counter);
        TTaskDefinition definition;
        definition.Actions.append(TActionDefinition{});
        definition.Actions[0].Path = c.Program;
        definition.RestartInterval = QStringLiteral("PT1S");
        definition.RestartCount = 2;
        FStore->Register({QStringLiteral("Fails"), definition});
        QElapsedTimer clock;
        clock.start();
        auto run = Start(QStringLiteral("Fails"));
        ASSERT_TRUE(run->waitForFinished(30000));
        EXPECT_EQ(run->exitCode(), c.Exit);
        EXPECT_EQ(LineCount(counter), c.Runs);
        const auto record = FStore->LastRun(QStringLiteral("Fails"));
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->ExitCode, c.Exit);
        // A run that started and failed is not repeated: its program wrote its line once (counted
        // above), which no timing on a loaded machine can blur.
        if (c.Exit == 127) {
            EXPECT_GE(clock.elapsed(), 2000) << "two restarts a second apart";
            EXPECT_FALSE(record->Error.contains(QStringLiteral("trying again"))) << record->Error.toStdString();
        }
    }
}

TEST_F(TaskRunWrapper, AStartWhileTheTaskRunsIsSkippedAndRecorded)
{
    const QString release = FDir.filePath(QStringLiteral("release"));
    const QString counter = FDir.filePath(QStringLiteral("runs"));
    FStore->Register({QStringLiteral("Once at a time"),
                      ScriptTask(Script(QStringLiteral("wait.sh"), QStringLiteral("echo x >> '%1'\nwhile [ ! -f '%2' ]; do sleep 0.1; done")
                                                                           .arg(counter, release)))});
    auto first = Start(QStringLiteral("Once at a time"));
    const auto running = WaitForRecord(QStringLiteral("Once at a time"), [&](const TRunRecord &r) { return r.Pid > 0 && LineCount(counter) == 1; });
    ASSERT_TRUE(running && running->Running());
    ASSERT_EQ(LineCount(counter), 1) << "the program started";

    auto second = Start(QStringLiteral("Once at a time"));
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitCode(), 0);
    const auto skipped = FStore->LastRun(QStringLiteral("Once at a time"));
    ASSERT_TRUE(skipped.has_value());
    EXPECT_TRUE(skipped->Running()) << "the running run's record stays";
    EXPECT_TRUE(skipped->Skipped.isValid());
    EXPECT_EQ(LineCount(counter), 1);

    QFile(release).open(QIODevice::WriteOnly);
    ASSERT_TRUE(first->waitForFinished(30000));
    const auto ended = FStore->LastRun(QStringLiteral("Once at a time"));
    ASSERT_TRUE(ended && ended->End.isValid());
    EXPECT_EQ(ended->ExitCode, 0);
    EXPECT_EQ(ended->Skipped, skipped->Skipped) << "the end of the run keeps the skipped start";
    EXPECT_EQ(LineCount(counter), 1);
}

// Each start the wrapper tries again is a line of the record of its own, and the list reads the
// last one: what the earlier attempts met is kept.
TEST_F(TaskRunWrapper, EveryAttemptOfARunIsALineOfTheRecord)
{
    const QString batch = FDir.filePath(QStringLiteral("late.sh"));
    const struct {
        const char *What;
        bool AppearsAfterTwoAttempts; // the batch file is written while the wrapper waits
        int Exit;
        int Attempts;
    } cases[] = {{"never there", false, 127, 3}, {"there at the third attempt", true, 0, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        QFile::remove(batch);
        TTaskDefinition definition;
        definition.Actions.append(TActionDefinition{});
        definition.Actions[0].Path = batch;
        // Two seconds leave the test time to write the batch file between two attempts.
        definition.RestartInterval = QStringLiteral("PT2S");
        definition.RestartCount = 2;
        FStore->Register({QStringLiteral("Attempts"), definition});
        QFile::remove(FStore->RecordOf(QStringLiteral("Attempts")));
        auto run = Start(QStringLiteral("Attempts"));
        if (c.AppearsAfterTwoAttempts) {
            QElapsedTimer clock;
            for (clock.start(); FStore->RunAttempts(QStringLiteral("Attempts")).size() < 2 && clock.elapsed() < 30000;)
                QThread::msleep(10);
            Script(QStringLiteral("late.sh"), QStringLiteral("exit 0"), true);
        }
        ASSERT_TRUE(run->waitForFinished(30000));
        EXPECT_EQ(run->exitCode(), c.Exit);

        const QList<TRunRecord> attempts = FStore->RunAttempts(QStringLiteral("Attempts"));
        ASSERT_EQ(attempts.size(), c.Attempts);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(attempts[i].ExitCode, 127);
            EXPECT_TRUE(attempts[i].Error.contains(batch)) << attempts[i].Error.toStdString();
            EXPECT_TRUE(attempts[i].Error.contains(QStringLiteral("(restart %1 of 2)").arg(i + 1))) << attempts[i].Error.toStdString();
            EXPECT_GE(attempts[i].Start.secsTo(attempts[i + 1].Start), 1) << "a second apart";
        }
        const TRunRecord &last = attempts.last();
        EXPECT_EQ(last.ExitCode, c.Exit);
        EXPECT_TRUE(last.End.isValid());
        EXPECT_FALSE(last.Error.contains(QStringLiteral("trying again"))) << last.Error.toStdString();
        EXPECT_EQ(last.Error.isEmpty(), c.Exit == 0) << last.Error.toStdString();
        const auto shown = FStore->LastRun(QStringLiteral("Attempts"));
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->Start, last.Start);
        EXPECT_EQ(shown->ExitCode, last.ExitCode);
        EXPECT_EQ(shown->Error, last.Error);
    }
}

// In queue mode a start waits for the run before it; its run starts when its turn comes, and the
// record says so.
TEST_F(TaskRunWrapper, AQueuedStartIsRecordedWhenItsTurnComes)
{
    const QString release = FDir.filePath(QStringLiteral("release"));
    const QString counter = FDir.filePath(QStringLiteral("runs"));
    TTaskDefinition definition = ScriptTask(
        Script(QStringLiteral("wait.sh"), QStringLiteral("echo x >> '%1'\nwhile [ ! -f '%2' ]; do sleep 0.1; done").arg(counter, release)));
    definition.MultipleInstances = 1; // queue
    FStore->Register({QStringLiteral("Queued"), definition});
    auto first = Start(QStringLiteral("Queued"));
    const auto running = WaitForRecord(QStringLiteral("Queued"), [&](const TRunRecord &r) { return r.Pid > 0 && LineCount(counter) == 1; });
    ASSERT_TRUE(running && running->Running());

    auto second = Start(QStringLiteral("Queued"));
    // The second start waits its turn: the program does not run twice, and the record is the first run's.
    QThread::msleep(2000);
    EXPECT_EQ(LineCount(counter), 1);
    const auto waiting = FStore->LastRun(QStringLiteral("Queued"));
    ASSERT_TRUE(waiting.has_value());
    EXPECT_EQ(waiting->Start, running->Start);
    EXPECT_EQ(waiting->Pid, running->Pid);

    // The wrapper writes whole seconds: its turn comes within the second of the release, or later.
    QDateTime released = QDateTime::currentDateTime();
    released.setTime(QTime(released.time().hour(), released.time().minute(), released.time().second()));
    QFile(release).open(QIODevice::WriteOnly);
    ASSERT_TRUE(first->waitForFinished(30000));
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(LineCount(counter), 2);
    const QList<TRunRecord> attempts = FStore->RunAttempts(QStringLiteral("Queued"));
    ASSERT_EQ(attempts.size(), 1);
    EXPECT_GE(attempts[0].Start, released) << attempts[0].Start.toString(Qt::ISODate).toStdString() << " before "
                                            << released.toString(Qt::ISODate).toStdString();
    EXPECT_TRUE(attempts[0].End.isValid());
    EXPECT_EQ(attempts[0].ExitCode, 0);
}

// The record file as the wrapper writes it, and as wrappers saved before attempts had lines of
// their own wrote it: both read back the same way.
TEST_F(TaskRunWrapper, RecordFilesOfEveryFormReadAsAttempts)
{
    const struct {
        const char *What, *Text;
        int Attempts;
        const char *LastStart;
        int LastExit;
        const char *LastError, *Skipped;
        bool Ended;
    } cases[] = {
        {"one field a line, as older wrappers wrote it", "start=2025-01-02T03:04:05\nend=2025-01-02T03:04:09\nexit=2\n", 1,
         "2025-01-02T03:04:05", 2, "", "", true},
        {"two attempts, the first could not start",
         "start=2025-01-02T03:04:05\tend=2025-01-02T03:04:05\texit=127\terror=/x: no such program; trying again\n"
         "start=2025-01-02T03:04:06\tend=2025-01-02T03:04:07\texit=0\n", 2, "2025-01-02T03:04:06", 0, "", "", true},
        {"an error with a tab in the program's name", "start=2025-01-02T03:04:05\tend=2025-01-02T03:04:05\texit=127\terror=/a\tb: gone\n", 1,
         "2025-01-02T03:04:05", 127, "/a\tb: gone", "", true},
        {"a running attempt and a start skipped meanwhile", "start=2025-01-02T03:04:05\tpid=123\nskipped=2025-01-02T03:05:00\n", 1,
         "2025-01-02T03:04:05", 0, "", "2025-01-02T03:05:00", false},
        {"nothing readable", "garbage\n", 0, "", 0, "", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_TRUE(QDir().mkpath(FStore->Folder()));
        QFile file(FStore->RecordOf(QStringLiteral("Read")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.Text);
        file.close();
        const QList<TRunRecord> attempts = FStore->RunAttempts(QStringLiteral("Read"));
        ASSERT_EQ(attempts.size(), c.Attempts);
        const auto last = FStore->LastRun(QStringLiteral("Read"));
        ASSERT_EQ(last.has_value(), c.Attempts > 0);
        if (!last)
            continue;
        EXPECT_EQ(last->Start, QDateTime::fromString(QString::fromUtf8(c.LastStart), Qt::ISODate));
        EXPECT_EQ(last->ExitCode, c.LastExit);
        EXPECT_EQ(last->Error, QString::fromUtf8(c.LastError));
        EXPECT_EQ(last->End.isValid(), c.Ended);
        EXPECT_EQ(last->Skipped, QDateTime::fromString(QString::fromUtf8(c.Skipped), Qt::ISODate));
    }
}
