#pragma once
// What reading a source sample found for the user, said once before the first row: warnings go to
// the run log and, on the command line, to standard error; notes to the run log only.
#include <QStringList>

struct TSampleFindings {
    QStringList Warnings;  // a date field no layout fits, or not every sample value
    QStringList Notes;     // a date layout the sample did not decide
};
