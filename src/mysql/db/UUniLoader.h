#pragma once
// The bulk path: rows go to one table as multi-row prepared INSERT statements, many rows per
// statement, the values bound as parameters. A batch that fails is reported with its statement
// and the server's message; its rows are not stored (each batch is one statement).
#include "mysql/db/UUniQuery.h"

#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class TUniLoader {
public:
    explicit TUniLoader(TUniConnection *connection = nullptr);
    ~TUniLoader();

    void SetConnection(TUniConnection *connection) { FConnection = connection; }
    // The table as it goes into the statement (already qualified and quoted by the caller).
    void SetTableName(const QString &qualifiedName) { FTableName = qualifiedName; }
    // Column names; each is enclosed in grave accents unless it holds one already.
    void SetColumns(const QStringList &names);
    // Rows per statement (default 500); kept below the server's limit of 65,535 parameters.
    void SetRowsPerStatement(int rows) { FRowsPerStatement = rows; }
    // "INSERT IGNORE" instead of "INSERT".
    void SetIgnoreDuplicates(bool on) { FIgnore = on; }

    // Adds one row (one value per column; a null QVariant stores NULL); a full batch is sent.
    void PutRow(const std::vector<QVariant> &values);
    // Sends the rows still waiting. Returns nothing; LoadedRows tells how many rows were stored.
    void Flush();
    qint64 LoadedRows() const { return FLoaded; }
    int PendingRows() const { return static_cast<int>(FPending.size()); }

private:
    int EffectiveRowsPerStatement() const;
    QString BuildInsert(int rows) const;
    void Send(int rows);

    TUniConnection *FConnection = nullptr;
    QString FTableName;
    QStringList FColumns;
    int FRowsPerStatement = 500;
    bool FIgnore = false;
    std::vector<std::vector<QVariant>> FPending;
    std::unique_ptr<TUniQuery> FFullBatch;  // prepared once for full batches
    qint64 FLoaded = 0;
};
