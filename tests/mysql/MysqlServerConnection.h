#pragma once
// A connection of the access layer to the MariaDB test server, and a one-value query, for tests that
// check what the server made of generated statements.
#include "mysql/db/TestDatabase.h"

#include <memory>

inline std::unique_ptr<TUniConnection> ConnectToTestServer(const testenv::MariaDbServer &server)
{
    auto connection = std::make_unique<TUniConnection>();
    testdb::ConfigureConnection(*connection, server, server.database);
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
