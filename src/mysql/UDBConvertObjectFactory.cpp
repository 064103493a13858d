/*
 * Builds the writer, reader and date-format parser for one connection that it does not own. The
 * provider name becomes a database kind, the kind becomes a class name for TRttiUtil, and an
 * object that implements IDBConnectionUser is then handed the connection.
 */
#include "mysql/UDBConvertObjectFactory.h"

#include "frame/IDateFormatParser.h"
#include "frame/UDBReader.h"
#include "frame/UDataWriter.h"
#include "frame/base/URttiUtil.h"
#include "frame/recognition/UDateFormatParser.h"
#include "mysql/UDBConnectionUser.h"
#include "mysql/UDBReadSettings.h"
#include "mysql/UDBUtil.h"
#include "mysql/UUniDBReader.h"
#include "mysql/db/UUniConnection.h"

QString TDBConvertObjectFactory::GetDBKind() const
{
    return FConnection ? ProviderToDBType(FConnection->ProviderName()) : QString();
}

std::unique_ptr<TDataWriter> TDBConvertObjectFactory::CreateWriter() const
{
    auto writer = TRttiUtil::CreateObject<TDataWriter>(GetQualifiedClassName(GetDBKind(), QStringLiteral("Writer")));
    // The cast gives null for a null writer as well as for one that takes no connection, so
    // neither case needs a test of its own.
    if (auto *user = dynamic_cast<IDBConnectionUser *>(writer.get())) user->SetConnection(FConnection);
    return writer;
}

std::unique_ptr<TDBReader> TDBConvertObjectFactory::CreateReader() const
{
    const QString kind = GetDBKind();
    std::unique_ptr<TDBReader> reader;
    if (kind == QLatin1String("DB2"))
        reader = TRttiUtil::CreateObject<TDBReader>(GetQualifiedClassName(kind, QStringLiteral("Reader")));
    else
        reader = std::make_unique<TUniDBReader>();
    if (auto *user = dynamic_cast<IDBConnectionUser *>(reader.get())) user->SetConnection(FConnection);
    return reader;
}

std::unique_ptr<TDBReader> TDBConvertObjectFactory::NewReader() const
{
    auto reader = CreateReader();
    // A reader that is not a TUniDBReader skips this setting.
    if (auto *uniReader = dynamic_cast<TUniDBReader *>(reader.get()))
        uniReader->FetchRows = TDBReadSettings::RowsPerFetch();
    return reader;
}

std::unique_ptr<IDateFormatParser> TDBConvertObjectFactory::CreateDateFormatParser(const QString &kind)
{
    return CreateDateFormatParserOfKind(ProviderToDBType(kind));
}
