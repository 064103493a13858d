#pragma once
// Strategy "loader": the bulk loader. Rows are kept in memory and every 2000 of them go to the
// server as one LOAD DATA LOCAL INFILE statement whose data is served from that memory (no file
// is written), in a transaction of its own. The server reads local data leniently - a value it
// cannot take, or a duplicate key, becomes a warning instead of an error - so a load with any
// warning is rolled back and its rows go one at a time as INSERTs, where each refused row fails
// alone with the server's own message. Where the server refuses local data altogether every batch
// goes that way. On a table without transactions every row is a statement of its own.
#include "mysql/UBoundRowsExecutor.h"
#include "mysql/db/ULoadDataBuffer.h"

class TLoaderExecutor : public TBoundRowsExecutor {
public:
    static constexpr int kRowsPerLoad = 2000;
    // The name the statement asks for; the connection answers it from memory.
    static constexpr const char *kDataName = "rondelo-rows.tsv";

    void Prepare() override;
    void Flush() override;
    void EndRow(int rowIndex) override;

    const QString &LoadSql() const { return FLoadSql; }
    // Batches stored by the loader itself (not one row at a time).
    int Loads() const { return FLoads; }

protected:
    qint64 ExecuteBatch(int first, int rows) override;

private:
    QString BuildLoadSql() const;
    void FillBuffer(int first, int rows);

    QString FLoadSql;
    TLoadDataBuffer FBuffer;
    bool FLocalDataRefused = false;
    int FLoads = 0;
};
