#include "frame/UOutputer.h"

#include "frame/base/ULog.h"

void TOutputer::Output(const QString &text)
{
    if (!FLogFile.isEmpty())
        AppendLogLine(FLogFile, text);
}
