// What the one-workbook wizard leaves behind as a user goes through it with clicks: a workbook
// that does not read keeps the Source page, a Stop marks only its own wizard, a reopened session
// that was not changed closes without a question, a new session saved with its batch file
// neither, and a new session file has no backup copy.
#include "WizardFixture.h"

#include "frame/ULogonBatchFileCreator.h"
#include "frame/USessionManager.h"
#include "mysql/UMysqlAppServices.h"
#include "mysql/UMysqlDBLogonOption.h"
#include "ui/UBatchFileCreateDlg.h"
#include "ui/UConvertSessionSaveLoadAgent.h"
#include "ui/UConvertSessionViewConfiguration.h"
#include "ui/USessionSaveDlg.h"
#include "ui/UUserPrompts.h"
#include "ui/UWizardPages.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

using uitest::WizardTest;

namespace {

const QString StopMark = QStringLiteral("RondeloConvert Stop");

void Click(QWidget *page, const char *button)
{
    auto *control = page->findChild<QPushButton *>(QString::fromLatin1(button));
    ASSERT_NE(control, nullptr) << button;
    ASSERT_TRUE(control->isEnabled()) << button;
    control->click();
}

class WizardStateTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        // The program's own questions and Save Session dialog; the user's answers come from here.
        InstallSessionDialogs();
        TUserPrompts::AskYesNo = [this](QWidget *, const QString &text) {
            Questions << text;
            return false;
        };
    }

    void TearDown() override
    {
        TUserPrompts::RestoreDefaults();
        TSessionManager::SetDialogs(TSessionDialogs());
        WizardTest::TearDown();
    }

    // A table without a key (a second run appends again), named like the sheet of its workbook.
    QString MakeBook(const QString &stem, int rows)
    {
        const QString table =
            CreateTable(uitest::UniqueName(stem), QStringLiteral("(id int, name varchar(40), due date, sent datetime)"));
        return WriteWorkbook(table + QStringLiteral(".xlsx"),
                             QStringLiteral("import datetime\nws = wb.active\nws.title = '%1'\n"
                                            "ws.append(['id', 'name', 'due', 'sent'])\n"
                                            "for i in range(1, %2 + 1):\n"
                                            "    ws.append([i, 'Name %d' % i, datetime.date(2024, 1, i % 28 + 1),"
                                            " '2024-02-' + str(i % 28 + 1).zfill(2) + ' 10:30'])\n")
                                 .arg(table)
                                 .arg(rows));
    }

    // A wizard that asks through this test's manager; shown at its first page unless it is to load
    // a session, which shows the page the session starts at.
    void NewAskingWizard(bool showFirstPage = true)
    {
        Wizard = std::make_unique<T1To1Wizard>(TConvertTypeOptions::CreateFromConvertType(QStringLiteral("ExcelToTable")));
        Wizard->Configuration()->SaveLoadAgent().SetSessionManager(&Manager);
        if (showFirstPage)
            Wizard->ShowFirstPage();
    }

    // From the Source page to the Convert page, which runs the import.
    void RunPages(const QString &book)
    {
        uitest::EnterFileName(Find<QLineEdit>(Wizard->Pages()[0].get(), "edtDataFile"), book);
        Click(Wizard->Pages()[0].get(), "btnNext");
        Click(Wizard->DestPage(), "btnNext");
        ASSERT_EQ(Wizard->VisiblePage(), Wizard->SummaryPage()) << Catcher.Messages.join(u'|').toStdString();
        Click(Wizard->SummaryPage(), "btnNext");
        ASSERT_EQ(Wizard->VisiblePage(), Wizard->ConvertPage());
    }

    QStringList MarkedTitles(const TConvertWizard &wizard) const
    {
        QStringList titles;
        for (const auto &page : wizard.Pages())
            if (page->windowTitle().contains(StopMark))
                titles << page->windowTitle();
        return titles;
    }

    TSessionManager Manager;
    QStringList Questions;
};

}  // namespace

