#include "frame/UOutputer.h"

#include "frame/base/ULog.h"
#include "frame/base/ULogFileGiveUp.h"

void TOutputer::SetLogFile(const QString &fileName)
{
    FLogFile = fileName;
    // A new run tries the file again: the disk may have room by now.
    if (!FLogFile.isEmpty())
        TakeUpLogFile(FLogFile);
}

void TOutputer::Output(const QString &text)
{
    if (FLogFile.isEmpty() || IsLogFileGivenUp(FLogFile))
        return;
    try {
        AppendLogLine(FLogFile, text);
    } catch (...) {
        GiveUpLogFile(FLogFile);
        throw;
    }
}
