/*
 * Takes a connection string apart, finds the connector registered for its provider and lets it
 * open the connection. Connect drives this: Parse splits the text into pairs and keeps the three
 * keys it knows, then the upper-cased provider name is looked up in one process-wide table.
 * Register fills that table, so it has to run before Connect can succeed for a name.
 */
#include "spreadsheet/UOleDbProvider.h"

#include "frame/base/UException.h"

#include <QHash>

namespace {

// The providers that can be reached, by name in upper case. Main thread only, as the source is.
QHash<QString, TOleDbProviders::TConnector> &Registry()
{
    // Built on first use, so registering works even from another file's static initialiser.
    static QHash<QString, TOleDbProviders::TConnector> registry;
    return registry;
}

// Splits "a=b;c="x;y"" at the semicolons that are not inside double quotes.
QStringList SplitPairs(const QString &text)
{
    QStringList pairs;
    QString current;
    bool quoted = false;
    for (const QChar c : text) {
        // The quote itself stays in the text for Unquoted to strip later: Extended
        // Properties="Excel;HDR=YES" comes out as one pair, quotes included.
        if (c == u'"')
            quoted = !quoted;
        if (c == u';' && !quoted) {
            pairs << current;
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.isEmpty())
        pairs << current;
    return pairs;
}

QString Unquoted(QString value)
{
    value = value.trimmed();
    // The size check keeps a lone quote, which both starts and ends the text, from being cut.
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2);
    return value;
}

}  // namespace

TOleDbConnectionString TOleDbConnectionString::Parse(const QString &text)
{
    TOleDbConnectionString result;
    for (const QString &pair : SplitPairs(text)) {
        // Only the first equals sign divides the pair, so the value "Excel;HDR=YES" keeps its own.
        const qsizetype equals = pair.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = pair.left(equals).trimmed();
        const QString value = Unquoted(pair.mid(equals + 1));
        // Unknown keys are ignored, and a repeated key overwrites the earlier value.
        if (key.compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0)
            result.Provider = value;
        else if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            result.DataSource = value;
        else if (key.compare(QLatin1String("Extended Properties"), Qt::CaseInsensitive) == 0)
            result.ExtendedProperties = value;
    }
    return result;
}

void TOleDbProviders::Register(const QString &providerName, TConnector connector)
{
    if (connector)
        Registry().insert(providerName.toUpper(), std::move(connector));
    else
        Registry().remove(providerName.toUpper());
}

bool TOleDbProviders::IsRegistered(const QString &providerName)
{
    return Registry().contains(providerName.toUpper());
}

QString TOleDbProviders::NotRegisteredMessage(const QString &providerName)
{
    return QStringLiteral("Provider cannot be found. It may not be properly installed. (no OLE DB provider ") +
           providerName + QStringLiteral(" is registered on this platform)");
}

std::unique_ptr<TOleDbConnection> TOleDbProviders::Connect(const QString &connectionString)
{
    const TOleDbConnectionString parts = TOleDbConnectionString::Parse(connectionString);
    const auto found = Registry().constFind(parts.Provider.toUpper());
    if (found == Registry().constEnd())
        throw Exception(NotRegisteredMessage(parts.Provider));
    std::unique_ptr<TOleDbConnection> connection = found.value()(parts);
    // A null result becomes an exception here, so callers get a connection or an error.
    if (!connection)
        throw Exception(QStringLiteral("The OLE DB provider ") + parts.Provider +
                        QStringLiteral(" opened no connection to ") + parts.DataSource);
    return connection;
}
