#pragma once
// A throwaway database on the test server for one test: created with a unique name, dropped at the
// end, so test programs running side by side never meet.
#include "mysql/db/UUniConnection.h"
#include "mysql/db/UUniQuery.h"
#include "support/TestEnv.h"

#include <QRandomGenerator>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>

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

// Every row of the query as "a|b|c", with NULL for null values: the form tests compare rows in.
inline QStringList QueryRows(TUniConnection &connection, const QString &sql)
{
    TUniQuery query(&connection);
    query.SetParamCheck(false);
    query.SetSQL(sql);
    query.Open();
    QStringList rows;
    for (; !query.Eof(); query.Next()) {
        QStringList cells;
        for (int i = 0; i < query.FieldCount(); ++i)
            cells << (query.Fields(i).IsNull() ? QStringLiteral("NULL") : query.Fields(i).AsString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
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

// A test connected to a scratch database of its own.
class TScratchDatabaseTest : public ::testing::Test {
protected:
    void Open(const testenv::MariaDbServer &server)
    {
        FScratch = std::make_unique<TScratchDatabase>(server);
        ConfigureConnection(FConnection, server, FScratch->Name());
        FConnection.Connect();
    }
    // The first column of the first row; empty when there is no row.
    QString Scalar(const QString &sql)
    {
        TUniQuery query(&FConnection);
        query.SetSQL(sql);
        query.Open();
        return query.Eof() ? QString() : query.Fields(0).AsString();
    }

    std::unique_ptr<TScratchDatabase> FScratch;
    TUniConnection FConnection;
};

}  // namespace testdb
