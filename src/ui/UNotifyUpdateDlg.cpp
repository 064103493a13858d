/*
 * Decides whether an update check is due, fetches the versions and turns them into a notice,
 * keeping its state between program runs in two registry values. Both kinds of check go through
 * StartCheck, which makes the dialog on the main thread, runs the decision on a worker and queues
 * the outcome back to the dialog. The worker ends only after that queued call has run. The list of
 * workers has no lock, so StartCheck and WaitForChecks both belong on the main thread.
 */
#include "ui/UNotifyUpdateDlg.h"

#include "frame/base/UException.h"
#include "frame/base/UFormatSettings.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogger.h"
#include "frame/base/URegUtil.h"
#include "frame/base/UVersionUtil.h"
#include "ui/UHyperLink.h"
#include "ui/UUserPrompts.h"
#include "ui/UWebUtil.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <atomic>
#include <future>
#include <memory>
#include <vector>

namespace {

const QString ProductName = QStringLiteral("Rondelo");
const QString NotNotifyUpdateValue = QStringLiteral("NotNotifyUpdate");
const QString CheckUpdateDateValue = QStringLiteral("CheckUpdateDate");
const QString DateFormat = QStringLiteral("yyyyMMdd");
constexpr qint64 SecondsPerDay = 24 * 60 * 60;

// "True", "-1", any other non-zero number: true; "False", "0", anything unreadable: false.
bool ReadsAsTrue(const QString &text)
{
    const QString value = text.trimmed();
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    bool isNumber = false;
    const long long number = value.toLongLong(&isNumber);
    return isNumber && number != 0;
}

void WriteCheckDate(const QDateTime &now)
{
    RegWriteString(UpdateRegistryKey(), CheckUpdateDateValue, now.date().toString(DateFormat));
}

QString ExecutablePath() { return QCoreApplication::applicationFilePath(); }

// One running or ended check.
struct TCheckWorker {
    // A QThread must have ended before it is destroyed, so entries leave the list only after
    // isFinished or wait has confirmed that.
    std::unique_ptr<QThread> Thread;
};

std::vector<TCheckWorker> &Workers()
{
    static std::vector<TCheckWorker> workers;
    return workers;
}

// Read by the queued call just before it would show a notice; WaitForChecks turns it off to drop
// the notices still to come.
std::atomic<bool> GShowNotices{true};

}  // namespace

std::function<TVersionPair()> TNotifyUpdateDlg::VersionQuery = QueryVersions;

QString UpdateRegistryKey() { return QStringLiteral("Software\\Korvanta\\Rondelo"); }

QString VersionCheckUrl()
{
    return WebServiceUrl() + QStringLiteral("versioncheck.php?product=") + ProductName + QStringLiteral("&version=")
           + QString::fromUtf8(QUrl::toPercentEncoding(GetFileVersionText(ExecutablePath())))
           + QStringLiteral("&username=");
}

TVersionPair QueryVersions()
{
    TVersionPair versions;
    versions.Current = GetFileMajorMinorVersion(ExecutablePath());
    try {
        versions.Latest = HttpGetText(VersionCheckUrl()).trimmed();
    } catch (const Exception &) {
        // Equal texts make IsUpdateAvailable answer false, so the automatic check stays silent and
        // the explicit one gives the Latest notice.
        versions.Latest = versions.Current;
    }
    return versions;
}

bool IsUpdateAvailable(const QString &latest, const QString &current)
{
    QString number = latest.trimmed();
    const QChar separator = DefaultFormatSettings().DecimalSeparator;
    if (separator != QLatin1Char('.')) {
        if (number.contains(QLatin1Char('.'))) return false;
        number.replace(separator, QLatin1Char('.'));
    }
    bool isNumber = false;
    const double value = number.toDouble(&isNumber);
    // An error page or "1.2.3" does not read as one number and gives false; "8.2" against a
    // current "8.1" gives true. The comparison uses latest as passed in, so callers should trim
    // it, as QueryVersions does.
    return isNumber && value != 0 && latest != current;
}

