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
    // One time-stamped line in the log file; nothing without a log file.
    virtual void Output(const QString &text);
    // A line of the run's end for whoever started it, wherever they look: as Output, and a
    // command-line run also prints it on standard error.
    virtual void OutputNotice(const QString &text) { Output(text); }

    void SetLogFile(const QString &fileName) { FLogFile = fileName; }
    const QString &GetLogFile() const { return FLogFile; }

private:
    QString FLogFile;
};
