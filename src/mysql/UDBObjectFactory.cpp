/*
 * Makes the objects of one database kind, most of them by turning the kind's name into a class
 * name and creating that class at run time. The constructor makes the logon driver first, because
 * the dictionary and the executor work on the connection it owns. The static makers also work
 * without a factory object: TDBLogon uses them for its own connection, option, form and dialect
 * object.
 */
#include "mysql/UDBObjectFactory.h"

#include "frame/base/URttiUtil.h"
#include "mysql/UDBDictionary.h"
#include "mysql/UDBHelper.h"
#include "mysql/UDBLogon.h"
#include "mysql/UDBLogonForm.h"
#include "mysql/UDBLogonOption.h"
#include "mysql/UDBUtil.h"
#include "mysql/UUniSqlExecutor.h"
#include "mysql/db/UUniConnection.h"

TDBObjectFactory::TDBObjectFactory(const QString &dbType)
    : FDBType(dbType), FLogon(CreateLogon(dbType))
{
    FDictionary = CreateDictionary(FLogon->Connection());
    FSqlExecutor = CreateSqlExecutor(FLogon->Connection());
}

TDBObjectFactory::~TDBObjectFactory()
{
    // The executor and the dictionary were given the logon's connection as a plain pointer, so
    // they go before the logon that owns it.
    FSqlExecutor.reset();
    FDictionary.reset();
    FLogon.reset();
}

TUniConnection *TDBObjectFactory::GetConnection() const
{
    return FLogon->Connection();
}

std::unique_ptr<TUniConnection> TDBObjectFactory::CreateConnection(const QString &dbType)
{
    auto connection = std::make_unique<TUniConnection>();
    connection->SetLoginPrompt(false);
    connection->SetProviderName(DBTypeToProviderName(ProviderToDBType(dbType)));
    return connection;
}

std::unique_ptr<TDBLogon> TDBObjectFactory::CreateLogon(const QString &dbType)
{
    return std::make_unique<TDBLogon>(dbType);
}

std::unique_ptr<TDBDictionary> TDBObjectFactory::CreateDictionary(TUniConnection *connection)
{
    // The class is chosen by the connection's provider name, so that must be set before this is
    // called.
    auto dictionary = TRttiUtil::CreateObject<TDBDictionary>(GetQualifiedClassName(connection->ProviderName(), QStringLiteral("DBDictionary")));
    dictionary->SetConnection(connection);
    return dictionary;
}

std::unique_ptr<TUniSqlExecutor> TDBObjectFactory::CreateSqlExecutor(TUniConnection *connection)
{
    return std::make_unique<TUniSqlExecutor>(connection);
}

std::unique_ptr<TDBHelper> TDBObjectFactory::CreateDBHelper(const QString &name)
{
    return TRttiUtil::CreateObject<TDBHelper>(GetQualifiedClassName(name, QStringLiteral("DBHelper")));
}

std::unique_ptr<TDBLogonForm> TDBObjectFactory::CreateLogonForm(const QString &dbType)
{
    return std::unique_ptr<TDBLogonForm>(
        TRttiUtil::CreateComponent<TDBLogonForm>(GetQualifiedClassName(dbType, QStringLiteral("LogonForm")), nullptr));
}

std::unique_ptr<TDBLogonOption> TDBObjectFactory::CreateLogonOption(const QString &dbType)
{
    return TRttiUtil::CreateObject<TDBLogonOption>(GetQualifiedClassName(dbType, QStringLiteral("DBLogonOption")));
}

QString MakeUniqueName(const QString &name, int maxLength, int digits)
{
    // The underscore counts as one of the digits: with 30 and 4, up to 26 characters of the name
    // are kept and four are left for a suffix such as "_001".
    const int keep = qMax(0, maxLength - digits);
    const QString head = name.left(keep);
    int n = 1;
    if (name.size() > keep) {
        const QString rest = name.mid(keep);
        // Only a name longer than the kept part can have its number raised: 26 characters followed
        // by "_007" become the same 26 with "_008". Any other rest is cut off and the numbering
        // starts at 1.
        if (rest.startsWith(u'_')) {
            bool ok = false;
            const int previous = rest.mid(1).toInt(&ok);
            n = ok ? previous + 1 : 1;
        }
    }
    return head + u'_' + QStringLiteral("%1").arg(n, qMax(0, digits - 1), 10, QLatin1Char('0'));
}
