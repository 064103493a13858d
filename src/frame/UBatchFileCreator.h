#pragma once
// Opens the batch-file dialog, which makes a batch file (and possibly a scheduled task) for a
// session file. The dialog itself belongs to the window library.
#include "frame/base/UObject.h"

#include <QString>

class TBatchFileCreator : public TObject {
public:
    // Shows the dialog modally.
    void Execute();
    // The same, preset to the session file (the dialog derives the log and batch file names).
    void ExecuteForSession(const QString &sessionFile);

protected:
    // Shows the dialog, preset to sessionFile when it is not empty.
    virtual void ShowDialog(const QString &sessionFile) = 0;
};
