/*
 * Runs each text through one script object kept for the executor's life, whose error handler,
 * installed in the constructor, turns a failing statement into an exception.
 */
#include "mysql/UUniSqlExecutor.h"

#include "frame/base/ULog.h"
#include "mysql/UDBUtil.h"
#include "mysql/db/UUniScript.h"

TUniSqlExecutor::TUniSqlExecutor(TUniConnection *connection)
    : FConnection(connection), FScript(std::make_unique<TUniScript>())
{
    FScript->SetOnError([this](const EDatabaseError &error, const TScriptStatement &, TErrorAction &action) {
        action = eaAbort;
        FSuccess = false;
        throw Exception(error.Message());
    });
}

TUniSqlExecutor::~TUniSqlExecutor() = default;

bool TUniSqlExecutor::Execute(const QString &text)
{
    TLog::GetGlobalLogger()->Debug(text);
    FSuccess = true;
    // Passed on at each run because SetConnection changes only FConnection, not the script's own
    // connection.
    FScript->SetConnection(FConnection);
    FScript->SetSQL(text);
    FScript->Execute();
    if (FConnection) ReopenIfDbfConnection(*FConnection);
    return FSuccess;
}
