// The application object: its name, the choice between command-line and windowed run, the
// process-wide references, the database library's services and the global exception handler.
#include "frame/UConvertSessionObjectFactory.h"
#include "frame/URondelo.h"
#include "frame/base/UExceptionStat.h"
#include "frame/base/URttiUtil.h"
#include "frame/base/ULog.h"
#include "frame/base/USystemUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <functional>
#include <new>
#include <stdexcept>

// The database library's factories as the application object sees them: opaque.
class TDBObjectFactory {
public:
    // Read back by the tests to tell which kind of database was asked for, and copied into the
    // Freed entry before the object is deleted.
    QString Kind;
    QString ServerVersion;  // empty: not connected
};
// Borrows its Connection: releasing this object leaves the database factory alone. A null
// Connection is a normal state, and it is what the source side has in these tests.
class TDBConvertObjectFactory {
public:
    TDBObjectFactory *Connection = nullptr;
};

namespace {

// Keeps each formatted line with its level tag, such as "[debug]\tStart rondelo", so a test can
// check level and text together. The logger gets only the address, so the appender must be removed
// from it before it goes out of scope.
class TCapturingAppender : public TLogAppender {
public:
    void Append(const QString &text) override { Lines << text; }
    QStringList Lines;
};

// Records what the application object asks of the database library.
class TRecordingServices : public TDBAppServices {
public:
    // Throws before anything is recorded or allocated, so a failed request leaves neither a Made
    // entry nor an object to free. ServerVersion is copied into the new factory here; changing the
    // services' field later does not affect a factory already handed out.
    TDBObjectFactory *NewDBObjectFactory(const QString &dbKindName) override
    {
        if (!FailWith.isEmpty())
            throw Exception(FailWith);
        Made << dbKindName;
        auto *factory = new TDBObjectFactory{dbKindName, ServerVersion};
        return factory;
    }
    // Database and convert factories are noted in one list, with "db:" marking the former, so that
    // the order of release across both kinds can be compared.
    void FreeDBObjectFactory(TDBObjectFactory *factory) override
    {
        Freed << QStringLiteral("db:") + factory->Kind;
        delete factory;
    }
    TDBConvertObjectFactory *NewDBConvertObjectFactory(TDBObjectFactory *dbFactory) override
    {
        return new TDBConvertObjectFactory{dbFactory};
    }
    void FreeDBConvertObjectFactory(TDBConvertObjectFactory *factory) override
    {
        Freed << QStringLiteral("convert");
        delete factory;
    }
    TDBLogonOption *GetLogonOption(TDBObjectFactory *) override { return nullptr; }
    QString GetConnectedServerVersion(TDBObjectFactory *factory) override { return factory->ServerVersion; }
    // The context is stored before the possible throw, so the test can look at what was passed
    // even when the run fails. It outlives the application object, so its pointers are only
    // compared with null afterwards and not followed.
    TCmdLineResult RunCommandLine(const TDBCmdLineContext &context) override
    {
        Context = context;
        if (!RunThrows.isEmpty())
            throw Exception(RunThrows);
        return Result;
    }
    bool ValidateLogonOption(TDBLogonOption *, QString &) override { return true; }
    QString GetLogonTypeName(TDBLogonOption *) override { return {}; }
    QString GetLogonCmdParamsText(TDBLogonOption *) override { return {}; }
    void SaveLogonToSessionFile(TDBLogonOption *, const QString &, const QString &) override {}

