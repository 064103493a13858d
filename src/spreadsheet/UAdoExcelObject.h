#pragma once
// The workbook object over an OLE DB provider for workbooks (see UOleDbProvider.h): sheets are the
// provider's tables ("Sheet1$"), read with "select" queries; the provider never treats the first
// row as a header (HDR=NO), the reader does that itself.
#include "spreadsheet/UExcelObject.h"
#include "spreadsheet/UOleDbProvider.h"

#include <memory>

// "Provider=...;Data Source=<file>;Extended Properties="<properties>"" chosen by the extension.
QString BuildExcelConnectionString(const QString &fileName);

// A query on the connection: its text, and the records of its last opening.
class TAdoQuery {
public:
    void Open(TOleDbConnection &connection);
    void Close() { FRecords.reset(); }
    bool Active() const { return FRecords != nullptr; }
    // Field 0-based of record 1-based; an empty variant outside the records.
    QVariant Value(int record, int field) const;
    int FieldCount() const;
    int RecordCount() const;

    QString SQL;
    int CacheSize = 1;

private:
    std::unique_ptr<TOleDbRecordSet> FRecords;
};

class TAdoExcelObject : public TExcelObject {
public:
    TAdoExcelObject();
    ~TAdoExcelObject() override;

    // Failures read "<message>. Excel file: <file>".
    void OpenFile() override;
    bool IsSheetEmpty(int index) override;
    void LoadSheetNames() override;
    // A provider lists a sheet both as "Data$" and, for its print area or filter, as "Data$_";
    // a name that ends in "$" or "$_" goes when the name one character shorter is listed too.
    void FilterSheetNames() override;
    int GetSheetRowCount(int index) override;
    QStringList GetFirstRowCells(int index) override;
    void SetCurrentSheet(int index) override;
    void OpenSheetData() override;
    void CloseSheetData() override;
    QVariant GetCellVariant(int row, int col) override;
    QString GetCellString(int row, int col) override;
    QString GetCellText(int row, int col) override { return GetCellString(row, col); }

    void LoadTableNames(QStringList &list, const QString &tableType);
    const QString &ConnectionString() const { return FConnectionString; }

private:
    void CloseConnection();
    TOleDbConnection &Connection();

    QString FConnectionString;
    std::unique_ptr<TOleDbConnection> FConnection;
    TAdoQuery FFirstRowQuery;
    TAdoQuery FDataQuery;
    TAdoQuery FCountQuery;
};
