#pragma once
// The run of the Convert page: checks the destination logon, then runs the session through the
// executor with the page's progress outputer. Stop reaches the record loop while Execute is still
// on the stack, because the loop lets the window system work after every row.
#include "ui/UDataConvertController.h"

#include <functional>
#include <memory>

class TConvertSession;
class TConvertSessionExecutor;
class TProgressConvertOutputer;

class TConvertSessionExecuteController : public TDataConvertController {
public:
    TConvertSessionExecuteController();
    ~TConvertSessionExecuteController() override;

    void InitUI() override;
    void SetSession(TConvertSession *session);
    virtual bool Execute();
    void Stop();

    TProgressConvertOutputer &Outputer() { return *FOutputer; }
    TConvertSessionExecutor &Executor() { return *FExecutor; }

    // Whether every present logon is connected before a run. The default asks the destination
    // database's logon driver (this system reads from no source database); tests may replace it.
    static std::function<bool()> LogonChecker;
    static bool CheckDestLogon();

protected:
    bool CheckLogons();
    bool Run();

    std::unique_ptr<TProgressConvertOutputer> FOutputer;
    std::unique_ptr<TConvertSessionExecutor> FExecutor;
    TConvertSession *FSession = nullptr;
};
