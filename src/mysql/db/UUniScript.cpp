#include "mysql/db/UUniScript.h"

TUniScript::TUniScript(TUniConnection *connection) : FConnection(connection), FOwnQuery(std::make_unique<TUniQuery>()) {}

TUniScript::~TUniScript() = default;

int TUniScript::Execute()
{
    TUniQuery *result = DataSet();
    result->SetConnection(FConnection);
    result->SetParamCheck(false);
    result->Close();
    // Each statement runs on a query of its own, and the rows of one that returns some move to the
    // result data set: a later statement without rows (an update after the select) leaves them.
    TUniQuery query(FConnection);
    // A script's texts are run as written: ":" inside them is the user's, not a parameter.
    query.SetParamCheck(false);
    int succeeded = 0;
    for (const TScriptStatement &statement : SplitSqlScript(FSQL)) {
        try {
            query.SetSQL(statement.Text);
            query.Execute();
        } catch (const EDatabaseError &error) {
            TErrorAction action = eaFail;
            if (FOnError) FOnError(error, statement, action);
            if (action == eaContinue) continue;
            if (action == eaAbort) return succeeded;
            throw;
        }
        ++succeeded;
        const qint64 affected = query.RowsAffected();
        const bool hasRows = query.FieldCount() > 0;
        if (hasRows) result->TakeResult(query);
        if (FAfterExecute) FAfterExecute(statement, affected, hasRows);
    }
    return succeeded;
}
