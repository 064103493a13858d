#pragma once
// A MariaDB server of one test's own, for tests that stop and start a server: a fresh data folder
// in a temporary directory, 127.0.0.1 and a free port, the same steps as scripts/packages.sh's
// start_mariadb. The shared test server is never touched. The server stops when the object dies.
#include "support/TestEnv.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testenv {

class TThrowawayMariaDb {
public:
    TThrowawayMariaDb();
    ~TThrowawayMariaDb();
    TThrowawayMariaDb(const TThrowawayMariaDb &) = delete;
    TThrowawayMariaDb &operator=(const TThrowawayMariaDb &) = delete;

    // Makes the data folder, starts the server and creates the user and its database. False with
    // Error() set when any step fails.
    bool Create();
    // Stops the server and waits until it has gone.
    void Stop();
    // Starts the stopped server again on the same port with the same data.
    bool Start();
    bool Running() const;

    const MariaDbServer &Server() const { return FServer; }
    const QString &Error() const { return FError; }

private:
    QString TempFolder() const;
    bool RunClient(const QString &sql);
    bool WaitUntilAnswering();

    QTemporaryDir FDir;
    std::unique_ptr<QProcess> FProcess;
    MariaDbServer FServer;
    QString FError;
};

}  // namespace testenv

// Starts `db` (a TThrowawayMariaDb) or ends the test: a failure under CI, a skip elsewhere.
#define RONDELO_REQUIRE_OWN_MARIADB(db)                                                        \
    if (!(db).Create()) {                                                                     \
        if (testenv::underCi()) FAIL() << (db).Error().toStdString();                         \
        GTEST_SKIP() << "no MariaDB server of the test's own: " << (db).Error().toStdString(); \
    }
