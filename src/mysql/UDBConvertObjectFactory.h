#pragma once
// The database-specific objects of one connection that a conversion needs: the table writer and
// the date-format parser, made by name for the connection's database kind.
#include "frame/base/UObject.h"

#include <QString>
#include <memory>

class TUniConnection;
class TDataWriter;
class IDateFormatParser;

class TDBConvertObjectFactory : public TObject {
public:
    void SetConnection(TUniConnection *connection) { FConnection = connection; }
    TUniConnection *Connection() const { return FConnection; }
    // ProviderToDBType of the connection's provider name ("Mysql"); empty without a connection.
    QString GetDBKind() const;
    // The writer class of the kind ("UMysqlWriter.TMysqlWriter"), given the connection when it
    // takes one (IDBConnectionUser).
    std::unique_ptr<TDataWriter> CreateWriter() const;
    static std::unique_ptr<IDateFormatParser> CreateDateFormatParser(const QString &kind);

private:
    TUniConnection *FConnection = nullptr;
};
