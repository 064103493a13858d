/*
 * Keeps one process-wide state, built on first use, which each static method reaches through
 * State(): a memory log and a set of lower-cased keys. The mutex here guards the keys alone; calls
 * on the log do not take it.
 */
#include "frame/base/UDebugHelper.h"

#include <QSet>
#include <mutex>

namespace {

struct TDebugState {
    TDebugState()
    {
        DebugLog.SetDebugLevel();
        DebugLog.MaxChars = TDebugHelper::DebugLogMaxChars;
    }
    TMemoryLogAppender DebugLog;
    std::mutex KeyLock;
    QSet<QString> Keys;  // folded to lower case
};

// Never freed: loggers (which are never freed either) keep a pointer to the debug memory log.
TDebugState &State()
{
    static TDebugState *state = new TDebugState;
    return *state;
}

}  // namespace

TMemoryLogAppender *TDebugHelper::GetDebugLog() { return &State().DebugLog; }

QString TDebugHelper::GetLogText() { return State().DebugLog.GetText(); }

void TDebugHelper::ClearLog()
{
    TDebugState &state = State();
    state.DebugLog.Clear();
    // Taken after the log is cleared, so log and keys are not emptied as one step: a key marked
    // between the two is lost.
    std::lock_guard lock(state.KeyLock);
    state.Keys.clear();
}

void TDebugHelper::MarkLogged(const QString &key)
{
    TDebugState &state = State();
    std::lock_guard lock(state.KeyLock);
    state.Keys.insert(key.toLower());
}

bool TDebugHelper::IsLogged(const QString &key)
{
    TDebugState &state = State();
    std::lock_guard lock(state.KeyLock);
    return state.Keys.contains(key.toLower());
}
