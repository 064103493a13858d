#pragma once
// The outputer of command-line runs: failures, messages and each item's summary go to the log
// file.
//
// With the echo on, the lines a user at a shell (or cron's mail) needs also reach standard error:
// from "Start Convert" to "End Convert", each item's summary lines, its messages (the error limit),
// the failures that concern a whole item (where its bad-rows file went) and each "Convert Failed"
// with its message, but not the per-row failures, which stay in the log and the bad-rows file, nor
// the messages meant for the log only (a note about a date layout).
#include "frame/UConvertOutputer.h"

class TLogConvertOutputer : public TConvertOutputer {
public:
    void OutputError() override;
    void OutputMessage() override;
    void OutputStart() override {}
    // The source and destination lines, then "<n> records    Elapsed: hh:mm:ss" and, when rows
    // failed, ".  <n> rows can not convert.".
    void OutputEnd() override;
    void OutputProgress() override {}

    void Output(const QString &text) override;
    void OutputNotice(const QString &text) override;
    void SetEchoToStandardError(bool echo) { FEcho = echo; }

private:
    void OutputLogOnlyLine(const QString &text);
    void Echo(const QString &text);

    bool FEcho = false;
    bool FInRun = false;      // between "Start Convert" and "End Convert"
    bool FLogOnly = false;     // the line being written is a per-row one or a note
};
