#pragma once
// Turns the events of a run into lines: the base writes each line, time-stamped, to the run's
// log file when one is set.
#include "frame/base/UObject.h"

#include <QString>

class TOutputer : public TObject {
public:
    // Connects the outputer to its source of events.
    virtual void Bind() = 0;
    virtual void Start() {}
    // One time-stamped line in the log file; nothing without a log file. The first line the file
    // does not take raises its error, to the code that output it; from then on the run log is
    // given up (GiveUpLogFile) and the lines only go wherever else the outputer puts them.
    virtual void Output(const QString &text);
    // A line of the run's end for whoever started it, wherever they look: as Output, and a
    // command-line run also prints it on standard error.
    virtual void OutputNotice(const QString &text) { Output(text); }

    // Takes the file up again, should an earlier run have given it up.
    void SetLogFile(const QString &fileName);
    const QString &GetLogFile() const { return FLogFile; }

private:
    QString FLogFile;
};