TEST_F(WizardStateTest, NextOnAWorkbookThatDoesNotReadStaysOnTheSourcePage)
{
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"zip.xlsx", QByteArray("PK\x03\x04 this is no zip archive")},
        {"compound.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 cut short", 18)},
        {"text.xlsx", QByteArray("id,name\n1,a\n")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const QString book = Dir.filePath(QString::fromLatin1(test.name));
        QFile file(book);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test.bytes);
        file.close();
        NewWizard();
        Catcher.Messages.clear();
        QWidget *source = Wizard->Pages()[0].get();
        auto *edit = Find<QLineEdit>(source, "edtDataFile");
        uitest::EnterFileName(edit, book);
        ASSERT_EQ(Catcher.Messages.size(), 1) << "the reader's message when the file is chosen";
        const QString reason = Catcher.Messages[0];
        EXPECT_TRUE(reason.startsWith(QStringLiteral("Can not read file \"%1\"").arg(book))) << reason.toStdString();

        Click(source, "btnNext");
        EXPECT_EQ(Wizard->VisiblePage(), source) << "Next stays on the Source page";
        EXPECT_EQ(Catcher.Messages.mid(1), QStringList{reason}) << "and says why again";
        EXPECT_EQ(source->focusWidget(), edit);
    }
}

TEST_F(WizardStateTest, OnlyTheStoppedWizardCarriesTheStopMarkUntilItsNextRun)
{
    const QString displayName = QGuiApplication::applicationDisplayName();
    const QString book = MakeBook(QStringLiteral("wss"), 3000);
    NewAskingWizard();
    auto *convert = static_cast<TOutputDlg *>(Wizard->ConvertPage());
    QTimer::singleShot(0, convert, [convert] { convert->btnStop->click(); });
    RunPages(book);
    ASSERT_TRUE(convert->memOutput->toPlainText().contains(QStringLiteral("Stopped")));
    EXPECT_EQ(convert->windowTitle(), QStringLiteral("Convert \u2014 RondeloConvert Stop"));
    EXPECT_EQ(MarkedTitles(*Wizard).size(), int(Wizard->Pages().size())) << "every page of the stopped wizard";

    // Another wizard and the application's own name stay as they were.
    T1To1Wizard other(TConvertTypeOptions::CreateFromConvertType(QStringLiteral("ExcelToTable")));
    other.ShowFirstPage();
    EXPECT_EQ(MarkedTitles(other), QStringList());
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), displayName);
    other.CloseOthers(nullptr);

    // Back and the next run: the run is no longer a stopped one.
    Click(convert, "btnBack");
    ASSERT_EQ(Wizard->VisiblePage(), Wizard->SummaryPage());
    EXPECT_TRUE(Wizard->SummaryPage()->windowTitle().endsWith(StopMark));
    Click(Wizard->SummaryPage(), "btnNext");
    EXPECT_TRUE(convert->memOutput->toPlainText().contains(QStringLiteral("Total Convert Records: 3000")))
        << convert->memOutput->toPlainText().toStdString();
    EXPECT_EQ(MarkedTitles(*Wizard), QStringList());
    EXPECT_EQ(convert->windowTitle(), QStringLiteral("Convert"));
}

