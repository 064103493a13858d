/*
 * Forwards both entry points to the ShowDialog a derived class supplies.
 */
#include "frame/UBatchFileCreator.h"

void TBatchFileCreator::Execute()
{
    ShowDialog(QString());
}

void TBatchFileCreator::ExecuteForSession(const QString &sessionFile)
{
    ShowDialog(sessionFile);
}
