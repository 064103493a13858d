#pragma once
// A local account made for one test and removed, crontab included, when the test ends, for tests
// that need what only another user's account shows: its own crontab, its home from the user
// database. Only root can make one.
#include <QString>

namespace testenv {

class TThrowawayAccount {
public:
    // Why no account can be made here (not root, useradd missing); empty when one can.
    static QString WhyUnavailable();

    // An account named prefix and this process's id (unique among the tests that run at once),
    // whose home in the user database is home (not created).
    TThrowawayAccount(const QString &prefix, const QString &home);
    ~TThrowawayAccount();
    TThrowawayAccount(const TThrowawayAccount &) = delete;
    TThrowawayAccount &operator=(const TThrowawayAccount &) = delete;

    // What useradd said when the account could not be made; empty when it was.
    const QString &Error() const { return FError; }
    const QString &Name() const { return FName; }

private:
    QString FName;
    QString FError;
};

}  // namespace testenv
