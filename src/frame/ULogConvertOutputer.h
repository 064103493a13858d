#pragma once
// The outputer of command-line runs: failures, messages and each item's summary go to the log
// file.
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
};
