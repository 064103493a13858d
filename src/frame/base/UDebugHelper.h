#pragma once
// The debug memory log (every level, 524,288 characters, always on the "Global" logger; shown by the
// log viewer and sent with the error report) and a set of keys marking facts already logged.
#include "frame/base/UMemoryLogAppender.h"

#include <QString>

class TDebugHelper {
public:
    static constexpr int DebugLogMaxChars = 0x80000;

    // Lives as long as the process; the "Global" logger carries it from its creation on.
    static TMemoryLogAppender *GetDebugLog();
    static QString GetLogText();
    // Clears the debug memory log and the key set.
    static void ClearLog();
    static void MarkLogged(const QString &key);
    // Keys are compared without regard to letter case.
    static bool IsLogged(const QString &key);
};
