/*
 * Connects the application object to the MySQL classes by creating and deleting the factories and
 * passing requests on to the logon option or the command-line processor. The New methods hand out
 * plain pointers that belong to the caller until they go back to the matching Free method. Calls
 * that take a logon option expect one that exists, while those that take a database factory accept
 * null.
 */
#include "mysql/UMysqlAppServices.h"

#include "mysql/UDBConvertCmdLineProcessor.h"
#include "mysql/UDBConvertObjectFactory.h"
#include "mysql/UDBLogon.h"
#include "mysql/UDBLogonOption.h"
#include "mysql/UDBObjectFactory.h"
#include "frame/UConvertSessionObjectFactory.h"
#include "mysql/db/UUniConnection.h"

TDBObjectFactory *TMysqlAppServices::NewDBObjectFactory(const QString &dbKindName)
{
    return new TDBObjectFactory(dbKindName);
}

void TMysqlAppServices::FreeDBObjectFactory(TDBObjectFactory *factory)
{
    delete factory;
}

TDBConvertObjectFactory *TMysqlAppServices::NewDBConvertObjectFactory(TDBObjectFactory *dbFactory)
{
    auto *factory = new TDBConvertObjectFactory();
    // Without a database factory the new object starts with no connection set.
    if (dbFactory) factory->SetConnection(dbFactory->GetConnection());
    return factory;
}

void TMysqlAppServices::FreeDBConvertObjectFactory(TDBConvertObjectFactory *factory)
{
    delete factory;
}

TDBLogonOption *TMysqlAppServices::GetLogonOption(TDBObjectFactory *factory)
{
    return factory ? factory->GetLogon()->GetLogonOption() : nullptr;
}

QString TMysqlAppServices::GetConnectedServerVersion(TDBObjectFactory *factory)
{
    // The null test must come first, as the connection is reached through the factory; without an
    // open connection the version is empty.
    if (!factory || !factory->GetConnection()->Connected()) return QString();
    return factory->GetConnection()->ServerVersion();
}

TCmdLineResult TMysqlAppServices::RunCommandLine(const TDBCmdLineContext &context)
{
    // The processor lives for this one call; its arguments and factories must be set before
    // Execute, and the result is taken before it goes away.
    TDBConvertCmdLineProcessor processor;
    processor.SetArguments(context.Arguments);
    processor.SetSourceDBObjectFactory(context.SourceDBObjectFactory);
    processor.SetDestDBObjectFactory(context.DestDBObjectFactory);
    processor.SetSourceConvertObjectFactory(context.SourceConvertObjectFactory);
    processor.SetDestConvertObjectFactory(context.DestConvertObjectFactory);
    processor.SetSessionObjectFactory(context.SessionObjectFactory);
    processor.Execute();
    return processor.Result();
}

bool TMysqlAppServices::ValidateLogonOption(TDBLogonOption *option, QString &errorText)
{
    // Validate runs before ErrorText is read, so the text handed out is the one left after this
    // check, also when the option is valid.
    const bool valid = option->Validate();
    errorText = option->ErrorText;
    return valid;
}

QString TMysqlAppServices::GetLogonTypeName(TDBLogonOption *option)
{
    return option->GetTypeName();
}

QString TMysqlAppServices::GetLogonCmdParamsText(TDBLogonOption *option)
{
    return option->GetCmdParamsText();
}

void TMysqlAppServices::SaveLogonToSessionFile(TDBLogonOption *option, const QString &sessionFile, const QString &section)
{
    option->SaveIni(sessionFile, section);
}
