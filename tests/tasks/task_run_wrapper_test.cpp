// The wrapper every run of a task goes through, run as cron runs it: it follows the task's time
// limit, restarts only a run that could not start, and skips a start while the task still runs.
#include "tasks/UCronSchedule.h"
#include "tasks/UTaskStore.h"

#include "TasksFixture.h"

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
