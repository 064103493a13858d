#pragma once
// Reads the rows of a database table or query through the access layer: the SQL text runs as a
// script whose last statement leaves its rows in the query. Values are texts; binary values are
// hexadecimal; large binary values can go to files of their own (TBlobUnloadOptions).
#include "frame/UDBReader.h"
#include "mysql/UDBConnectionUser.h"

#include <memory>

class TDBHelper;
class TField;
class TLobConvertOptions;
class TUniConnection;
class TUniQuery;
class TUniScript;

class TUniDBReader : public TDBReader, public IDBConnectionUser {
public:
    TUniDBReader();
    ~TUniDBReader() override;

    // The query and the script use the connection (not owned); the dialect object follows its
    // provider.
    void SetConnection(TUniConnection *connection) override;

    void Open() override;
    // A query source is opened limited to rowLimit rows; a table source opens whole.
    void OpenFirst(int rowLimit) override;
    void Close() override;
    // Rows count from 1. Raises "Query is nil", "Query is not active" or "Query is end" when row 1
    // is asked for and the reader does not stand on it.
    void GotoIndex(int index) override;
    bool HasData() override;
    void Next() override;
    QString GetFieldName(int column) override;
    QString GetValue(int column) override;
    QString FilteredValue(int column) override;
    // RowCount: the query's own count where the dialect allows it, else a count query; -1 when
    // neither answers.
    void CalcRecordCount();

    TLobConvertOptions *LobOptions = nullptr;  // not owned
    int FetchRows;                             // rows per fetch, from the read settings

private:
    void NewQuery(bool queryRecCount);
    void RunScript(const QString &sql);
    void ReadFieldNames();
    QString ValueOf(int column, bool filtered);
    TField &FieldOf(int column);

    TUniConnection *FConnection = nullptr;
    std::unique_ptr<TUniQuery> FQuery;
    std::unique_ptr<TUniScript> FScript;
    std::unique_ptr<TDBHelper> FDBHelper;
};