    QStringList Made;
    QStringList Freed;
    QString ServerVersion;
    // A text that is not empty makes the next request for a database factory throw it; RunThrows
    // does the same for the command-line run.
    QString FailWith;
    QString RunThrows;
    TCmdLineResult Result = TCmdLineResult::clrSuccess;
    TDBCmdLineContext Context;
};

// Gives each test fresh recording services and two appenders, one for each logger. The tests
// create the application object themselves, because its arguments and the state of the services at
// that moment are what they vary.
class AppTest : public ::testing::Test {
protected:
    // The services have to be in place before GetApp, since constructing the application object
    // already asks them for a database factory.
    void SetUp() override
    {
        auto services = std::make_unique<TRecordingServices>();
        // The plain pointer is taken before the move, which leaves the unique_ptr null. It may be
        // used only as long as these services stay installed; a test that replaces them must not
        // touch it again.
        Services = services.get();
        TDBConvertApp::SetDBAppServices(std::move(services));
        TLog::GetGlobalLogger()->AddAppender(&Global);
        TLog::GetCmdLineLogger()->AddAppender(&CmdLine);
    }
    // The order matters. The appenders are fixture members, so the loggers let go of them first.
    // The application object is deleted while the services are still installed, because its
    // destructor hands the factories back to them.
    void TearDown() override
    {
        TLog::GetGlobalLogger()->RemoveAppender(&Global);
        TLog::GetCmdLineLogger()->RemoveAppender(&CmdLine);
        // GApp is already null here when Run has finished, when construction failed or when the
        // test deleted the object itself.
        if (GApp)
            delete GApp;
        TDBConvertApp::SetDBAppServices(nullptr);
        // The callbacks capture locals of the test by reference, so they must not stay installed
        // once the test body has returned.
        TFenmarq::SetWindowedRun(TWindowedRun());
        TApp::SetErrorReportHandler(nullptr);
    }

