/*
 * Follows log messages from a TLogger, which tags them by level, to the appenders attached to it:
 * files, memory, the echo to the user and the error statistics. Tests with a logger of their own
 * stay isolated, while those on the "Global" logger share it with the whole process and must
 * detach their sinks before these go out of scope. The debug log, the default format settings and
 * the list of given-up files are shared as well, so tests clear or restore them where the result
 * depends on it.
 */
#include "frame/base/UDebugHelper.h"
#include "frame/base/UException.h"
#include "frame/base/UExceptionStat.h"
#include "frame/base/UFileLogAppender.h"
#include "frame/base/UFormatSettings.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogFileGiveUp.h"
#include "frame/base/ULogEchoAppender.h"
#include "frame/base/UMemoryLogAppender.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <thread>
#include <vector>

namespace {

// Collects what a logger hands to it, without time stamps.
class TRecordingAppender : public TLogAppender {
public:
    // The text arrives with its level tag already in front, since the logger adds it and the sink
    // does not.
    void Append(const QString &text) override { Received.append(text); }
    QStringList Received;
};

QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

class LogTest : public ::testing::Test {
protected:
    // Time stamps take their separator from the default settings. Setting them before and after
    // each test keeps a changed separator from reaching the next test.
    void SetUp() override { SetDefaultFormatSettings(TFormatSettings::EnglishUS()); }
    void TearDown() override { SetDefaultFormatSettings(TFormatSettings::EnglishUS()); }
    QTemporaryDir Dir;
};

TEST_F(LogTest, LevelTagsForEveryLevelValue)
{
    // Values above 4 have no name of their own and must fall back to the debug tag instead of
    // indexing past a table.
    const struct {
        int level;
        const char *tag;
    } cases[] = {{0, "[debug]\t"}, {1, "[info]\t"}, {2, "[warn]\t"}, {3, "[error]\t"},
                 {4, "[fatal]\t"}, {5, "[debug]\t"}, {7, "[debug]\t"}, {255, "[debug]\t"}};
    for (const auto &c : cases)
        EXPECT_EQ(TLogger::FormatMessage(TLogLevel(c.level), QStringLiteral("x")), QString::fromLatin1(c.tag) + "x")
            << "level " << c.level;
}

TEST_F(LogTest, SinkLevelDecidesWhichMessagesArrive)
{
    const struct {
        TLogLevel sinkLevel;
        // A sink takes messages of its own level and above. With llWarn as 2, the levels 2, 3 and
        // 4 pass, which makes three.
        int expected;  // of debug, info, warn, error, fatal
    } cases[] = {{llDebug, 5}, {llInfo, 4}, {llWarn, 3}, {llError, 2}, {llFatal, 1}};
    for (const auto &c : cases) {
        TLogger logger;
        TRecordingAppender sink;
        sink.Level = c.sinkLevel;
        logger.AddAppender(&sink);
        for (TLogLevel level : {llDebug, llInfo, llWarn, llError, llFatal}) logger.Log(level, QStringLiteral("m"));
        EXPECT_EQ(sink.Received.size(), c.expected) << "sink level " << int(c.sinkLevel);
    }
}

TEST_F(LogTest, ErrorLevelSinkGetsOnlyErrorAndFatal)
{
    TLogger logger;
    TRecordingAppender sink;
    sink.SetErrorLevel();
    logger.AddAppender(&sink);
    logger.Debug("d");
    logger.Info("i");
    logger.Warn("w");
    logger.Error("e");
    logger.Log(llFatal, "f");
    EXPECT_EQ(sink.Received, QStringList({"[error]\te", "[fatal]\tf"}));
}

TEST_F(LogTest, TwoSinksReceiveInAttachOrderWithOneTag)
{
    TLogger logger;
    QStringList order;
    // Both sinks write into one list, because two separate lists could not show which sink was
    // served first. The tag must appear once in each entry, so tagging for one sink must not alter
    // the text passed to the next.
    struct TOrderSink : TLogAppender {
        QStringList *Order;
        QString Name;
        void Append(const QString &text) override { Order->append(Name + ":" + text); }
    } first, second;
    first.Order = second.Order = &order;
    first.Name = "1";
    second.Name = "2";
    logger.AddAppender(&first);
    logger.AddAppender(&second);
    logger.Info("hello");
    EXPECT_EQ(order, QStringList({"1:[info]\thello", "2:[info]\thello"}));
}

TEST_F(LogTest, RemovedSinkReceivesNothing)
{
    TLogger logger;
    TRecordingAppender sink;
    logger.AddAppender(&sink);
    // Attached twice on purpose: a single removal must still leave the logger without this sink.
    logger.AddAppender(&sink);
    logger.RemoveAppender(&sink);
    logger.Error("gone");
    EXPECT_TRUE(sink.Received.isEmpty());
    EXPECT_FALSE(logger.HasAppender(&sink));
}

// The echo of "Global" to the user of a run: warnings and errors once, lines the run showed already
// not again, and no echo of what its own target logs.
TEST_F(LogTest, EchoRepeatsWarningsAndErrorsOfGlobalOnceButNotWhatWasShown)
{
    // Acts as a witness on the shared logger, showing what was logged regardless of what the echo
    // passed on.
    TRecordingAppender everything;
    TLog::GetGlobalLogger()->AddAppender(&everything);
    QStringList echoed;
    {
        // The target itself logs an error to Global, as a failing output would. Without a guard in
        // the echo, that error would be echoed again and call the target without end.
        TGlobalLogEcho echo([&echoed](const QString &line) {
            echoed.append(line);
            TLog::GetGlobalLogger()->Error(QStringLiteral("the echo's own target failed"));
        });
        TLogger *global = TLog::GetGlobalLogger();
        global->Debug(QStringLiteral("per-row debug text"));
        global->Info(QStringLiteral("info"));
        global->Warn(QStringLiteral("a part was mended"));
        global->Error(QStringLiteral("a file was not moved"));
        // Logs to Global like the other calls, but marks the line as already seen by the user, so
        // the echo leaves it out.
        LogShownToUser(llError, QStringLiteral("a failure the outputer printed"));
        global->Log(llFatal, QStringLiteral("fatal"));
    }
    // The echo ended with the block above, so this warning must not be passed to its target.
    TLog::GetGlobalLogger()->Warn(QStringLiteral("after the run"));
    TLog::GetGlobalLogger()->RemoveAppender(&everything);
    EXPECT_EQ(echoed, (QStringList{QStringLiteral("[warn]\ta part was mended"), QStringLiteral("[error]\ta file was not moved"),
                                   QStringLiteral("[fatal]\tfatal")}));
    // Every other sink keeps it all, the shown line and the target's own failure among it.
    EXPECT_TRUE(everything.Received.contains(QStringLiteral("[error]\ta failure the outputer printed")));
    // One error for each of the three echoed lines, the warning, the error and the fatal one; a
    // higher count would mean that the echo had answered itself.
    EXPECT_EQ(everything.Received.count(QStringLiteral("[error]\tthe echo's own target failed")), 3);
    EXPECT_TRUE(everything.Received.contains(QStringLiteral("[debug]\tper-row debug text")));
}

TEST_F(LogTest, LoggerNamesIgnoreLetterCase)
{
    // Compares pointers: looking up the same name must return the same logger object, or sinks
    // attached through one spelling would miss messages sent through another.
    EXPECT_EQ(TLog::GetLogger("global"), TLog::GetGlobalLogger());
    EXPECT_EQ(TLog::GetLogger("CMDLINE"), TLog::GetCmdLineLogger());
    EXPECT_NE(TLog::GetLogger("some other"), TLog::GetGlobalLogger());
}

TEST_F(LogTest, GlobalLoggerAlwaysCarriesTheDebugMemoryLog)
{
    EXPECT_TRUE(TLog::GetGlobalLogger()->HasAppender(TDebugHelper::GetDebugLog()));
    EXPECT_EQ(TDebugHelper::GetDebugLog()->MaxChars, 524288);
    // The debug log may also hold lines from other tests, so a distinctive marker is searched for
    // instead of comparing the whole text.
    TLog::GetGlobalLogger()->Debug("marker-for-debug-log");
    EXPECT_TRUE(TDebugHelper::GetLogText().contains("[debug]\tmarker-for-debug-log\r\n"));
}

TEST_F(LogTest, DebugHelperKeysIgnoreCaseAndClearWithTheLog)
{
    TDebugHelper::MarkLogged("/data/Book1.XLSX");
    EXPECT_TRUE(TDebugHelper::IsLogged("/DATA/book1.xlsx"));
    EXPECT_FALSE(TDebugHelper::IsLogged("/data/book2.xlsx"));
    // Clearing drops the remembered keys along with the text. A key that outlived it would claim
    // something was logged that the log no longer holds.
    TDebugHelper::ClearLog();
    EXPECT_FALSE(TDebugHelper::IsLogged("/data/Book1.XLSX"));
    EXPECT_TRUE(TDebugHelper::GetLogText().isEmpty());
}

TEST_F(LogTest, FileLineBytes)
{
    const QString file = Dir.filePath("run.log");
    AppendLogLine(file, QStringLiteral("[info]\tLoaded 3 rows ä"));
    const QByteArray bytes = ReadAll(file);
    // The time stamp stands in brackets, followed by one blank and the tagged text. The colons,
    // including the one before the milliseconds, rely on the settings made in SetUp.
    const QRegularExpression line(QStringLiteral(
        "^\\[\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}:\\d{3}\\] \\[info\\]\tLoaded 3 rows ä\r\n$"));
    EXPECT_TRUE(line.match(QString::fromUtf8(bytes)).hasMatch()) << bytes.toStdString();
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
}

TEST_F(LogTest, TimeStampUsesTheLocaleTimeSeparator)
{
    TFormatSettings settings = TFormatSettings::EnglishUS();
    settings.TimeSeparator = QLatin1Char('.');
    SetDefaultFormatSettings(settings);
    const QDateTime time(QDate(2024, 3, 5), QTime(7, 8, 9, 45));
    // The separator also stands before the milliseconds, which are padded to three digits: 45
    // becomes 045. The hyphens in the date don't follow the settings.
    EXPECT_EQ(FormatLogTimeStamp(time), "2024-03-05 07.08.09.045");
}

TEST_F(LogTest, EmptyFileNameWritesNothing)
{
    EXPECT_NO_THROW(AppendLogLine(QString(), "x"));
    // A sink made without a file name counts as switched off, not as failing.
    TFileLogAppender sink;
    EXPECT_NO_THROW(sink.Append("x"));
}

TEST_F(LogTest, UnwritableFileRaisesInOutError)
{
    // A direct call passes the error to its caller, unlike a file sink behind a logger, which has
    // to keep it from the code that logs.
    EXPECT_THROW(AppendLogLine(Dir.filePath("missing-folder/run.log"), "x"), EInOutError);
}

TEST_F(LogTest, FileSinkCreatesThenSecondSinkAppends)
{
    const QString file = Dir.filePath("shared.log");
    // Both sinks exist before the file does, so neither creating nor first using the second one
    // may empty what the first has written.
    auto first = TFileLogAppender::NewFileAppender(file);
    auto second = TFileLogAppender::NewFileAppender(file);
    EXPECT_EQ(first->Level, llDebug);
    TLogger logger;
    logger.AddAppender(first.get());
    logger.Info("one");
    ASSERT_TRUE(QFile::exists(file));
    // The sinks are swapped; with both attached, "two" would be written twice and the count of two
    // lines would fail.
    logger.RemoveAppender(first.get());
    logger.AddAppender(second.get());
    logger.Error("two");
    const QStringList lines = QString::fromUtf8(ReadAll(file)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith("] [info]\tone"));
    EXPECT_TRUE(lines[1].endsWith("] [error]\ttwo"));
}

TEST_F(LogTest, FailingFileSinkReportsItsFirstFailureOnly)
{
    auto sink = TFileLogAppender::NewFileAppender(Dir.filePath("no-such-folder/cmd.log"));
    TLogger logger;
    logger.AddAppender(sink.get());
    // The debug log is shared, so it is emptied first; otherwise reports left by other tests would
    // be counted below.
    TDebugHelper::ClearLog();
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(logger.Info("first"));
    EXPECT_NO_THROW(logger.Info("second"));
    const std::string err = testing::internal::GetCapturedStderr();
    const QString debugLog = TDebugHelper::GetLogText();
    // Two messages fail but one report is expected, on stderr and in the debug log alike, so a log
    // file that stays unwritable doesn't flood either.
    EXPECT_EQ(QString::fromStdString(err).count("Log file not written"), 1) << err;
    EXPECT_TRUE(err.find("no-such-folder/cmd.log") != std::string::npos) << err;
    EXPECT_EQ(debugLog.count("Log file not written"), 1) << debugLog.toStdString();
}

// A run log given up after a failure (by the run's outputer, which told the user) is written by no
// sink and reported by none, until a run takes it up again.
TEST_F(LogTest, AGivenUpLogFileIsWrittenByNoSinkUntilTakenUpAgain)
{
    const QString file = Dir.filePath("run.log");
    auto sink = TFileLogAppender::NewFileAppender(file);
    TLogger logger;
    logger.AddAppender(sink.get());
    // Giving up goes by file name, not by sink, so the sink created beforehand must obey it too.
    GiveUpLogFile(file);
    testing::internal::CaptureStderr();
    logger.Info("while given up");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(err.empty()) << err;
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(IsLogFileGivenUp(file));
    // Besides allowing the next write, this removes the name from the shared list again.
    TakeUpLogFile(file);
    EXPECT_FALSE(IsLogFileGivenUp(file));
    logger.Info("taken up");
    EXPECT_TRUE(ReadAll(file).endsWith("] [info]\ttaken up\r\n")) << ReadAll(file).toStdString();
}

TEST_F(LogTest, FileSinkOnGlobalReportsFailureWithoutRecursion)
{
    // The failing sink hangs on the same logger that feeds the debug log. If the failure were
    // reported through that logger, the report would come back to this sink and fail again.
    auto sink = TFileLogAppender::NewFileAppender(Dir.filePath("no-such-folder/exception.log"));
    TLogger *global = TLog::GetGlobalLogger();
    global->AddAppender(sink.get());
    testing::internal::CaptureStderr();
    global->Error("boom");
    const std::string err = testing::internal::GetCapturedStderr();
    // The logger holds a plain pointer while the local smart pointer owns the sink, so it has to
    // be detached before the test returns.
    global->RemoveAppender(sink.get());
    EXPECT_NE(err.find("Log file not written"), std::string::npos);
}

TEST_F(LogTest, ConcurrentAppendsKeepEveryLineWhole)
{
    const QString file = Dir.filePath("threads.log");
    auto sink = TFileLogAppender::NewFileAppender(file);
    TLogger logger;
    logger.AddAppender(sink.get());
    // Makes 4 * 200 = 800 lines. A lost line changes the count, and two interleaved ones fail the
    // pattern below.
    constexpr int threads = 4, perThread = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&logger, t] {
            for (int i = 0; i < perThread; ++i) logger.Info(QStringLiteral("thread %1 line %2").arg(t).arg(i));
        });
    // Joining first ensures that the appends have finished before the file is read.
    for (auto &w : workers) w.join();
    const QStringList lines = QString::fromUtf8(ReadAll(file)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), threads * perThread);
    const QRegularExpression whole(QStringLiteral("^\\[[^\\]]+\\] \\[info\\]\tthread \\d line \\d+$"));
    for (const QString &line : lines) ASSERT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
}

