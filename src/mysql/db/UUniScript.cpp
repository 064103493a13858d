#include "mysql/db/UUniScript.h"

TUniScript::TUniScript(TUniConnection *connection) : FConnection(connection), FOwnQuery(std::make_unique<TUniQuery>()) {}

TUniScript::~TUniScript() = default;

int TUniScript::Execute()
{
    TUniQuery *query = DataSet();
    query->SetConnection(FConnection);
    // A script's texts are run as written: ":" inside them is the user's, not a parameter.
    query->SetParamCheck(false);
    int succeeded = 0;
    for (const TScriptStatement &statement : SplitSqlScript(FSQL)) {
        try {
            query->SetSQL(statement.Text);
            query->Execute();
        } catch (const EDatabaseError &error) {
            TErrorAction action = eaFail;
            if (FOnError) FOnError(error, statement, action);
            if (action == eaContinue) continue;
            if (action == eaAbort) return succeeded;
            throw;
        }
        ++succeeded;
        if (FAfterExecute) FAfterExecute(statement, query->RowsAffected(), query->FieldCount() > 0);
    }
    return succeeded;
}
