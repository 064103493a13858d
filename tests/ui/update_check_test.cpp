// The update check: when a newer version counts as available, when the automatic check is due,
// what it writes to the registry, and a whole check against a local web service.
#include "LocalHttpServer.h"
#include "UiTestSupport.h"

#include "frame/base/URegUtil.h"
#include "ui/UHyperLink.h"
#include "ui/UNotifyUpdateDlg.h"
#include "ui/UUserPrompts.h"

#include <QCheckBox>
#include <QLabel>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The switch is kept as text under this name: "-1" turns the automatic check off, while "0" and
// the "False" written on a first run leave it on. CheckDate below holds the day as yyyyMMdd, so 10
// March 2026 is "20260310".
const QString NotNotify = QStringLiteral("NotNotifyUpdate");
const QString CheckDate = QStringLiteral("CheckUpdateDate");

QString Reg(const QString &value) { return RegReadString(UpdateRegistryKey(), value); }
void SetReg(const QString &value, const QString &text) { RegWriteString(UpdateRegistryKey(), value, text); }

// Registry values outlive the test object, so each test starts by deleting both and then plants
// what it needs with SetReg. Automatic runs the check with a lambda in place of the web service
// and a given time in place of the clock.
class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With both values gone the check behaves as on a first start and asks at once. Deleting
        // only the date is a different case: with the switch present, a missing date means no
        // request.
        RegDeleteValue(UpdateRegistryKey(), NotNotify);
        RegDeleteValue(UpdateRegistryKey(), CheckDate);
    }

    // Runs the automatic check with a service answering `latest` to a current version 3.7.
    TUpdateNotice Automatic(const QDateTime &now, const QString &latest = QStringLiteral("3.8"))
    {
        TVersionPair versions;
        const TUpdateNotice notice = RunAutomaticUpdateCheck(
            [&] {
                // The count separates a check that asked and found nothing from one that ended
                // before asking, since both return TUpdateNotice::None.
                ++Queries;
                return TVersionPair{QStringLiteral("3.7"), latest};
            },
            now, versions);
        Versions = versions;
        return notice;
    }

    int Queries = 0;
    TVersionPair Versions;
    const QDateTime Noon{QDate(2026, 3, 10), QTime(12, 0)};
};

struct AvailableCase {
    const char *latest;
    const char *current;
    bool available;
};

// The rule is "different", not "greater": 3.6 against 3.7 counts as available, and so does 3.70,
// which has the same numeric value but another text. Zero, an empty answer and text that is no
// number do not count.
TEST(UpdateAvailableTest, OnlyADifferentNonZeroNumberIsANewerVersion)
{
    const AvailableCase cases[] = {
        {"3.8", "3.7", true},    {"3.7", "3.7", false},  {"0", "3.7", false},       {"0.0", "3.7", false},
        {"", "3.7", false},      {"<html>", "3.7", false}, {"3.6", "3.7", true},    {"3.70", "3.7", true},
    };
    for (const AvailableCase &c : cases)
        EXPECT_EQ(IsUpdateAvailable(QString::fromLatin1(c.latest), QString::fromLatin1(c.current)), c.available)
            << c.latest << " against " << c.current;
}

struct DueCase {
    const char *checkDate;
    QDateTime now;
    bool due;
};

// The limit is the start of the stored day plus 24 hours, and that instant is still too early: for
// 20260310 the check falls due at 00:00:01 on 11 March. Text that is no date, such as seven digits
// or month 13, is never due.
TEST(UpdateDueTest, AtMostOneCheckPerDay)
{
    const QDate day(2026, 3, 10);
    const DueCase cases[] = {
        {"20260310", QDateTime(day, QTime(23, 59)), false},
        {"20260310", QDateTime(day.addDays(1), QTime(0, 0)), false},  // exactly 24 hours after the day's start
        {"20260310", QDateTime(day.addDays(1), QTime(0, 0, 1)), true},
        {"20260309", QDateTime(day, QTime(8, 0)), true},
        {"20250101", QDateTime(day, QTime(8, 0)), true},
        {"2026031", QDateTime(day, QTime(8, 0)), false},
        {"20261340", QDateTime(day, QTime(8, 0)), false},
        {"yesterday", QDateTime(day, QTime(8, 0)), false},
    };
    for (const DueCase &c : cases)
        EXPECT_EQ(IsUpdateCheckDue(QString::fromLatin1(c.checkDate), c.now), c.due)
            << c.checkDate << " at " << c.now.toString(Qt::ISODate).toStdString();
}