    TRecordingServices *Services = nullptr;
    TCapturingAppender Global;
    TCapturingAppender CmdLine;
};

// The folder is cut off, then the first ".exe" in the name is removed wherever it stands, with
// case respected. So "my.exe.tool" becomes "my.tool", "rondelo.exe.exe" keeps its second ".exe",
// and "RONDELO.EXE" is unchanged.
TEST_F(AppTest, ApplicationNameIsTheExecutableWithoutItsFirstLowerCaseExe)
{
    const struct {
        const char *path;
        const char *name;
    } cases[] = {
        {"/opt/rondelo/rondelo", "rondelo"},
        {"/opt/rondelo/rondelo.exe", "rondelo"},
        {"C:/Tools/RONDELO.EXE", "RONDELO.EXE"},
        {"/x/my.exe.tool", "my.tool"},
        {"rondelo.exe.exe", "rondelo.exe"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TApp::AppNameFromExecutable(QString::fromLatin1(c.path)), QString::fromLatin1(c.name)) << c.path;
}

// Needs a process without an application object, which TearDown of the preceding test ensures.
// Each class reports its own name, so the message shows which accessor was called too early.
TEST_F(AppTest, GetAppBeforeTheObjectExistsNamesTheClassAsked)
{
    const struct {
        // The three accessors return different types; wrapping them in lambdas that drop the
        // result lets them share one table.
        std::function<void()> get;
        const char *message;
    } cases[] = {
        {[] { TApp::GetApp(); }, "TApp not create."},
        {[] { TConvertApp::GetApp(); }, "TConvertApp not create."},
        {[] { TDBConvertApp::GetApp(); }, "TDBConvertApp not create."},
    };
    for (const auto &c : cases) {
        try {
            c.get();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
        }
    }
    // Unlike GetApp, this question may be asked without an application object and then answers
    // false.
    EXPECT_FALSE(TApp::IsGUI());
}

// The globals are valid exactly between construction and destruction. With a destination only, the
// source side still gets a convert factory, but one without a connection.
TEST_F(AppTest, ConstructionPublishesTheFactoriesAndDestructionClearsThem)
{
    // The first entry is the path of the executable, from which the name is derived; the arguments
    // proper start at the second.
    TApp *app = TRondelo::GetApp({QStringLiteral("/x/rondelo"), QStringLiteral("session=a.xlf")});
    ASSERT_EQ(app, GApp);
    EXPECT_EQ(TRondelo::GetApp(), app) << "one object per process";
    EXPECT_EQ(TDBConvertApp::GetApp(), app);
    EXPECT_EQ(Services->Made, QStringList{QStringLiteral("Mysql")}) << "no source database factory";
    EXPECT_EQ(GSourceDBObjectFactory, nullptr);
    ASSERT_NE(GDestDBObjectFactory, nullptr);
    EXPECT_EQ(GDestDBObjectFactory->Kind, QStringLiteral("Mysql"));
    ASSERT_NE(GSourceConvertObjectFactory, nullptr);
    EXPECT_EQ(GSourceConvertObjectFactory->Connection, nullptr);
    ASSERT_NE(GDestConvertObjectFactory, nullptr);
    EXPECT_EQ(GDestConvertObjectFactory->Connection, GDestDBObjectFactory);
    ASSERT_NE(GSessionObjectFactory, nullptr);
    EXPECT_EQ(GSessionObjectFactory->GetConvertTypeByExt(QStringLiteral(".xlf")), QStringLiteral("ExcelToTable"));
    EXPECT_FALSE(GFormatDatesOnDBRead);
    EXPECT_NE(TConvertApp::GetApp()->GetSessionManager(), nullptr);
    EXPECT_NE(TConvertApp::GetApp()->GetBatchFileCreator(), nullptr);
    EXPECT_EQ(TConvertApp::GetApp()->GetSourceLogonOption(), nullptr);

    // Deleted directly and not through Run, to show that the destructor alone clears the globals
    // and returns the factories.
    delete app;
    EXPECT_EQ(GApp, nullptr);
    EXPECT_EQ(GSessionObjectFactory, nullptr);
    EXPECT_EQ(GDestDBObjectFactory, nullptr);
    EXPECT_EQ(GDestConvertObjectFactory, nullptr);
    EXPECT_EQ(GSourceConvertObjectFactory, nullptr);
    // The database factory goes back before the convert factory that points to it, so releasing a
    // convert factory must not follow its Connection.
    EXPECT_EQ(Services->Freed, (QStringList{QStringLiteral("db:Mysql"), QStringLiteral("convert"), QStringLiteral("convert")}));
}

TEST_F(AppTest, SecondApplicationObjectIsRefusedSilently)
{
    TApp *first = TRondelo::GetApp({QStringLiteral("/x/rondelo"), QStringLiteral("a=1")});
    // Drops what was logged while the first object was made, so that anything found below comes
    // from the refused attempt.
    Global.Lines.clear();
    // GetApp would hand back the existing object, so the attempt to build a second one has to call
    // CreateApp directly.
    struct TSecond : TRondelo {
        static void Make() { CreateApp<TRondelo>({QStringLiteral("/x/other")}); }
    };
    EXPECT_THROW(TSecond::Make(), EAbort);
    EXPECT_EQ(GApp, first) << "the first object stays";
    EXPECT_TRUE(Global.Lines.isEmpty()) << Global.Lines.join(QLatin1Char('\n')).toStdString();
}

// The original message goes to the global log at error level, and the caller receives EAbort in
// its place. No half-built object stays reachable: both GApp and the session factory are null
// afterwards.
TEST_F(AppTest, FailedConstructionIsLoggedAndAbandonsTheStart)
{
    Services->FailWith = QStringLiteral("no client library");
    EXPECT_THROW(TRondelo::GetApp({QStringLiteral("/x/rondelo"), QStringLiteral("session=a.xlf")}), EAbort);
    EXPECT_EQ(GApp, nullptr);
    EXPECT_EQ(GSessionObjectFactory, nullptr);
    EXPECT_TRUE(Global.Lines.contains(QStringLiteral("[error]\tno client library")));
}

// Any argument at all makes a command-line run; its result becomes the exit code, and the
// application object is gone afterwards.
TEST_F(AppTest, CommandLineRunResultIsTheExitCode)
{
    const struct {
        TCmdLineResult result;
        // An empty text means that the run returns normally with the given result.
        const char *throws;
        int exitCode;
    } cases[] = {
        {TCmdLineResult::clrSuccess, "", 0},
        {TCmdLineResult::clrFailed, "", 1},
        {TCmdLineResult::clrPartly, "", 2},
        {TCmdLineResult::clrSuccess, "escaped", 1},
    };
    // Every round builds a new application object, because Run destroys the one it was called on.
    for (const auto &c : cases) {
        Services->Result = c.result;
        Services->RunThrows = QString::fromLatin1(c.throws);
        Global.Lines.clear();
        int windowed = 0;
        TWindowedRun run;
        // Returns a value other than 0, so a window opened by mistake would show both in the
        // counter and, for the success case, in the exit code.
        run.RunMainWindow = [&] { return ++windowed; };
        TFenmarq::SetWindowedRun(run);

        TApp *app = TRondelo::GetApp({QStringLiteral("/x/rondelo.exe"), QStringLiteral("unknown=1")});
        // Success gives 0, failure 1 and a partly successful run 2. An exception that escapes
        // gives 1 even though Result says success. From here on the app pointer is dangling and
        // must not be used.
        EXPECT_EQ(app->Run(), c.exitCode);
        EXPECT_EQ(windowed, 0) << "no window in a command-line run";
        EXPECT_EQ(GApp, nullptr);
        EXPECT_THROW(TApp::GetApp(), Exception);
        // The executable is "/x/rondelo.exe", so this line also shows that the derived name is the
        // one logged.
        EXPECT_EQ(Global.Lines.value(0), QStringLiteral("[debug]\tStart rondelo"));
        // The executable's path is not passed on as an argument.
        EXPECT_EQ(Services->Context.Arguments, QStringList{QStringLiteral("unknown=1")});
        EXPECT_NE(Services->Context.SessionObjectFactory, nullptr);
        EXPECT_EQ(Services->Context.SourceDBObjectFactory, nullptr);
        if (*c.throws) {
            EXPECT_TRUE(Global.Lines.contains(QStringLiteral("[debug]\tescaped")));
        }
    }
}

// Construction succeeds without the services; only the run fails. The user sees exactly one error
// line on the command-line logger, and the exit code is 1.
TEST_F(AppTest, CommandLineRunWithoutDatabaseLibraryFails)
{
    // This also ends the use of the Services pointer for the rest of the test.
    TDBConvertApp::SetDBAppServices(nullptr);
    TApp *app = TRondelo::GetApp({QStringLiteral("/x/rondelo"), QStringLiteral("session=a.xlf")});
    EXPECT_EQ(app->Run(), 1);
    ASSERT_EQ(CmdLine.Lines.size(), 1);
    EXPECT_TRUE(CmdLine.Lines.first().startsWith(QStringLiteral("[error]\t")));
}

TEST_F(AppTest, SystemInfoNamesOnlyConnectedDatabases)
{
    TApp *app = TRondelo::GetApp({QStringLiteral("/x/rondelo"), QStringLiteral("a=1")});
    auto *dbApp = TDBConvertApp::GetApp();
    // Built from the same helper functions as the expected text needs, so the test holds for
    // whatever system, language and decimal separator it runs under.
    const QString base = GetOSVersionText() + QStringLiteral("\r\nSystem Language: ") + GetSystemLanguageName() +
                         QStringLiteral("\r\nSystem Decimal Separator: ") + GetSystemDecimalSeparator();
    EXPECT_EQ(app->GetSystemInfo(), base);
    EXPECT_EQ(dbApp->GetDestDBInfo(), QString());
    EXPECT_EQ(dbApp->GetSourceDBInfo(), QString());

    // Set on the live factory after the first query: the version is asked for again on each call
    // and not remembered, so the same application object now reports a connection.
    GDestDBObjectFactory->ServerVersion = QStringLiteral("10.11.6-MariaDB");
    EXPECT_EQ(app->GetSystemInfo(), base + QStringLiteral("\r\nDest DB Version: 10.11.6-MariaDB"));
    EXPECT_EQ(dbApp->GetDestDBInfo(), QStringLiteral("DB Type: Mysql\r\nVersion: 10.11.6-MariaDB"));
    EXPECT_FALSE(app->GetSystemInfo().contains(QStringLiteral("Source DB Version: ")));
}

TEST_F(AppTest, WindowedRunWritesUnhandledErrorsToTheExceptionLogAndReportsThemOnce)
{
    // Static, so that the handler can reach it without capturing anything. It therefore keeps its
    // entries between runs and has to be cleared.
    static QStringList reports;
    reports.clear();
    TApp::SetErrorReportHandler([](const QString &message) { reports << message; });
    const QString logFile = GetExceptionLogFile();
    // The number of lines is checked below, so entries of earlier runs must not be left in the
    // file.
    QFile::remove(logFile);

    bool sawGUI = false;
    bool updateCheckStarted = false;
    TWindowedRun run;
    run.StartUpdateCheck = [&] { updateCheckStarted = true; };
    run.RunMainWindow = [&] {
        // Sampled inside the callback, because the application object no longer exists once Run
        // has returned.
        sawGUI = TApp::IsGUI();
        // Called without the second argument, the error counts as a fault and goes to the report
        // handler.
        GApp->AppException(QStringLiteral("Access violation in the grid"));
        // The executor's after-run check finds nothing left to report.
        TExceptionStat::ReportIfError(QStringLiteral("Convert Has Exception."));
        return 0;
    };
    TFenmarq::SetWindowedRun(run);

    // With the executable's path alone there are no arguments, which is what selects the windowed
    // run.
    TApp *app = TRondelo::GetApp({QStringLiteral("/x/rondelo")});
    EXPECT_FALSE(app->IsCommandLine());
    EXPECT_EQ(app->Run(), 0);
    EXPECT_TRUE(sawGUI);
    EXPECT_TRUE(updateCheckStarted);
    EXPECT_EQ(reports, QStringList{QStringLiteral("Access violation in the grid")});
    EXPECT_EQ(TExceptionStat::GetErrorLog(), nullptr) << "the error-level memory log ends with the window";

    QFile file(logFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One line ending in CR LF splits at the LF into the line with its CR and an empty rest, hence
    // two parts.
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 2) << "one line and its line end";
    EXPECT_TRUE(lines[0].endsWith("] [error]\tAccess violation in the grid\r")) << lines[0].constData();

    // After the window closed, errors no longer reach the exception log.
    TLog::GetGlobalLogger()->Error(QStringLiteral("later"));
    // The first readAll left the position at the end; without going back, the second read would be
    // empty and the check would always pass.
    file.seek(0);
    EXPECT_FALSE(file.readAll().contains("later"));
}

// Only a fault of the program gets the error report; a message of the system's own (a server's
// answer, a failed logon, a reader's word about its input) is shown plainly.
TEST_F(AppTest, TheWindowedRunReportsFaultsAndShowsOtherErrorsPlainly)
{
    struct TCase {
        const char *What;
        std::function<void()> Raise;
        bool Fault;
    };
    // The project's Exception, EInOutError and EConvertError are ordinary messages, while
    // EInvalidCast is a fault although it belongs to the same family. The standard library's
    // exceptions count as faults too.
    const TCase cases[] = {
        {"the system's message", [] { throw Exception(QStringLiteral("Can not read file \"a.xlsx\" as Excel file")); }, false},
        {"a file error", [] { throw EInOutError(QStringLiteral("I/O error 32")); }, false},
        {"a conversion error", [] { throw EConvertError(QStringLiteral("'x' is not a valid integer")); }, false},
        {"a wrong cast", [] { throw EInvalidCast(QStringLiteral("Cast Error: TMysqlWriter")); }, true},
        {"a library's error", [] { throw std::out_of_range("vector::at"); }, true},
        {"no memory", [] { throw std::bad_alloc(); }, true},
    };
    static QStringList reports;
    static QStringList messages;
    TApp::SetErrorReportHandler([](const QString &message) { reports << message; });
    TApp::SetErrorMessageHandler([](const QString &message) { messages << message; });
    TWindowedRun run;
    run.StartUpdateCheck = [] {};
    // The cases run inside the main window callback because AppException needs the living
    // application object, and Run destroys it on return.
    run.RunMainWindow = [&] {
        for (const TCase &c : cases) {
            reports.clear();
            messages.clear();
            // Really throwing and catching by reference keeps the exception's actual type, on
            // which IsFault decides; the message text alone would not tell the cases apart.
            try {
                c.Raise();
            } catch (const std::exception &e) {
                EXPECT_EQ(TExceptionStat::IsFault(e), c.Fault) << c.What;
                GApp->AppException(QString::fromUtf8(e.what()), TExceptionStat::IsFault(e));
            }
            // Exactly one of the two handlers is called per error: a fault gives one report and no
            // message, any other error the reverse.
            EXPECT_EQ(reports.size(), c.Fault ? 1 : 0) << c.What;
            EXPECT_EQ(messages.size(), c.Fault ? 0 : 1) << c.What;
        }
        return 0;
    };
    TFenmarq::SetWindowedRun(run);
    EXPECT_EQ(TRondelo::GetApp({QStringLiteral("/x/rondelo")})->Run(), 0);
    // TearDown resets only the report handler, so this one is taken back here.
    TApp::SetErrorMessageHandler(nullptr);
}

// No callbacks are set, so the windowed run has nothing to start. It throws rather than returning
// an exit code, and the application object is destroyed all the same.
TEST_F(AppTest, WindowedRunWithoutWindowLibraryFailsInsteadOfPretending)
{
    TApp *app = TRondelo::GetApp({QStringLiteral("/x/rondelo")});
    EXPECT_THROW(app->Run(), Exception);
    EXPECT_EQ(GApp, nullptr);
}

} // namespace
