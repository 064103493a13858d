#pragma once
// Runs a whole session and writes what happens to an outputer.
#include "frame/base/UObject.h"

class IConvertSession;
class TOutputer;

class TSessionExecutor : public TObject {
public:
    virtual void SetSession(IConvertSession *session) { FSession = session; }
    virtual bool Execute() = 0;
    virtual void Stop() = 0;

    void SetOutputer(TOutputer *outputer) { FOutputer = outputer; }

protected:
    IConvertSession *FSession = nullptr;
    TOutputer *FOutputer = nullptr;
};
