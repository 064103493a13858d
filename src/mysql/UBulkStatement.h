#pragma once
// A prepared statement with positional parameters whose values are bound straight from
// TBoundValue cells: no per-execution allocation, which the table writer's multi-row INSERTs with
// tens of thousands of parameters need. It is prepared again by itself after a reconnect.
#include "mysql/UBoundValue.h"

#include <QString>
#include <vector>

class TUniConnection;
struct st_mysql_stmt;

class TBulkStatement {
public:
    // `text` holds "?" markers; `displayText` is what error messages show of the statement.
    TBulkStatement(TUniConnection *connection, QString text, QString displayText, int paramCount);
    ~TBulkStatement();
    TBulkStatement(const TBulkStatement &) = delete;
    TBulkStatement &operator=(const TBulkStatement &) = delete;

    // Runs the statement with values[i] bound to the i-th marker; returns the affected rows.
    // Raises EDatabaseError with the display text and the server's message; a lost connection is
    // closed so that Connected() tells the truth.
    qint64 Execute(const TBoundValue *const *values);
    // Runs a SELECT with the values bound the same way; returns the number of rows it gives.
    qint64 CountRows(const TBoundValue *const *values);
    const QString &DisplayText() const { return FDisplayText; }
    int ParamCount() const { return FParamCount; }

private:
    // Prepares the statement on the connection's current session; true when it was (re)prepared.
    bool Prepare();
    void Close();
    // Binds the values and executes the statement.
    void BindAndExecute(const TBoundValue *const *values);
    [[noreturn]] void RaiseError();

    TUniConnection *FConnection;
    QString FText;
    QString FDisplayText;
    int FParamCount;
    st_mysql_stmt *FStmt = nullptr;
    quint64 FGeneration = 0;
    bool FBound = false;  // the bind array has been handed to the prepared statement
    std::vector<unsigned char> FBinds;  // MYSQL_BIND array, kept opaque to the header
    std::vector<unsigned long> FLengths;
    std::vector<char> FNulls;
};