TEST_F(WizardStateTest, AReopenedSessionThatDidNotChangeClosesWithoutAQuestion)
{
    const QString book = MakeBook(QStringLiteral("wsu"), 3);
    NewAskingWizard();
    RunPages(book);

    // Save Session with the program's dialog, into a file that does not exist yet.
    const QString sessionFile = Dir.filePath(QStringLiteral("kept.xlf"));
    TUserPrompts::ExecDialog = [&](QDialog &dialog) {
        auto *save = dynamic_cast<TSessionSaveDlg *>(&dialog);
        EXPECT_NE(save, nullptr);
        if (!save)
            return int(QDialog::Rejected);
        save->edtSessionFile->setText(sessionFile);
        save->btnSave->click();
        return dialog.result();
    };
    Click(Wizard->ConvertPage(), "btnSaveConfig");
    ASSERT_TRUE(QFileInfo::exists(sessionFile));
    EXPECT_EQ(QDir(Dir.path()).entryList({QStringLiteral("*.bak")}, QDir::Files), QStringList())
        << "a new file has no earlier version to keep";
    Click(Wizard->ConvertPage(), "btnClose");
    EXPECT_EQ(Questions, QStringList()) << "just saved";
    ASSERT_EQ(Wizard->VisiblePage(), nullptr);

    // Reopened, run again and closed without a change.
    NewAskingWizard(false);
    QString ranOn;
    QTimer::singleShot(0, [&] {
        Click(Wizard->SummaryPage(), "btnNext");
        ranOn = Wizard->VisiblePage() ? Wizard->VisiblePage()->windowTitle() : QStringLiteral("none");
        Click(Wizard->ConvertPage(), "btnClose");
    });
    Wizard->LoadSession(sessionFile);
    EXPECT_EQ(ranOn, QStringLiteral("Convert"));
    EXPECT_EQ(Questions, QStringList());
    EXPECT_EQ(Wizard->VisiblePage(), nullptr) << "closed";
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from `%1`").arg(Tables.last())), QStringList{"6"});

    // A change is still asked about.
    NewAskingWizard(false);
    QTimer::singleShot(0, [&] {
        Find<QSpinBox>(Wizard->SummaryPage(), "edtErrorsToAllow")->setValue(7);
        Click(Wizard->SummaryPage(), "btnNext");
        Click(Wizard->ConvertPage(), "btnClose");
    });
    Wizard->LoadSession(sessionFile);
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions[0].startsWith(QStringLiteral("Save changed session now?"))) << Questions[0].toStdString();
}

TEST_F(WizardStateTest, ANewSessionSavedWithItsBatchFileClosesWithoutAQuestion)
{
    const QString book = MakeBook(QStringLiteral("wsb"), 3);
    // The logon the batch step stores into the session file, as the program's own.
    TDBConvertApp::SetDBAppServices(std::make_unique<TMysqlAppServices>());
    TMysqlDBLogonOption logon;
    logon.LoadFromConnection(*DBFactory->GetConnection());
    TLogonBatchFileCreator batchCreator;
    batchCreator.SetTargetLogonOption(&logon);
    Manager.SetBatchFileCreator(&batchCreator);
    // The real message box that says the batch file was made, answered as a user does.
    TUserPrompts::RestoreDefaults();
    TUserPrompts::AskYesNo = [this](QWidget *, const QString &text) {
        Questions << text;
        return false;
    };
    uitest::TMessageBoxAnswerer answerer({QMessageBox::Ok});

    NewAskingWizard();
    RunPages(book);
    const QString sessionFile = Dir.filePath(QStringLiteral("batched.xlf"));
    QStringList dialogs;
    TUserPrompts::ExecDialog = [&](QDialog &dialog) {
        dialogs << dialog.objectName();
        if (auto *save = dynamic_cast<TSessionSaveDlg *>(&dialog)) {
            save->edtSessionFile->setText(sessionFile);
            save->btnBatch->click();
        } else if (auto *batch = dynamic_cast<TLogonBatchFileCreateDlg *>(&dialog)) {
            batch->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        } else {
            // The batch file's text, shown and closed.
            dialog.show();
            QTest::keyClick(&dialog, Qt::Key_Escape);
        }
        return dialog.result();
    };
    Click(Wizard->ConvertPage(), "btnSaveConfig");
    EXPECT_EQ(dialogs, (QStringList{"SessionSaveDlg", "LogonBatchFileCreateDlg", ""}));
    EXPECT_EQ(answerer.Texts, QStringList{QStringLiteral("File %1 Created.").arg(Dir.filePath(QStringLiteral("batched.sh")))});
    Click(Wizard->ConvertPage(), "btnClose");
    EXPECT_EQ(Questions, QStringList()) << "just saved";
    EXPECT_EQ(Wizard->VisiblePage(), nullptr) << "closed";

    Manager.SetBatchFileCreator(nullptr);
    TDBConvertApp::SetDBAppServices(nullptr);
}
