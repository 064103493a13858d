// Batch files and the session-saving questions: the checks, the script a batch file holds (which
// must pass every path and password through the shell untouched), the masked password text, the
// save dialog's answers and the recent-file list.
#include "SessionFixtures.h"
#include "frame/UBatchFileCreator.h"
#include "frame/UConvertMiscOptions.h"
#include "frame/UConvertSession.h"
#include "frame/UConvertTypeOptions.h"
#include "frame/UDBConvertApp.h"
#include "frame/UDestSetOptions.h"
#include "frame/USourceSetOptions.h"
#include "frame/ULogonBatchFileCreator.h"
#include "frame/ULogonBatchOptions.h"
#include "frame/URecentFileList.h"
#include "frame/USessionManager.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

using namespace sessionfixtures;

namespace {

// Each case fills in one more name, which shows the order of the checks: session, log, then batch
// file. Once all three are present the error text is empty.
TEST(BatchOptions, FirstMissingNameIsReported)
{
    const struct {
        const char *session, *log, *batch;
        bool valid;
        const char *error;
    } cases[] = {
        {"", "", "", false, "Please enter sessoin file name."},
        {"s.xlf", "", "", false, "Please enter log file name."},
        {"s.xlf", "r.log", "", false, "Please enter batch file name."},
        {"s.xlf", "r.log", "run.sh", true, ""},
    };
    for (const auto &c : cases) {
        TLogonBatchOptions options;
        options.SessionFile = QString::fromLatin1(c.session);
        options.LogFile = QString::fromLatin1(c.log);
        options.BatchFile = QString::fromLatin1(c.batch);
        EXPECT_EQ(options.Validate(), c.valid);
        EXPECT_EQ(options.ErrorText, QString::fromLatin1(c.error));
    }
}

// The mask has six stars whatever the password's length, even for an empty one, so the masked text
// does not give the length away. Text without a mysql_password argument comes back unchanged.
TEST(BatchOptions, PasswordArgumentIsMasked)
{
    const struct {
        const char *text, *masked;
    } cases[] = {
        {"mysql_server=\"db\" mysql_password=\"s3cret\" mysql_port=\"3306\"",
         "mysql_server=\"db\" mysql_password=\"******\" mysql_port=\"3306\""},
        {"mysql_password=\"\" server=\"x\"", "mysql_password=\"******\" server=\"x\""},
        {"mysql_password=\"a-much-longer-password\"", "mysql_password=\"******\""},
        {"mysql_server=\"db\"", "mysql_server=\"db\""},
        {"password=plain", "password=plain"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TLogonBatchOptions::MaskPassword(QString::fromLatin1(c.text)), QString::fromLatin1(c.masked));
}

// The script hands the shell each value as one word, whatever characters the names hold.
TEST(BatchOptions, BatchFileRunsTheProgramWithTheNamesUntouched)
{
    QTemporaryDir dir;
    TLogonBatchOptions options;
    // The names hold characters the shell would act on: a single quote that could end the quoting,
    // two forms of command substitution, double quotes, and below a semicolon that would start a
    // second command.
    options.SessionFile = dir.filePath(QStringLiteral("it's $(touch pwned) `x` \"q\".xlf"));
    options.LogFile = dir.filePath(QStringLiteral("run; rm -rf ~.log"));
    options.BatchFile = dir.filePath(QStringLiteral("run.sh"));
    ASSERT_TRUE(options.Validate());
    options.MakeBatchFile();

    const QByteArray script = ReadFile(options.BatchFile);
    // In a shell script a carriage return would become part of the interpreter's name or of the
    // last argument.
    EXPECT_FALSE(script.contains('\r'));
    EXPECT_TRUE(script.startsWith("#!/bin/sh\n'"));
    // Each argument is quoted as a whole, key and value together, so the quote stands before
    // "session=" and not after it.
    EXPECT_TRUE(script.contains("'  session='")) << script.constData();
    // Without the execute permission the owner could not start the script by its name.
    EXPECT_TRUE(QFile::permissions(options.BatchFile) & QFile::ExeOwner);

    // Run the script's command line with "printf" standing in for the program.
    QByteArray line = script.split('\n').value(1);
    // Quoted by the same function the script uses, so the program's name can be cut off the line
    // byte for byte.
    const QByteArray exe = TLogonBatchOptions::ShellQuote(TBatchOptions::GetExeName()).toUtf8();
    ASSERT_TRUE(line.startsWith(exe));
    // printf repeats its format for each argument and so prints one word per line. A name split at
    // a space would show up as extra lines.
    line.replace(0, exe.size(), "printf '%s\\n'");
    QProcess shell;
    // A "touch pwned" that did run would leave its file in this folder, where the last check looks
    // for it.
    shell.setWorkingDirectory(dir.path());
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromUtf8(line)});
    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()),
              QStringLiteral("session=") + options.SessionFile + QStringLiteral("\nlogfile=") + options.LogFile +
                  QLatin1Char('\n'));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));
}

