#pragma once
// Runs SQL script text on a connection: statement by statement, stopping at the first failing
// one, whose message (the statement, CR LF, the server's message) is raised. The statements before
// it stay executed.
#include "mysql/USqlExecutor.h"

#include <memory>

class TUniConnection;
class TUniScript;

class TUniSqlExecutor : public TSqlExecutor {
public:
    explicit TUniSqlExecutor(TUniConnection *connection = nullptr);
    ~TUniSqlExecutor() override;

    void SetConnection(TUniConnection *connection) { FConnection = connection; }
    TUniConnection *Connection() const { return FConnection; }
    bool Execute(const QString &text) override;

private:
    TUniConnection *FConnection;
    std::unique_ptr<TUniScript> FScript;
    bool FSuccess = false;
};
