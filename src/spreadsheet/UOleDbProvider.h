#pragma once
// The OLE DB path of the spreadsheet source reaches workbooks through a provider named in an OLE DB
// connection string ("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=...;Extended Properties=...").
// This platform has no such providers, so this is the small layer the workbook object talks to:
// a provider is registered under its name (by whoever can supply one), answers a connection for a
// connection string, and a connection lists its tables and runs the few queries the object needs.
// With no provider registered under the requested name, opening fails with a message that says so.
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

// The result of one query: records of field values, records 1-based as ADO numbers them.
class TOleDbRecordSet {
public:
    virtual ~TOleDbRecordSet() = default;
    virtual int RecordCount() const = 0;
    virtual int FieldCount() const = 0;
    // Field 0-based of record 1..RecordCount.
    virtual QVariant Value(int record, int field) const = 0;
};

// One entry of the provider's table schema.
struct TOleDbTableInfo {
    QString TableName;
    QString TableType;  // "TABLE", "SYSTEM TABLE", "VIEW", ...
};

class TOleDbConnection {
public:
    virtual ~TOleDbConnection() = default;
    // The table schema in the provider's order.
    virtual QList<TOleDbTableInfo> Tables() = 0;
    // Runs a query text such as "select * from [Sheet1$]"; failures are raised.
    virtual std::unique_ptr<TOleDbRecordSet> Execute(const QString &sql) = 0;
};

// The parts of a connection string, keys found without regard to letter case.
struct TOleDbConnectionString {
    QString Provider;
    QString DataSource;
    QString ExtendedProperties;  // without its enclosing double quotes

    static TOleDbConnectionString Parse(const QString &text);
};

class TOleDbProviders {
public:
    // Opens a connection; the factory raises on failure (file missing, not a workbook, ...).
    using TConnector = std::function<std::unique_ptr<TOleDbConnection>(const TOleDbConnectionString &)>;

    // Registers (or replaces) the provider of that name; an empty connector removes it.
    static void Register(const QString &providerName, TConnector connector);
    static bool IsRegistered(const QString &providerName);
    // Raises "Provider cannot be found. It may not be properly installed. (no OLE DB provider
    // <name> is registered on this platform)" when the provider is missing.
    static std::unique_ptr<TOleDbConnection> Connect(const QString &connectionString);
    static QString NotRegisteredMessage(const QString &providerName);
};
