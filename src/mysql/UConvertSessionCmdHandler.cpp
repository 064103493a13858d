#include "mysql/UConvertSessionCmdHandler.h"

#include "frame/IConvertSession.h"
#include "frame/UConvertSessionExecutor.h"
#include "frame/ULogConvertOutputer.h"
#include "frame/UOutputer.h"
#include "frame/USessionObjectFactory.h"
#include "frame/UTaskSession.h"
#include "frame/base/URttiUtil.h"

TCmdLineResult TConvertSessionCmdHandler::RunSession(const QString &sessionFile, const QString &logFile)
{
    std::unique_ptr<TTaskSession> session = FFactory->NewSessionFromFile(sessionFile);
    IConvertSession *convertSession = TRttiUtil::Cast<IConvertSession>(session.get());
    std::unique_ptr<TOutputer> outputer = FFactory->NewLogOutputer(sessionFile, logFile);
    // The run's failures and summaries also reach whoever started it, log file or not.
    if (auto *logOutputer = dynamic_cast<TLogConvertOutputer *>(outputer.get())) logOutputer->SetEchoToStandardError(true);
    std::unique_ptr<TSessionExecutor> executor = FFactory->NewExecutor(sessionFile);
    executor->SetSession(convertSession);
    executor->SetOutputer(outputer.get());
    const bool ran = executor->Execute();

    TCmdLineResult result = ran ? TCmdLineResult::clrSuccess : TCmdLineResult::clrFailed;
    if (auto *convertExecutor = dynamic_cast<TConvertSessionExecutor *>(executor.get())) {
        for (const TConvertItemResult &item : convertExecutor->GetItemResults()) {
            // A caller must not take an import cut short for one that only lost a few rows.
            if (item.Result == u"Failed" || item.StoppedEarly) result = WorseResult(result, TCmdLineResult::clrFailed);
            else if (item.Result == u"Partly") result = WorseResult(result, TCmdLineResult::clrPartly);
        }
        // A workbook left in the folder is imported again by the next run: the run is not a success.
        if (convertExecutor->GetItemsNotMoved() > 0) result = WorseResult(result, TCmdLineResult::clrPartly);
    }
    executor.reset();
    outputer.reset();
    session.reset();
    return result;
}
