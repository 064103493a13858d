#pragma once
// The database-specific objects of one connection that a conversion needs: the table writer, the
// database reader and the date-format parser, made by name for the connection's database kind.
#include "frame/base/UObject.h"

#include <QString>
#include <memory>

class TUniConnection;
class TDataWriter;
class TDBReader;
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
    // The reader of the kind, given the connection: a TUniDBReader for every kind but "DB2", whose
    // reader class is made by name ("UDB2Reader.TDB2Reader").
    std::unique_ptr<TDBReader> CreateReader() const;
    // CreateReader with the rows per fetch of the read settings ("ReadBuffer" of "config.ini").
    std::unique_ptr<TDBReader> NewReader() const;
    static std::unique_ptr<IDateFormatParser> CreateDateFormatParser(const QString &kind);

private:
    TUniConnection *FConnection = nullptr;
};