// The three calls share the registry without a reset, so each one depends on the date the call
// before it left there.
TEST_F(UpdateCheckTest, TheFirstAutomaticCheckRunsAtOnceAndWritesFalseAndToday)
{
    EXPECT_EQ(Automatic(Noon), TUpdateNotice::Available);
    EXPECT_EQ(Queries, 1);
    EXPECT_EQ(Versions.Latest, QStringLiteral("3.8"));
    EXPECT_EQ(Reg(NotNotify), QStringLiteral("False"));
    EXPECT_EQ(Reg(CheckDate), QStringLiteral("20260310"));

    EXPECT_EQ(Automatic(Noon.addSecs(3600)), TUpdateNotice::None);
    EXPECT_EQ(Queries, 1) << "a second start on the same day asks nothing";

    // Only twelve and a half hours have passed since the check at noon, yet this one is due,
    // because the day is counted from its start and not from the time of the last check.
    EXPECT_EQ(Automatic(QDateTime(QDate(2026, 3, 11), QTime(0, 30))), TUpdateNotice::Available);
    EXPECT_EQ(Queries, 2) << "the next day checks again";
    EXPECT_EQ(Reg(CheckDate), QStringLiteral("20260311"));
}

TEST_F(UpdateCheckTest, TheAutomaticCheckShowsOnlyAvailableUpdates)
{
    struct Case {
        const char *latest;
        TUpdateNotice notice;
    } const cases[] = {{"3.8", TUpdateNotice::Available}, {"3.7", TUpdateNotice::None},
                       {"0", TUpdateNotice::None}, {"not a number", TUpdateNotice::None}, {"", TUpdateNotice::None}};
    for (const Case &c : cases) {
        // Called by hand so that each case is a first start. Otherwise the date written by the
        // first case would stop the later ones before they asked, and their None would say nothing
        // about the answer.
        SetUp();
        EXPECT_EQ(Automatic(Noon, QString::fromLatin1(c.latest)), c.notice) << c.latest;
        EXPECT_EQ(Reg(CheckDate), QStringLiteral("20260310")) << "the date is written after every check that ran";
    }
}

TEST_F(UpdateCheckTest, TurnedOffOrMissingDateMeansNoAutomaticRequest)
{
    SetReg(NotNotify, QStringLiteral("-1"));
    // A date this old is long due, so the switch is the only thing that can hold the request back.
    SetReg(CheckDate, QStringLiteral("20200101"));
    EXPECT_EQ(Automatic(Noon), TUpdateNotice::None);
    EXPECT_EQ(Queries, 0);

    // Now the switch is on and only the date is missing. The check stores today's date without
    // asking, so a request can follow on the next day at the earliest.
    SetReg(NotNotify, QStringLiteral("0"));
    RegDeleteValue(UpdateRegistryKey(), CheckDate);
    EXPECT_EQ(Automatic(Noon), TUpdateNotice::None);
    EXPECT_EQ(Queries, 0) << "an empty date is written, no check is due";
    EXPECT_EQ(Reg(CheckDate), QStringLiteral("20260310"));

    SetReg(CheckDate, QStringLiteral("garbage"));
    EXPECT_EQ(Automatic(Noon), TUpdateNotice::None);
    EXPECT_EQ(Queries, 0) << "a date that cannot be read ends the check silently";
}

// The switch is off and today's date is stored, and either would stop the automatic check. The
// explicit one still answers, and an empty reply from the service gives Latest instead of None.
TEST_F(UpdateCheckTest, TheExplicitCheckAlwaysAnswersAndIgnoresTheSwitch)
{
    SetReg(NotNotify, QStringLiteral("-1"));
    const QString date = QStringLiteral("20260310");
    SetReg(CheckDate, date);
    for (const auto &[latest, notice] : {std::pair{"3.8", TUpdateNotice::Available}, std::pair{"3.7", TUpdateNotice::Latest},
                                         std::pair{"", TUpdateNotice::Latest}}) {
        TVersionPair versions;
        EXPECT_EQ(RunExplicitUpdateCheck([&] { return TVersionPair{QStringLiteral("3.7"), QString::fromLatin1(latest)}; },
                                         Noon, versions),
                  notice)
            << latest;
    }
    EXPECT_EQ(Reg(CheckDate), date);
}

