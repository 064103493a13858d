#pragma once
// A connection of the access layer to the MariaDB test server, and a one-value query, for tests that
// check what the server made of generated statements.
#include "mysql/db/UUniConnection.h"
#include "mysql/db/UUniQuery.h"
#include "support/TestEnv.h"

#include <memory>

inline std::unique_ptr<TUniConnection> ConnectToTestServer(const testenv::MariaDbServer &server)
{
    auto connection = std::make_unique<TUniConnection>();
    connection->SetProviderName(QStringLiteral("MySQL"));
    connection->SetServer(server.host);
    connection->SetPort(server.port);
    connection->SetUsername(server.user);
    connection->SetPassword(server.password);
    connection->SetDatabase(server.database);
    connection->Connect();
    return connection;
}

// The first column of the first row, or "<no row>".
inline QString QuerySingleValue(TUniConnection &connection, const QString &sql)
{
    TUniQuery query(&connection);
    query.SetParamCheck(false);
    query.SetSQL(sql);
    query.Open();
    return query.Eof() ? QStringLiteral("<no row>") : query.Fields(0).AsString();
}
