#pragma once
// The update check: asks the maker's web service for the latest version and shows a notice.
// Automatically at most once a day when the windowed program starts, and on "Check Update".
// The query and the registry work run on a short-lived worker thread; the notice is filled and
// shown on the main thread while the worker waits.
#include <QDateTime>
#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class THyperLink;

enum class TUpdateNotice { None, Available, Latest };

struct TVersionPair {
    QString Current;
    QString Latest;
};

// The registry key of the update values.
QString UpdateRegistryKey();
// "versioncheck.php" of the service with the product, this program's version and an empty user.
QString VersionCheckUrl();
// Asks the service; a failed request counts as "no newer version" (Latest = Current).
TVersionPair QueryVersions();
// A newer version exists exactly when the latest reads as a number other than 0 and differs
// from the current version as text.
bool IsUpdateAvailable(const QString &latest, const QString &current);
// The check date ("yyyymmdd") names a day whose start lies more than 24 hours away from now.
// False for a text that is no valid date.
bool IsUpdateCheckDue(const QString &checkDate, const QDateTime &now);
// The decisions of the automatic and the explicit check, with their registry reads and writes;
// query runs only when a check is made. Answer the notice to show.
TUpdateNotice RunAutomaticUpdateCheck(const std::function<TVersionPair()> &query, const QDateTime &now,
                                      TVersionPair &versions);
TUpdateNotice RunExplicitUpdateCheck(const std::function<TVersionPair()> &query, const QDateTime &now,
                                     TVersionPair &versions);

class TNotifyUpdateDlg : public QDialog {
public:
    explicit TNotifyUpdateDlg(QWidget *parent = nullptr);

    // Start a check on a worker thread; the notice (if any) shows on this (the main) thread.
    static void NotifyUpdate();
    static void CheckUpdate();
    // Waits until every check has ended. Notices still to come are shown when showNotices is true,
    // else dropped (the program is closing).
    static void WaitForChecks(bool showNotices = false);
    // The version query the checks use; replaceable for tests.
    static std::function<TVersionPair()> VersionQuery;

    void ShowNotice(TUpdateNotice notice);
    void chkNotShowClick();

    QString CurrentVersion;
    QString LatestVersion;

    QLabel *lblHeader;
    QLabel *lblNotify;
    THyperLink *lblLink;
    QPushButton *btnClose;
    QCheckBox *chkNotShow;

private:
    static void StartCheck(bool automatic);
};