TEST_F(LogTest, MemoryLogLineFormat)
{
    TMemoryLogAppender log;
    log.Append("[warn]\tcareful");
    // In memory the time stamp is followed by a tab and has no brackets, unlike the line in a
    // file.
    const QRegularExpression line(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}:\\d{3}\t\\[warn\\]\tcareful\r\n$"));
    EXPECT_TRUE(line.match(log.GetText()).hasMatch()) << log.GetText().toStdString();
}

TEST_F(LogTest, MemoryLogIsCutOnlyEvery1001Appends)
{
    TMemoryLogAppender log;
    // An append stores 23 characters of time stamp, a tab, the 50 of the text and CR LF, 76 in
    // all. A thousand of them make 76,000, far above the limit.
    log.MaxChars = 1024;
    const QString text(50, QLatin1Char('x'));
    for (int i = 0; i < 1000; ++i) log.Append(text);
    EXPECT_EQ(log.LineCount(), 1000);  // far beyond 1,024 characters, not cut yet
    EXPECT_GT(log.GetText().size(), 1024);
    log.Append(text);  // the 1,001st append checks
    const QString cut = log.GetText();
    // The six dots count towards the limit, so 1,018 characters of the log's end remain and the
    // oldest kept line may start in the middle.
    EXPECT_EQ(cut.size(), 1024);
    EXPECT_TRUE(cut.startsWith("......"));
    EXPECT_TRUE(cut.endsWith(text + "\r\n"));
    // The check restarts the count, so the next cut is due after another 1,001 appends, not at the
    // next line over the limit.
    EXPECT_EQ(log.LinesSinceCheck, 0);
    for (int i = 0; i < 1000; ++i) log.Append(text);
    EXPECT_GT(log.GetText().size(), 1024);  // no check in between
    log.Append(text);
    EXPECT_EQ(log.GetText().size(), 1024);
}