bool IsUpdateCheckDue(const QString &checkDate, const QDateTime &now)
{
    const QDate day = QDate::fromString(checkDate.trimmed(), DateFormat);
    if (!day.isValid()) return false;
    const QDateTime dayStart(day, QTime(0, 0));
    // Counted from midnight of the stored day: at 00:00:00 of the next day the distance is 86400
    // seconds and the check is not yet due, one second later it is. The absolute value makes a
    // stored day far enough in the future due as well, so a clock that was set back does not block
    // the checks.
    return qAbs(dayStart.secsTo(now)) > SecondsPerDay;
}

TUpdateNotice RunAutomaticUpdateCheck(const std::function<TVersionPair()> &query, const QDateTime &now,
                                      TVersionPair &versions)
{
    const QString key = UpdateRegistryKey();
    QString notNotify = RegReadString(key, NotNotifyUpdateValue);
    const bool firstRun = notNotify.isEmpty();
    // An empty value marks the first run. Writing the default ends that state for later starts,
    // and this start goes on to the query without looking at the check date.
    if (firstRun) {
        notNotify = QStringLiteral("False");
        RegWriteString(key, NotNotifyUpdateValue, notNotify);
    }
    // A reminder switched off in the notice ends the check here, with no request and no new check
    // date.
    if (ReadsAsTrue(notNotify)) return TUpdateNotice::None;
    bool due = false;
    if (!firstRun) {
        const QString checkDate = RegReadString(key, CheckUpdateDateValue);
        // Without a stored date the count starts today, and this start makes no query.
        if (checkDate.isEmpty()) WriteCheckDate(now);
        else due = IsUpdateCheckDue(checkDate, now);
    }
    if (!firstRun && !due) return TUpdateNotice::None;
    versions = query();
    // Written whatever the query answered, so a request that failed inside QueryVersions also uses
    // up the day's check. A query that throws leaves the old date in place.
    WriteCheckDate(now);
    return IsUpdateAvailable(versions.Latest, versions.Current) ? TUpdateNotice::Available : TUpdateNotice::None;
}

TUpdateNotice RunExplicitUpdateCheck(const std::function<TVersionPair()> &query, const QDateTime &now,
                                     TVersionPair &versions)
{
    // Neither the reminder setting nor the stored date is consulted here, but the new date below
    // puts off the next automatic check too.
    versions = query();
    WriteCheckDate(now);
    return IsUpdateAvailable(versions.Latest, versions.Current) ? TUpdateNotice::Available : TUpdateNotice::Latest;
}

TNotifyUpdateDlg::TNotifyUpdateDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NotifyUpdateDlg"));
    setWindowTitle(QStringLiteral("Upgrade Notify"));
    auto *layout = new QVBoxLayout(this);
    lblHeader = new QLabel(this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    QFont headerFont = lblHeader->font();
    headerFont.setBold(true);
    lblHeader->setFont(headerFont);
    lblNotify = new QLabel(this);
    lblNotify->setObjectName(QStringLiteral("lblNotify"));
    lblLink = new THyperLink(this);
    lblLink->setObjectName(QStringLiteral("lblLink"));
    chkNotShow = new QCheckBox(QStringLiteral("Do not remind me again"), this);
    chkNotShow->setObjectName(QStringLiteral("chkNotShow"));
    // Unlike toggled, clicked is not sent by setChecked, so setting the box from code writes
    // nothing to the registry.
    connect(chkNotShow, &QCheckBox::clicked, this, [this] { chkNotShowClick(); });
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chkNotShow);
    bottom->addStretch();
    bottom->addWidget(btnClose);
    layout->addWidget(lblHeader);
    layout->addWidget(lblNotify);
    layout->addWidget(lblLink);
    layout->addLayout(bottom);
}

