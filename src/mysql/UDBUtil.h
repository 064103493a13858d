#pragma once
// Database kind and class names, and the title of a connection.
#include <QString>

class TUniConnection;

// "Postgres", "MsSql", "Mysql", "Sqlite", "DBF" by what the provider name contains; else unchanged.
QString ProviderToDBType(const QString &providerName);
// "MsSql" -> "SQL Server", "Mysql" -> "MySQL", "Postgres" -> "PostgreSQL", "Sqlite" -> "SQLite".
QString DBTypeToProviderName(const QString &dbType);
// "U" + kind + role + ".T" + kind + role, the kind through ProviderToDBType.
QString GetQualifiedClassName(const QString &database, const QString &role);
// "user@server:port:database", leaving out what is empty; one trailing ":" removed.
QString ConnectionToTitle(const TUniConnection &connection);
// Closes and reopens a connection of the provider "DBF"; nothing for any other.
void ReopenIfDbfConnection(TUniConnection &connection);
