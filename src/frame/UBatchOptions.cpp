/*
 * Checks the three names in a fixed order and stops at the first empty one; ErrorText is written
 * only when Validate answers false.
 */
#include "frame/UBatchOptions.h"

#include <QCoreApplication>

bool TBatchOptions::Validate()
{
    if (SessionFile.isEmpty())
        ErrorText = QStringLiteral("Please enter sessoin file name.");
    else if (LogFile.isEmpty())
        ErrorText = QStringLiteral("Please enter log file name.");
    else if (BatchFile.isEmpty())
        ErrorText = QStringLiteral("Please enter batch file name.");
    else
        return true;
    return false;
}

QString TBatchOptions::GetExeName()
{
    return QCoreApplication::applicationFilePath();
}
