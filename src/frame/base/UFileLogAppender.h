#pragma once
// A log sink that appends time-stamped lines to a text file (AppendLogLine).
#include "frame/base/ULogAppender.h"

#include <QString>
#include <atomic>
#include <memory>

class TFileLogAppender : public TLogAppender {
public:
    static std::unique_ptr<TFileLogAppender> NewFileAppender(const QString &fileName);

    // An empty FileName swallows every message. A file that cannot be written never stops the
    // logging code: the first failure of this sink is reported on stderr and on the "Global" logger,
    // later ones are dropped until a line gets through again. A file given up (GiveUpLogFile) is
    // not written: whoever gave it up has told the user why.
    void Append(const QString &text) override;

    QString FileName;

private:
    std::atomic<bool> FFailing{false};
};