// A session file that receives a logon becomes readable by its owner only.
TEST(BatchOptions, StoredLogonMakesTheSessionFilePrivate)
{
    // Stands in for the database side of the program. The factories return null because making a
    // batch file needs just the logon's type name, its command text and a way to store it.
    class TLogonServices : public TDBAppServices {
    public:
        TDBObjectFactory *NewDBObjectFactory(const QString &) override { return nullptr; }
        void FreeDBObjectFactory(TDBObjectFactory *) override {}
        TDBConvertObjectFactory *NewDBConvertObjectFactory(TDBObjectFactory *) override { return nullptr; }
        void FreeDBConvertObjectFactory(TDBConvertObjectFactory *) override {}
        TDBLogonOption *GetLogonOption(TDBObjectFactory *) override { return nullptr; }
        QString GetConnectedServerVersion(TDBObjectFactory *) override { return {}; }
        TCmdLineResult RunCommandLine(const TDBCmdLineContext &) override { return TCmdLineResult::clrFailed; }
        bool ValidateLogonOption(TDBLogonOption *, QString &) override { return true; }
        QString GetLogonTypeName(TDBLogonOption *) override { return QStringLiteral("Mysql"); }
        QString GetLogonCmdParamsText(TDBLogonOption *) override { return QStringLiteral("mysql_password=\"pw\""); }
        // Writes a fixed marker into the section it is given, so the test can tell which section
        // the frame chose for the target logon.
        void SaveLogonToSessionFile(TDBLogonOption *, const QString &file, const QString &section) override
        {
            TMyIniFile(file).WriteString(section, QStringLiteral("Password"), QStringLiteral("scrambled"));
        }
    };
    // The services are shared by the whole process, so the test takes them away again at its end.
    TDBConvertApp::SetDBAppServices(std::make_unique<TLogonServices>());
    QTemporaryDir dir;
    TLogonBatchOptions options;
    // It matters only that the pointer is not null: the stub ignores it, and reading through it
    // would be undefined.
    options.TargetLogonOption = reinterpret_cast<TDBLogonOption *>(&options);  // opaque to the frame
    options.SessionFile = dir.filePath(QStringLiteral("s.xlf"));
    options.LogFile = dir.filePath(QStringLiteral("s.log"));
    options.BatchFile = dir.filePath(QStringLiteral("s.sh"));
    WriteFile(options.SessionFile, "[Load]\nConvertType=ExcelToTable\n");
    // The file starts out readable by others, so the check below can see that permission being
    // taken away.
    QFile::setPermissions(options.SessionFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    options.MakeBatchFile();
    EXPECT_EQ(TMyIniFile(options.SessionFile).ReadString(QStringLiteral("TargetDB"), QStringLiteral("Password"), {}),
              QStringLiteral("scrambled"));
    // The mask keeps the read bits of group and others; an empty result means neither is left.
    EXPECT_EQ(QFile::permissions(options.SessionFile) & (QFile::ReadOther | QFile::ReadGroup), QFileDevice::Permissions());
    // The stub hands out the password in plain text, so the stars come from the options class.
    EXPECT_EQ(options.GetTargetCommandLine(), QStringLiteral("mysql_password=\"******\""));
    EXPECT_EQ(options.GetTargetLogonText(), QStringLiteral("Mysql"));
    // No source logon was set, and a missing logon gives an empty text.
    EXPECT_EQ(options.GetSourceCommandLine(), QString());
    TDBConvertApp::SetDBAppServices(nullptr);
}

// Runs a TSessionManager without windows. SetUp builds a session from a small text file to a
// memory table and replaces the dialogs by lambdas that record what they are asked and answer from
// the fields Answer, Confirm, MakeBatch and ChosenName, which a test sets beforehand.
class SessionManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Source = Dir.filePath(QStringLiteral("orders.txt"));
        WriteFile(Source, "id\n1\n");
        Session = Factory.NewSession(TConvertTypeOptions::CreateFromConvertType(QStringLiteral("TestToMemory")));
        static_cast<TFileSourceOptions *>(Session->GetSourceSetOptions()->GetItemOptions())->SetSourceFile(Source);
        static_cast<TMemoryDestOptions *>(Session->GetDestSetOptions()->GetItemOptions())->Table = QStringLiteral("t");
        Questions.clear();
        TSessionDialogs dialogs;
        dialogs.ConfirmYesNo = [this](const QString &text) {
            Questions << text;
            return Answer;
        };
        dialogs.ShowSaveDialog = [this](TSessionSaveRequest &request) {
            // Stored before the answers are filled in, so Requests shows what the manager proposed
            // and not what the dialog returned.
            Requests << request;
            request.FileName = ChosenName;
            request.MakeBatch = MakeBatch;
            return Confirm;
        };
        TSessionManager::SetDialogs(dialogs);
        // The manager gets a plain pointer; Creator stays a member of the fixture.
        Manager.SetBatchFileCreator(&Creator);
    }
    // The dialogs are held statically and their lambdas point at this fixture, so they must be
    // replaced before it is destroyed.
    void TearDown() override { TSessionManager::SetDialogs(TSessionDialogs()); }

    // Notes the session file instead of opening the batch file window.
    class TRecordingCreator : public TBatchFileCreator {
    public:
        QStringList Shown;

    protected:
        void ShowDialog(const QString &sessionFile) override { Shown << sessionFile; }
    };

    QTemporaryDir Dir;
    QString Source;
    // Declared before Session, so the factory outlives the session it made.
    TTestSessionFactory Factory;
    std::unique_ptr<TConvertSession> Session;
    TSessionManager Manager;
    TRecordingCreator Creator;
    QStringList Questions;
    QList<TSessionSaveRequest> Requests;
    bool Answer = true;
    bool Confirm = true;
    bool MakeBatch = false;
    QString ChosenName;
};

