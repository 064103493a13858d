#pragma once
// Where the servers and fixtures that scripts/test prepares are found.
#include <QString>
#include <optional>

namespace testenv {

struct MariaDbServer {
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString database;
    QString socket;  // the server's socket, for the mariadb client in fixtures
};

struct SshServer {
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString hostKeyFile;  // public host key of the run ("ssh-ed25519 AAAA...")
};

struct HttpServer {
    int httpPort = 0;
    int httpsPort = 0;
    QString caFile;  // the throwaway certificate the HTTPS server presents
};

// Each returns the server when scripts/test started it. Without it the test is skipped, except under
// CI=true, where a missing server is a failure: see the REQUIRE_* macros.
std::optional<MariaDbServer> mariaDb();
std::optional<SshServer> ssh();
std::optional<HttpServer> http();

bool underCi();
QString testDataDir();         // tests/data in the source tree
QString corpusDir();           // real workbooks from other programs; empty when absent
QString systemPython();        // Debian's python3, which has openpyxl, xlwt and xlrd
bool pythonHasModule(const QString &module);

}  // namespace testenv

// Fills `target` (a std::optional) with the server's settings, or ends the test: a failure under
// CI, a skip elsewhere.
#define RONDELO_REQUIRE_SERVER_IN(getter, target, what)                                       \
    target = testenv::getter();                                                               \
    if (!target) {                                                                            \
        if (testenv::underCi()) FAIL() << what " is not configured (run the tests with scripts/test)"; \
        GTEST_SKIP() << what " is not configured (run the tests with scripts/test)";         \
    }

#define RONDELO_REQUIRE_SERVER(getter, var, what)                                             \
    std::optional<decltype(testenv::getter())::value_type> var##_opt;                         \
    RONDELO_REQUIRE_SERVER_IN(getter, var##_opt, what)                                        \
    const auto &var = *var##_opt

#define REQUIRE_MARIADB(var) RONDELO_REQUIRE_SERVER(mariaDb, var, "the MariaDB test server")
// The same for a fixture that keeps the settings in a member.
#define REQUIRE_MARIADB_IN(target) RONDELO_REQUIRE_SERVER_IN(mariaDb, target, "the MariaDB test server")
#define REQUIRE_SSH(var) RONDELO_REQUIRE_SERVER(ssh, var, "the SSH test server")
#define REQUIRE_HTTP(var) RONDELO_REQUIRE_SERVER(http, var, "the HTTP test server")

// The real-world workbook corpus is not part of the repository: a checkout that does not lie beside it
// (or RONDELO_CORPUS) skips the corpus runs, also under CI.
#define REQUIRE_CORPUS(var)                                                        \
    const QString var = testenv::corpusDir();                                      \
    if (var.isEmpty()) GTEST_SKIP() << "the workbook corpus is not available here"
