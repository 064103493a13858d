// "Save Session" and "Create Batch File".
#include "WindowsFixture.h"
#include "frame/USessionManager.h"
#include "frame/ULogonBatchFileCreator.h"
#include "frame/ULogonBatchOptions.h"
#include "frame/base/USystemUtil.h"
#include "ui/UBatchFileCreateDlg.h"
#include <QLineEdit>
#include "ui/USessionSaveDlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Checks how two dialogs turn a typed or given session file name into the names they work with,
// and when they refuse to finish. The tests fill the edit fields and mostly call the click
// handlers directly, then read the fields, the result flags and the recorded messages. Only the
// test of foreign extensions shows the dialog and uses real key and mouse events. Both fixtures
// install a prompt recorder before each test and restore the default prompts after it, so messages
// do not wait for a user.
class SessionSaveDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Prompts.Install();
        Dialog.SetDefaultExt(QStringLiteral("xlf"));
    }
    void TearDown() override { TUserPrompts::RestoreDefaults(); }

    // Returns whether the dialog accepted the name. The flag is not cleared here, so a test that
    // expects a refusal must not come after a successful save on the same dialog.
    bool SaveAs(const QString &typed, bool makeBatch = false)
    {
        Dialog.edtSessionFile->setText(typed);
        Dialog.SaveClicked(makeBatch);
        return Dialog.Saved;
    }

    wintest::TPromptRecorder Prompts;
    TSessionSaveDlg Dialog;
    QTemporaryDir Dir;
};

TEST_F(SessionSaveDlgTest, ABareNameGoesToTheDocumentsFolderWithBlanksReplaced)
{
    const QString folder = GetDocumentsFolder() + QStringLiteral("/Rondelo");
    // Removed first, so that the check for the folder below proves that saving made it.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(SaveAs(QStringLiteral("my session"), true));
    EXPECT_TRUE(Dialog.MakeBatch);
    EXPECT_EQ(Dialog.edtSessionFile->text(), folder + QStringLiteral("/my_session.xlf"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(Prompts.Messages.isEmpty());
}

TEST_F(SessionSaveDlgTest, AFullNameWithoutExtensionGetsTheDefaultOne)
{
    const QString typed = Dir.filePath(QStringLiteral("run"));
    ASSERT_TRUE(SaveAs(typed));
    EXPECT_FALSE(Dialog.MakeBatch);
    EXPECT_EQ(Dialog.edtSessionFile->text(), typed + QStringLiteral(".xlf"));
}

// The command line runs only .xlf and .xln session files: a name with another extension would
// save a session that no batch file or scheduled task can run. It gets the kind's extension, and
// the dialog says so.
TEST_F(SessionSaveDlgTest, ANameWithAnotherExtensionGetsTheKindsOneAndTheDialogSaysSo)
{
    const struct {
        const char *Kind, *Typed, *Saved;
        bool Told;
    } cases[] = {
        {"xlf", "orders.session", "orders.session.xlf", true},
        {"xln", "orders.session", "orders.session.xln", true},
        {"xln", "orders.xlf", "orders.xlf.xln", true},
        {"xlf", "orders.XLF", "orders.XLF.xlf", true}, // the command line matches the letter case
        {"xlf", "orders.xlf", "orders.xlf", false},
        {"xln", "orders", "orders.xln", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Typed);
        // One dialog serves all the cases, so the messages and the flag of the case before are
        // cleared; an old true would hide a save that did not happen.
        Prompts.Messages.clear();
        Dialog.Saved = false;
        Dialog.SetDefaultExt(QString::fromLatin1(c.Kind));
        Dialog.edtSessionFile->clear();
        Dialog.show();
        // Keys and clicks are sent only once the window is really on screen, as the focus set next
        // depends on it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
        Dialog.edtSessionFile->setFocus();
        QTest::keyClicks(Dialog.edtSessionFile, Dir.filePath(QString::fromLatin1(c.Typed)));
        QTest::mouseClick(Dialog.btnSave, Qt::LeftButton);
        EXPECT_TRUE(Dialog.Saved);
        const QString saved = Dir.filePath(QString::fromLatin1(c.Saved));
        EXPECT_EQ(Dialog.edtSessionFile->text(), saved);
        // Adding an extension to a bare name such as "orders" is done silently; a message is due
        // only when the name already had another one, as "orders.session" does.
        if (c.Told)
            EXPECT_EQ(Prompts.Messages, QStringList{QStringLiteral("A session file must end in \".%1\" to run from a batch file or a "
                                                                   "scheduled task, so it is saved as \"%2\".")
                                                        .arg(QString::fromLatin1(c.Kind), saved)});
        else
            EXPECT_TRUE(Prompts.Messages.isEmpty()) << Prompts.Messages.join(u'\n').toStdString();
    }
}

TEST_F(SessionSaveDlgTest, AnExistingFileIsNotTouched)
{
    const QString fileName = Dir.filePath(QStringLiteral("kept.xlf"));
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Session]\n");
    file.close();
    ASSERT_TRUE(SaveAs(fileName));
    // The dialog settles the name only, so whatever it does to find out if the file can be written
    // must not empty it.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[Session]\n"));
}

TEST_F(SessionSaveDlgTest, UnusableNamesKeepTheDialogOpenWithAMessage)
{
    // A name of blanks only counts as no name.
    EXPECT_FALSE(SaveAs(QStringLiteral("   ")));
    ASSERT_EQ(Prompts.Messages.size(), 1);
    EXPECT_EQ(Prompts.Messages[0], QStringLiteral("Please choose/enter Sessoin file."));

    // Placed after the first half, so that the blank name is still checked when the tests run as
    // root.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const QString locked = Dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    // Reading and entering stay allowed but creating a file does not, which is the failure wanted
    // here.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString target = locked + QStringLiteral("/s.xlf");
    EXPECT_FALSE(SaveAs(target));
    // Given back before the next assertion, which may leave the test early; the temporary folder
    // should be writable again when it is cleaned up.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(Prompts.Messages.size(), 2);
    // Only the start and the end are compared, because the reason between them comes from the
    // system.
    EXPECT_TRUE(Prompts.Messages[1].startsWith(QStringLiteral("Can not create Session file \"") + target + QStringLiteral("\": ")))
        << Prompts.Messages[1].toStdString();
    EXPECT_TRUE(Prompts.Messages[1].endsWith(QStringLiteral(", please select another file.")));
    EXPECT_FALSE(QFile::exists(target));
}

class BatchFileDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Prompts.Install();
        // Notes the file instead of showing it. The viewer belongs to the class and not to one
        // dialog, so each SetUp points it at its own list.
        TLogonBatchFileCreateDlg::BatchFileViewer = [this](QWidget *, const QString &file) { Viewed << file; };
    }
    void TearDown() override { TUserPrompts::RestoreDefaults(); }

    wintest::TPromptRecorder Prompts;
    QStringList Viewed;
};

