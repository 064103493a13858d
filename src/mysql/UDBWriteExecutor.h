#pragma once
// A write strategy of the table writer: it receives every value and row end of a run and decides
// when rows go to the server. The writer (its host) keeps the session: reconnecting, the session's
// SQL mode, whether the table keeps transactions, and the record loop's channel for rows that
// fail after their Write had returned.
#include "frame/UDataWriter.h"
#include "frame/base/UObject.h"

#include <QString>
#include <QStringList>

class TSqlCreator;
class TUniQuery;
class TUniConnection;

class IDBWriteHost {
public:
    virtual ~IDBWriteHost() = default;
    // Reconnects a lost connection and sets the writer's session settings again on a new session.
    virtual void EnsureSession() = 0;
    virtual bool IsTransactionalTable() const = 0;
    // The most bytes one statement may carry (from the server's max_allowed_packet).
    virtual qsizetype MaxStatementBytes() const = 0;
    // The reader's position of the row being written.
    virtual const TRowPosition &RowPosition() const = 0;
    virtual void RowRejected(const TRejectedRow &row) = 0;
    // The columns of each primary or unique key of the table, in key order.
    virtual const QList<QStringList> &UniqueKeys() const = 0;
    // The writer's counts of the item: a strategy adds rows once their fate is final (committed,
    // or refused).
    virtual TWriteCounts &Counts() = 0;
    // The run's error limit is passed: rows still held are not to be stored.
    virtual bool ErrorLimitPassed() const = 0;
    // Held rows not stored because the error limit was passed before them; `first` is where the
    // first of them was read.
    virtual void RowsDropped(int count, const TRowPosition &first) = 0;
};

class TDBWriteExecutor : public TObject {
public:
    virtual void Prepare() = 0;
    // Sends what is held back and commits; the end of the run.
    virtual void Flush() = 0;
    virtual void EndRow(int rowIndex) = 0;
    virtual void SetValue(int rowIndex, int columnIndex, const QString &value) = 0;
    // See TDataWriter::TakesCellValue and SetCellValue; after Prepare.
    virtual bool TakesCellValue(int /*columnIndex*/) const { return false; }
    virtual void SetCellValue(int rowIndex, int columnIndex, const QString &text, const TCellValue & /*cell*/)
    {
        SetValue(rowIndex, columnIndex, text);
    }
    virtual void SetDataSet(TUniQuery *dataSet) { DataSet = dataSet; }
    // Sends and commits what is held back, at the end of an item that is not the last of its set.
    virtual void FlushPendingRows() { Flush(); }
    // Called by the writer before each EndRow.
    virtual void BeforeEndRow() {}
    // The destination is gone for good: every row sent or held but not confirmed as stored goes
    // back to the record loop as unconfirmed, except the row whose EndRow is running when
    // `duringEndRow` (its Write fails instead).
    virtual void AbandonHeldRows(const QString &message, bool duringEndRow) {}
    // The run ends without Flush (it failed, or was left): work still running on another thread
    // is waited for and what was not committed is rolled back. The writer calls it before it
    // destroys the strategy, while everything that work uses is still there. Returns how many
    // rows it held that are thereby not stored, neither confirmed nor refused before.
    virtual int Discard() { return 0; }


    TUniQuery *DataSet = nullptr;
    int BatchSize = 0;
    QStringList FieldNames;
    TSqlCreator *SqlCreator = nullptr;
    IDBWriteHost *Host = nullptr;

protected:
    TUniConnection *Connection() const;

};
