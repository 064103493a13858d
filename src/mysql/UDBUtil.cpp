/*
 * Translates between the provider names of connections and the short kind names that class names
 * are built from, and works on connections by those names. Recognising a provider is tolerant, by
 * part of the name in any letter case, while the way back needs the exact kind name.
 */
#include "mysql/UDBUtil.h"

#include "mysql/db/UUniConnection.h"

QString ProviderToDBType(const QString &providerName)
{
    const QString lower = providerName.toLower();
    if (lower.contains(u"postgres")) return QStringLiteral("Postgres");
    if (lower.contains(u"sql server")) return QStringLiteral("MsSql");
    if (lower.contains(u"mysql")) return QStringLiteral("Mysql");
    if (lower.contains(u"sqlite")) return QStringLiteral("Sqlite");
    if (lower.contains(u"dbf")) return QStringLiteral("DBF");
    // The short kinds also come through unchanged: "MsSql" matches no test and ends here, so
    // callers may pass either form.
    return providerName;
}

QString DBTypeToProviderName(const QString &dbType)
{
    if (dbType == u"MsSql") return QStringLiteral("SQL Server");
    if (dbType == u"Mysql") return QStringLiteral("MySQL");
    if (dbType == u"Postgres") return QStringLiteral("PostgreSQL");
    if (dbType == u"Sqlite") return QStringLiteral("SQLite");
    return dbType;
}

QString GetQualifiedClassName(const QString &database, const QString &role)
{
    const QString kind = ProviderToDBType(database);
    // "MySQL" with the role "Writer" gives "UMysqlWriter.TMysqlWriter".
    return u'U' + kind + role + QStringLiteral(".T") + kind + role;
}

QString ConnectionToTitle(const TUniConnection &connection)
{
    QString title;
    if (!connection.Username().isEmpty()) title += connection.Username() + u'@';
    if (!connection.Server().isEmpty()) title += connection.Server() + u':';
    if (connection.Port() > 0) title += QString::number(connection.Port()) + u':';
    if (!connection.Database().isEmpty()) title += connection.Database();
    // Each part brings its own separator, so one is left over when the database is empty:
    // "db1:3306:" becomes "db1:3306".
    if (title.endsWith(u':')) title.chop(1);
    return title;
}

void ReopenIfDbfConnection(TUniConnection &connection)
{
    if (connection.ProviderName() != u"DBF") return;
    connection.Close();
    connection.Open();
}