TEST_F(SessionManagerTest, AsksToSaveOnlyAChangedSession)
{
    // The session has a source and a table but was not saved yet, which counts as changed. The
    // result is true because Answer is true.
    EXPECT_TRUE(Manager.ConfirmSave(*Session));
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions.first(), QStringLiteral("Save changed session now?\r\nFrom : ") + Source + QStringLiteral("\r\nTo : t"));

    const QString file = Dir.filePath(QStringLiteral("s.tsf"));
    // Saving makes the present settings the ones later changes are compared with.
    Session->SaveToFile(file);
    Questions.clear();
    EXPECT_FALSE(Manager.ConfirmSave(*Session));
    EXPECT_TRUE(Questions.isEmpty()) << "an unchanged session asks nothing";

    // One changed option is enough to bring the question back. Answering no gives the same result
    // as not being asked, so the test counts the questions too.
    Session->GetConvertMiscOptions()->ErrorsToAllow = 9;
    Answer = false;
    EXPECT_FALSE(Manager.ConfirmSave(*Session));
    EXPECT_EQ(Questions.size(), 1);

    auto blank = Factory.NewSession(TConvertTypeOptions::CreateFromConvertType(QStringLiteral("TestToMemory")));
    Questions.clear();
    EXPECT_FALSE(Manager.ConfirmSave(*blank));
    EXPECT_TRUE(Questions.isEmpty()) << "a blank session asks nothing";
}