TEST_F(LogTest, MemoryLogWithoutLimitIsNeverCut)
{
    TMemoryLogAppender log;
    // 2,500 appends would have passed two checks. Without a limit the counter isn't even advanced,
    // as the zero below shows.
    for (int i = 0; i < 2500; ++i) log.Append(QString(20, QLatin1Char('y')));
    EXPECT_EQ(log.LineCount(), 2500);
    EXPECT_EQ(log.LinesSinceCheck, 0);
}

TEST_F(LogTest, ClearKeepsTheCountSinceTheLastCheck)
{
    TMemoryLogAppender log;
    log.MaxChars = 100;
    for (int i = 0; i < 10; ++i) log.Append("z");
    // Empties the text but not the counter. With 10 appends counted, the next check comes after
    // 991 more, not after a full 1,001.
    log.Clear();
    EXPECT_TRUE(log.GetText().isEmpty());
    EXPECT_EQ(log.LinesSinceCheck, 10);
}

TEST_F(LogTest, ExceptionStatOnlyBetweenInstallAndUninstall)
{
    // Static so that the handler can reach it without a capture. It is cleared because it would
    // keep its entries if the test ran twice in one process.
    static QStringList reported;
    reported.clear();
    TExceptionStat::SetErrorReportHandler([](const QString &message) { reported.append(message); });

    // Nothing listens on Global yet, so this error must leave no trace and the report call must
    // not reach the handler.
    TLog::GetGlobalLogger()->Error("before install");
    EXPECT_FALSE(TExceptionStat::HasError());
    TExceptionStat::ReportIfError("Convert Has Exception.");
    EXPECT_TRUE(reported.isEmpty());

    TExceptionStat::Install();
    TLog::GetGlobalLogger()->Warn("only a warning");
    EXPECT_FALSE(TExceptionStat::HasError());
    TLog::GetGlobalLogger()->Error("a real error");
    EXPECT_TRUE(TExceptionStat::HasError());
    // Hands the given message to the handler, not the logged text, and then clears the error
    // state, so one error isn't reported twice.
    TExceptionStat::ReportIfError("Convert Has Exception.");
    EXPECT_EQ(reported, QStringList{"Convert Has Exception."});
    EXPECT_FALSE(TExceptionStat::HasError());

    // Leaves an error pending, which Uninstall must discard: the later report call adds nothing,
    // and the list keeps its single entry.
    TLog::GetGlobalLogger()->Error("again");
    TExceptionStat::Uninstall();
    EXPECT_FALSE(TExceptionStat::HasError());
    EXPECT_EQ(TExceptionStat::GetErrorLog(), nullptr);
    TExceptionStat::ReportIfError("Convert Has Exception.");
    EXPECT_EQ(reported.size(), 1);
    TExceptionStat::Clear();  // nothing installed: does nothing
    // The handler is shared by the process, so it is taken out again before other tests run.
    TExceptionStat::SetErrorReportHandler(nullptr);
}

}  // namespace
