/*
 * Forwards the five events of the status object to the virtual Output operations a subclass
 * implements; SetStatus must come before Bind, which uses the status pointer without testing it.
 */
#include "frame/UConvertOutputer.h"

#include "frame/UConvertStatus.h"

void TConvertOutputer::Bind()
{
    FStatus->OnError = [this](TConvertStatus &) { OutputError(); };
    FStatus->OnMessage = [this](TConvertStatus &) { OutputMessage(); };
    FStatus->OnStart = [this](TConvertStatus &) { OutputStart(); };
    FStatus->OnEnd = [this](TConvertStatus &) { OutputEnd(); };
    FStatus->OnProgress = [this](TConvertStatus &) { OutputProgress(); };
}

void TConvertOutputer::OutputWriteCounts()
{
    if (FStatus && FStatus->HasWriteCounts)
        Output(FStatus->WriteCounts.Text());
}
