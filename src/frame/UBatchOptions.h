#pragma once
// What a batch file runs: the session file, its log file and the batch file itself.
#include "frame/base/UObject.h"

#include <QString>

class TBatchOptions : public TObject {
public:
    // False with ErrorText set to the first thing missing.
    virtual bool Validate();
    virtual void MakeBatchFile() = 0;

    // The full path of the running program.
    static QString GetExeName();

    QString RunKind = QStringLiteral("session");  // "task" when made for a scheduled task
    QString SessionFile;
    QString LogFile;
    QString BatchFile;
    QString ErrorText;
};
