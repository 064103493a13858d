#pragma once
// Runs one saved session from the command line: session, log outputer and executor from the session
// object factory.
#include "frame/UApp.h"

#include <QString>

class TSessionObjectFactory;

class TConvertSessionCmdHandler {
public:
    explicit TConvertSessionCmdHandler(TSessionObjectFactory *factory) : FFactory(factory) {}
    // The worst item result: success, partly, or failed (also when the executor could not run).
    TCmdLineResult RunSession(const QString &sessionFile, const QString &logFile);

private:
    TSessionObjectFactory *FFactory;
};
