#pragma once
// Runs a script of several statements. The client splits the text (the connection never allows
// several statements in one call), runs the statements in order and stops at the first one that
// fails, unless the error handler says to go on. The rows of the last statement that returned some
// are left in the result data set.
#include "mysql/db/UUniQuery.h"

#include <functional>
#include <memory>

enum TErrorAction { eaAbort, eaFail, eaContinue };

class TUniScript {
public:
    explicit TUniScript(TUniConnection *connection = nullptr);
    ~TUniScript();

    TUniConnection *Connection() const { return FConnection; }
    void SetConnection(TUniConnection *connection) { FConnection = connection; }
    QString SQL() const { return FSQL; }
    void SetSQL(const QString &script) { FSQL = script; }

    // The query that runs each statement and keeps the rows of one that returns some; without one
    // set, the script uses its own.
    TUniQuery *DataSet() const { return FDataSet ? FDataSet : FOwnQuery.get(); }
    void SetDataSet(TUniQuery *query) { FDataSet = query; }

    // Called for a failing statement with the error; the action starts as eaFail. eaFail and eaAbort
    // stop the script (eaFail raises the error out of Execute, eaAbort ends quietly); eaContinue goes
    // on with the next statement. A handler may also raise its own error.
    using TErrorHandler = std::function<void(const EDatabaseError &error, const TScriptStatement &statement,
                                             TErrorAction &action)>;
    void SetOnError(TErrorHandler handler) { FOnError = std::move(handler); }
    // Called after each statement that ran: its affected-row count and whether it returned rows.
    using TAfterStatement = std::function<void(const TScriptStatement &statement, qint64 rowsAffected, bool hasRows)>;
    void SetAfterExecute(TAfterStatement handler) { FAfterExecute = std::move(handler); }

    // Runs every statement; returns how many ran successfully.
    int Execute();
    // The statements of the current text, as Execute splits them.
    std::vector<TScriptStatement> Statements() const { return SplitSqlScript(FSQL); }

private:
    TUniConnection *FConnection = nullptr;
    QString FSQL;
    TUniQuery *FDataSet = nullptr;
    std::unique_ptr<TUniQuery> FOwnQuery;
    TErrorHandler FOnError;
    TAfterStatement FAfterExecute;
};