TEST_F(BatchFileDlgTest, TheSessionFileNamesTheLogAndBatchFiles)
{
    TLogonBatchFileCreateDlg dialog;
    // The extension occurs twice here: only the one at the end of the file name may be replaced,
    // not the one in "jobs.xlf".
    dialog.SetSessionFile(QStringLiteral("/data/jobs.xlf/load.xlf"));
    EXPECT_EQ(dialog.edtLogFile->text(), QStringLiteral("/data/jobs.xlf/load.log"))
        << "a folder named like the extension keeps its name";
    dialog.SetSessionFile(QStringLiteral("/jobs/load.xlf"));
    EXPECT_EQ(dialog.edtLogFile->text(), QStringLiteral("/jobs/load.log"));
    EXPECT_EQ(dialog.edtBatchFile->text(), QStringLiteral("/jobs/load") + QLatin1String(TLogonBatchOptions::DefaultBatchExt));
}

TEST_F(BatchFileDlgTest, TheTaskKindRelabelsTheSessionField)
{
    TLogonBatchFileCreateDlg dialog;
    EXPECT_EQ(dialog.lblSessionFile->text(), QStringLiteral("Session File"));
    // The kind is given in capitals but must come back as "task" in the options.
    dialog.SetKind(QStringLiteral("TASK"));
    EXPECT_EQ(dialog.lblSessionFile->text(), QStringLiteral("Task File"));
    EXPECT_EQ(dialog.Options().RunKind, QStringLiteral("task"));
}

TEST_F(BatchFileDlgTest, OkWithoutABatchFileNameStaysOpenAndWritesNothing)
{
    QTemporaryDir dir;
    TLogonBatchFileCreateDlg dialog;
    dialog.SetSessionFile(dir.filePath(QStringLiteral("load.xlf")));
    // Setting the session file has already filled in a batch file name, so it must be emptied
    // again.
    dialog.edtBatchFile->setText(QString());
    dialog.OkClicked();
    EXPECT_EQ(Prompts.Messages, QStringList{QStringLiteral("Please enter batch file name.")});
    EXPECT_FALSE(dialog.Result);
    EXPECT_TRUE(Viewed.isEmpty());
}

TEST_F(BatchFileDlgTest, TheCreatorShowsTheDialogOverItsOptions)
{
    InstallSessionDialogs();
    // The expectations inside the handler run only if a dialog appears; this flag makes the test
    // fail when none does.
    bool shown = false;
    Prompts.OnDialog = [&](QDialog &dialog) {
        auto &batch = dynamic_cast<TLogonBatchFileCreateDlg &>(dialog);
        shown = true;
        EXPECT_EQ(batch.edtSessionFile->text(), QStringLiteral("/jobs/a.xlf"));
        return QDialog::Rejected;
    };
    TLogonBatchFileCreator creator;
    creator.ExecuteForSession(QStringLiteral("/jobs/a.xlf"));
    EXPECT_TRUE(shown);
}

} // namespace
