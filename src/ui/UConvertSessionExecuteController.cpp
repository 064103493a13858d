/*
 * Checks the logon, then runs the session through an executor that reports to the page's progress
 * controls and a log file. The constructor joins executor and outputer once; InitUI gives the
 * outputer its controls and SetSession hands over the session. Both must come before Execute,
 * since Run reads the session's options without testing the pointer.
 */
#include "ui/UConvertSessionExecuteController.h"

#include "frame/UConvertMiscOptions.h"
#include "frame/UConvertSession.h"
#include "frame/UConvertSessionExecutor.h"
#include "frame/UDBConvertApp.h"
#include "frame/base/ULogEchoAppender.h"
#include "frame/base/URttiUtil.h"
#include "mysql/UDBLogon.h"
#include "mysql/UDBObjectFactory.h"
#include "ui/UConvertPartUIPackages.h"
#include "ui/UProgressConvertOutputer.h"

std::function<bool()> TConvertSessionExecuteController::LogonChecker;

TConvertSessionExecuteController::TConvertSessionExecuteController()
    : FOutputer(std::make_unique<TProgressConvertOutputer>()), FExecutor(std::make_unique<TConvertSessionExecutor>())
{
    // The executor gets a plain pointer. FOutputer is declared before FExecutor, so it is
    // destroyed after it and the pointer stays valid throughout.
    FExecutor->SetOutputer(FOutputer.get());
}

// Defined here, where the included headers complete the types that the unique_ptr members have to
// delete.
TConvertSessionExecuteController::~TConvertSessionExecuteController() = default;

void TConvertSessionExecuteController::InitUI()
{
    auto *package = TRttiUtil::Cast<TConvertExecuteUIPackage>(GetPackage());
    const TOutputUIPackage &output = package->Output;
    FOutputer->Setup(output.pbConvert, output.lblMessage, output.memOutput, output.lblPercent, output.lblNotify);
}

void TConvertSessionExecuteController::SetSession(TConvertSession *session)
{
    FSession = session;
    FExecutor->SetSession(session);
}

bool TConvertSessionExecuteController::Execute()
{
    if (!CheckLogons())
        return false;
    return Run();
}

bool TConvertSessionExecuteController::CheckDestLogon()
{
    // A missing factory or logon counts as not connected, so Execute returns false before any
    // output starts.
    if (!GDestDBObjectFactory || !GDestDBObjectFactory->GetLogon())
        return false;
    return GDestDBObjectFactory->GetLogon()->CheckConnection();
}

bool TConvertSessionExecuteController::CheckLogons()
{
    // An installed checker replaces the destination check altogether; its answer is final.
    if (LogonChecker)
        return LogonChecker();
    return CheckDestLogon();
}

bool TConvertSessionExecuteController::Run()
{
    FOutputer->SetLogFile(FSession->GetConvertMiscOptions()->LogFile);
    FOutputer->Start();
    FOutputer->Output(QStringLiteral("Converting..."));
    // What the readers skipped or mended and the writer's reconnects show among the run's lines.
    TGlobalLogEcho echo([this](const QString &line) { FOutputer->OutputFromAnyThread(line); });
    const bool done = FExecutor->Execute();
    FOutputer->EndRun();
    return done;
}

void TConvertSessionExecuteController::Stop()
{
    FExecutor->Stop();
}
