#pragma once
// A run log that could not be written once is written no more by any of its writers until it is
// taken up again (the next run that names it): its end would otherwise be the lines that happened
// to fit after others that did not. Names are compared as given.
#include <QString>

void GiveUpLogFile(const QString &fileName);
void TakeUpLogFile(const QString &fileName);
bool IsLogFileGivenUp(const QString &fileName);
