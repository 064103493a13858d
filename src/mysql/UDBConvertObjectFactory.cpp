#include "mysql/UDBConvertObjectFactory.h"

#include "frame/IDateFormatParser.h"
#include "frame/UDataWriter.h"
#include "frame/base/URttiUtil.h"
#include "frame/recognition/UDateFormatParser.h"
#include "mysql/UDBConnectionUser.h"
#include "mysql/UDBUtil.h"
#include "mysql/db/UUniConnection.h"

QString TDBConvertObjectFactory::GetDBKind() const
{
    return FConnection ? ProviderToDBType(FConnection->ProviderName()) : QString();
}

std::unique_ptr<TDataWriter> TDBConvertObjectFactory::CreateWriter() const
{
    auto writer = TRttiUtil::CreateObject<TDataWriter>(GetQualifiedClassName(GetDBKind(), QStringLiteral("Writer")));
    if (auto *user = dynamic_cast<IDBConnectionUser *>(writer.get())) user->SetConnection(FConnection);
    return writer;
}

std::unique_ptr<IDateFormatParser> TDBConvertObjectFactory::CreateDateFormatParser(const QString &kind)
{
    return CreateDateFormatParserOfKind(ProviderToDBType(kind));
}
