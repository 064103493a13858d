/*
 * Passes the logon options and the session file to a dialog runner that must be registered first
 * with SetDialogRunner.
 */
#include "frame/ULogonBatchFileCreator.h"

#include "frame/ULogonBatchOptions.h"
#include "frame/base/UException.h"

namespace {

TLogonBatchFileCreator::TDialogRunner &DialogRunner()
{
    // Built on first use, so a runner can be registered even during another file's static
    // initialization.
    static TLogonBatchFileCreator::TDialogRunner runner;
    return runner;
}

} // namespace

void TLogonBatchFileCreator::SetDialogRunner(TDialogRunner runner)
{
    DialogRunner() = std::move(runner);
}

void TLogonBatchFileCreator::ShowDialog(const QString &sessionFile)
{
    if (!DialogRunner())
        throw Exception(QStringLiteral("The batch-file dialog is not available in this program."));
    TLogonBatchOptions options;
    options.SourceLogonOption = FSourceLogonOption;
    options.TargetLogonOption = FTargetLogonOption;
    options.SessionFile = sessionFile;
    DialogRunner()(options);
}