TEST_F(UpdateCheckTest, NoticesNameTheVersionAndTheSwitchIsWritten)
{
    QStringList shown;
    // The hook stands in for running the dialog, so nothing waits for a user. It is called inside
    // ShowNotice, and the cast holds because only update notices are shown here.
    TUserPrompts::ExecDialog = [&](QDialog &dialog) {
        auto &notice = static_cast<TNotifyUpdateDlg &>(dialog);
        shown << notice.lblHeader->text() + QLatin1Char('|') + notice.lblNotify->text();
        // A click toggles the box, it does not set it, so two notices in a row leave "-1" and then
        // "0".
        notice.chkNotShow->click();
        return 0;
    };
    TNotifyUpdateDlg dialog;
    dialog.CurrentVersion = QStringLiteral("3.7");
    dialog.LatestVersion = QStringLiteral("3.8");
    dialog.ShowNotice(TUpdateNotice::Available);
    EXPECT_EQ(Reg(NotNotify), QStringLiteral("-1"));
    dialog.ShowNotice(TUpdateNotice::Latest);
    EXPECT_EQ(Reg(NotNotify), QStringLiteral("0"));
    // None must not reach the hook: the list below still has two entries.
    dialog.ShowNotice(TUpdateNotice::None);
    TUserPrompts::RestoreDefaults();
    EXPECT_EQ(shown, (QStringList{
                         "Updates are available for Rondelo, version 3.8|Please download and install latest version from ",
                         "This is the latest version (3.7) of Rondelo|You can see update news on this page: "}));
    EXPECT_TRUE(dialog.lblLink->URL.contains(QStringLiteral("product=Rondelo")));
}

TEST_F(UpdateCheckTest, AStartedCheckAsksTheServiceOnItsWorkerAndShowsTheNoticeHere)
{
    webtest::TLocalHttpServer server;
    server.Route(QStringLiteral("versioncheck.php"), 200, "99.5");
    webtest::TServiceUrlOverride url(server.BaseUrl());
    QStringList shown;
    Qt::HANDLE noticeThread = nullptr;
    TUserPrompts::ExecDialog = [&](QDialog &dialog) {
        noticeThread = QThread::currentThreadId();
        shown << static_cast<TNotifyUpdateDlg &>(dialog).lblHeader->text();
        return 0;
    };
    TNotifyUpdateDlg::NotifyUpdate();
    // The check runs on a worker, so the test waits after each start. This keeps the two requests
    // apart and lets the hook run before it is removed.
    TNotifyUpdateDlg::WaitForChecks(true);
    TNotifyUpdateDlg::CheckUpdate();
    TNotifyUpdateDlg::WaitForChecks(true);
    // Restored before the ASSERT below, which leaves the function when it fails. The hook refers
    // to locals of this test and must not outlive them.
    TUserPrompts::RestoreDefaults();

    ASSERT_EQ(server.Requests.size(), 2);
    EXPECT_TRUE(server.Requests[0].Line.startsWith(QStringLiteral("GET /versioncheck.php?product=Rondelo&version=")))
        << server.Requests[0].Line.toStdString();
    // The blank after the equals sign is the one before the HTTP version in the request line,
    // which shows that the parameter comes last and has no value.
    EXPECT_TRUE(server.Requests[0].Line.contains(QStringLiteral("&username= "))) << "the user name is sent empty";
    EXPECT_EQ(shown, (QStringList{"Updates are available for Rondelo, version 99.5",
                                  "Updates are available for Rondelo, version 99.5"}));
    EXPECT_EQ(noticeThread, QThread::currentThreadId());
    EXPECT_EQ(Reg(NotNotify), QStringLiteral("False"));
}

TEST_F(UpdateCheckTest, AnUnreachableServiceShowsNothingAutomaticallyAndTheLatestNoticeOnRequest)
{
    webtest::TServiceUrlOverride url(QStringLiteral("http://127.0.0.1:9/"));
    QStringList shown;
    TUserPrompts::ExecDialog = [&](QDialog &dialog) {
        shown << static_cast<TNotifyUpdateDlg &>(dialog).lblHeader->text();
        return 0;
    };
    TNotifyUpdateDlg::NotifyUpdate();
    TNotifyUpdateDlg::WaitForChecks(true);
    TNotifyUpdateDlg::CheckUpdate();
    TNotifyUpdateDlg::WaitForChecks(true);
    TUserPrompts::RestoreDefaults();
    // Two checks ran but only one may show a dialog. The ASSERT also guards the access to
    // shown[0], whose text is compared up to the bracket because the program's own version
    // follows.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("This is the latest version ("))) << shown[0].toStdString();
}

}  // namespace
