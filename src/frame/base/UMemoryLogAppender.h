#pragma once
// A log sink that keeps time-stamped lines in memory, cut back to MaxChars characters every 1,001
// appends (0 = no limit). Safe to read from one thread while another appends.
#include "frame/base/ULogAppender.h"

#include <QString>
#include <QStringList>
#include <mutex>

class TMemoryLogAppender : public TLogAppender {
public:
    static constexpr int AppendsBetweenChecks = 1000;
    static constexpr int CutMarkLength = 6;  // "......"

    void Append(const QString &text) override;
    // Every line followed by CR LF.
    QString GetText() const;
    // Removes the lines; the count of appends since the last check stays as it is.
    void Clear();
    int LineCount() const;

    int MaxChars = 0;
    int LinesSinceCheck = 0;

private:
    void TrimToMaxChars();
    QString TextLocked() const;

    mutable std::mutex FLock;
    QStringList FLines;
};
