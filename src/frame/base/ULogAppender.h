#pragma once
// Log sinks: a sink receives formatted messages whose level reaches its minimum level.
#include <QString>
#include <cstdint>

using TLogLevel = std::uint8_t;
constexpr TLogLevel llDebug = 0, llInfo = 1, llWarn = 2, llError = 3, llFatal = 4;

class TLogAppender {
public:
    virtual ~TLogAppender() = default;
    virtual void Append(const QString &text) = 0;

    void SetDebugLevel() { Level = llDebug; }
    void SetInfoLevel() { Level = llInfo; }
    void SetErrorLevel() { Level = llError; }

    TLogLevel Level = llDebug;
};