TEST_F(SessionManagerTest, SaveAsSavesOnlyWhenConfirmedAndMayGoOnToTheBatchFile)
{
    const QString file = Dir.filePath(QStringLiteral("chosen.tsf"));
    // The chosen name is the same throughout; the test varies Confirm and then MakeBatch.
    ChosenName = file;
    Confirm = false;
    EXPECT_FALSE(Manager.SaveAs(*Session)) << "a cancelled dialog is no save";
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_EQ(Requests.size(), 1);
    EXPECT_EQ(Requests.first().Description, QStringLiteral("Save Session (From : ") + Source + QStringLiteral("  To : t)"));
    EXPECT_EQ(Requests.first().DefaultExt, QStringLiteral("tsf"));

    Confirm = true;
    EXPECT_TRUE(Manager.SaveAs(*Session));
    EXPECT_TRUE(QFile::exists(file));
    // The dialog left MakeBatch false, so the save ends without the batch file step.
    EXPECT_TRUE(Creator.Shown.isEmpty());

    MakeBatch = true;
    EXPECT_TRUE(Manager.SaveAs(*Session));
    // The recorded request predates the lambda's answer, so this name can only come from the
    // session's earlier save.
    EXPECT_EQ(Requests.last().FileName, file) << "the dialog opens on the current name";
    EXPECT_EQ(Creator.Shown, QStringList{file});
}

TEST_F(SessionManagerTest, BackupKeepsAPrivateSessionPrivate)
{
    const QString file = Dir.filePath(QStringLiteral("private.tsf"));
    Session->SaveToFile(file);
    // The second save moves the private file's content to the ".bak" name and writes a new file.
    // Both must stay closed to group and others, or the backup would expose what the session
    // protects.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    Session->SaveToFile(file);
    const QFileDevice::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    for (const QString &name : {file, file + QStringLiteral(".bak")}) {
        EXPECT_EQ(QFile::permissions(name) & others, QFileDevice::Permissions()) << name.toStdString();
        EXPECT_TRUE(QFile::permissions(name) & QFile::ReadOwner) << name.toStdString();
    }
}

TEST(RecentFileList, MostRecentFirstWithoutDuplicates)
{
    TRecentFileList list;
    list.SetKey(QStringLiteral("Software\\Korvanta\\Rondelo\\RecentTest"));
    // Twelve different names go in, then /s5 once more. It moves to the front instead of appearing
    // twice, leaving /s11 second. /s0 is the oldest and must have dropped out, which holds only
    // while MaxItems is below twelve.
    for (int i = 0; i < 12; ++i)
        list.Add(QStringLiteral("/s%1.xlf").arg(i));
    list.Add(QStringLiteral("/s5.xlf"));
    const QStringList items = list.Items();
    ASSERT_EQ(items.size(), TRecentFileList::MaxItems);
    EXPECT_EQ(items.first(), QStringLiteral("/s5.xlf"));
    EXPECT_EQ(items[1], QStringLiteral("/s11.xlf"));
    EXPECT_EQ(items.count(QStringLiteral("/s5.xlf")), 1);
    EXPECT_FALSE(items.contains(QStringLiteral("/s0.xlf")));
}

TEST(LogonBatchFileCreator, WithoutTheWindowLibraryItSaysSo)
{
    TLogonBatchFileCreator creator;
    // No dialog runner is set at this point, so there is nothing to show and the call raises.
    EXPECT_THROW(creator.ExecuteForSession(QStringLiteral("/s.xlf")), Exception);
    QString presetSession;
    // The runner receives options that already carry the session's name. It refers to a local
    // variable, so it is removed before the test returns.
    TLogonBatchFileCreator::SetDialogRunner([&](TLogonBatchOptions &options) { presetSession = options.SessionFile; });
    creator.ExecuteForSession(QStringLiteral("/s.xlf"));
    EXPECT_EQ(presetSession, QStringLiteral("/s.xlf"));
    TLogonBatchFileCreator::SetDialogRunner(nullptr);
}

} // namespace
