#pragma once
// A throwaway database on the test server for one test: created with a unique name, dropped at the
// end, so test programs running side by side never meet.
#include "mysql/db/UUniConnection.h"
#include "support/TestEnv.h"

#include <QRandomGenerator>
#include <QCoreApplication>

namespace testdb {

inline void ConfigureConnection(TUniConnection &connection, const testenv::MariaDbServer &server,
                                const QString &database = QString())
{
    connection.SetProviderName(QStringLiteral("MySQL"));
    connection.SetServer(server.host);
    connection.SetPort(server.port);
    connection.SetUsername(server.user);
    connection.SetPassword(server.password);
    connection.SetDatabase(database);
}

class TScratchDatabase {
public:
    explicit TScratchDatabase(const testenv::MariaDbServer &server)
        : FName(QStringLiteral("rondelo_t%1_%2")
                    .arg(QCoreApplication::applicationPid())
                    .arg(QRandomGenerator::global()->generate() % 1000000))
    {
        ConfigureConnection(FAdmin, server);
        FAdmin.Connect();
        FAdmin.ExecSQL(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(FName));
    }
    ~TScratchDatabase()
    {
        try {
            if (!FAdmin.Connected()) FAdmin.Connect();
            FAdmin.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(FName));
        } catch (...) {
        }
    }
    const QString &Name() const { return FName; }

private:
    QString FName;
    TUniConnection FAdmin;
};

}  // namespace testdb
