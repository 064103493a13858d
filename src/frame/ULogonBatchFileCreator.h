#pragma once
// The batch-file creator of a program that logs on to databases: the dialog gets the logon
// options so it can store them in the session file and show their command-line text.
#include "frame/UBatchFileCreator.h"

#include <functional>

class TDBLogonOption;
class TLogonBatchOptions;

class TLogonBatchFileCreator : public TBatchFileCreator {
public:
    // The window library's logon batch-file dialog: shown modally over the options.
    using TDialogRunner = std::function<void(TLogonBatchOptions &options)>;
    static void SetDialogRunner(TDialogRunner runner);

    void SetSourceLogonOption(TDBLogonOption *option) { FSourceLogonOption = option; }
    void SetTargetLogonOption(TDBLogonOption *option) { FTargetLogonOption = option; }

protected:
    // Raises when no window library supplies the dialog.
    void ShowDialog(const QString &sessionFile) override;

private:
    TDBLogonOption *FSourceLogonOption = nullptr;
    TDBLogonOption *FTargetLogonOption = nullptr;
};