void TNotifyUpdateDlg::ShowNotice(TUpdateNotice notice)
{
    // The dialog is not freed here; the queued call in StartCheck does that for every outcome.
    if (notice == TUpdateNotice::None) return;
    QString link;
    if (notice == TUpdateNotice::Available) {
        // The texts are built from the version fields at this point, so the caller has to fill
        // those before the call.
        lblHeader->setText(QStringLiteral("Updates are available for Rondelo, version ") + LatestVersion);
        lblNotify->setText(QStringLiteral("Please download and install latest version from "));
        link = WebServiceUrl() + QStringLiteral("download.php?product=") + ProductName;
    } else {
        lblHeader->setText(QStringLiteral("This is the latest version (") + CurrentVersion + QStringLiteral(") of ")
                           + ProductName);
        lblNotify->setText(QStringLiteral("You can see update news on this page: "));
        link = WebServiceUrl() + QStringLiteral("news.php?product=") + ProductName;
    }
    lblLink->setText(link);
    lblLink->URL = link;
    TUserPrompts::ExecDialog(*this);
}

void TNotifyUpdateDlg::chkNotShowClick()
{
    // ReadsAsTrue takes "-1" as true and "0" as false. Neither is empty, so the next start is not
    // mistaken for a first run.
    RegWriteString(UpdateRegistryKey(), NotNotifyUpdateValue,
                   chkNotShow->isChecked() ? QStringLiteral("-1") : QStringLiteral("0"));
}

void TNotifyUpdateDlg::NotifyUpdate() { StartCheck(true); }

void TNotifyUpdateDlg::CheckUpdate() { StartCheck(false); }

void TNotifyUpdateDlg::StartCheck(bool automatic)
{
    // Clears out ended checks, so the list does not grow with every new one.
    std::erase_if(Workers(), [](const TCheckWorker &worker) { return worker.Thread->isFinished(); });
    // The notice lives on this (the main) thread; only the main thread frees it, after the worker
    // has handed it the outcome.
    auto *dialog = new TNotifyUpdateDlg;
    dialog->setWindowTitle(automatic ? QStringLiteral("Upgrade Notify") : QStringLiteral("Check Update"));
    // Copied on the main thread, so replacing VersionQuery later does not affect a check that is
    // already running.
    const std::function<TVersionPair()> query = VersionQuery;
    std::unique_ptr<QThread> thread(QThread::create([dialog, query, automatic] {
        TVersionPair versions;
        TUpdateNotice notice = TUpdateNotice::None;
        try {
            const QDateTime now = QDateTime::currentDateTime();
            notice = automatic ? RunAutomaticUpdateCheck(query, now, versions)
                               : RunExplicitUpdateCheck(query, now, versions);
        } catch (const std::exception &e) {
            // A registry that cannot be written must not end the program from a worker thread.
            TLog::GetGlobalLogger()->Error(QStringLiteral("Update check: ") + QString::fromUtf8(e.what()));
        }
        // The promise lives on the worker's stack and the queued call refers to it, so the worker
        // must not leave before done is ready. After a caught failure notice is still None, yet
        // the call is queued all the same because it frees the dialog.
        std::promise<void> shown;
        std::future<void> done = shown.get_future();
        QMetaObject::invokeMethod(
            dialog,
            [dialog, notice, versions, &shown] {
                if (GShowNotices) {
                    dialog->CurrentVersion = versions.Current;
                    dialog->LatestVersion = versions.Latest;
                    dialog->ShowNotice(notice);
                }
                // Deferred, because this call is itself being delivered to the dialog.
                dialog->deleteLater();
                shown.set_value();
            },
            Qt::QueuedConnection);
        done.wait();
    }));
    thread->start();
    Workers().push_back({std::move(thread)});
}

void TNotifyUpdateDlg::WaitForChecks(bool showNotices)
{
    GShowNotices = showNotices;
    // Waits in steps of 10 ms and handles events in between. One endless wait would lock both
    // threads, since the queued call would never be delivered.
    for (TCheckWorker &worker : Workers()) {
        // The worker may be waiting for this thread to show its notice.
        while (!worker.Thread->wait(10)) QCoreApplication::processEvents();
    }
    Workers().clear();
    // processEvents does not carry out deleteLater requests, so the dialogs of the ended checks
    // are freed explicitly here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Lets checks started after this call show their notices again.
    GShowNotices = true;
}
