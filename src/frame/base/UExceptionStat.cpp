/*
 * Collects error-level messages of the "Global" logger in a small memory log between Install and
 * Uninstall, and takes any text in it as the sign that an error happened. ReportIfError acts on
 * that sign through a registered handler and then empties the log. One mutex guards both the log
 * pointer and the handler.
 */
#include "frame/base/UExceptionStat.h"

#include "frame/base/ULog.h"
#include "frame/base/UMemoryLogAppender.h"
#include "frame/base/URttiUtil.h"

#include <memory>
#include <mutex>

namespace {

struct TExceptionState {
    std::mutex Lock;
    std::unique_ptr<TMemoryLogAppender> ErrorLog;
    TExceptionStat::TErrorReportHandler ReportHandler = nullptr;
};

TExceptionState &State()
{
    static TExceptionState *state = new TExceptionState;
    return *state;
}

}  // namespace

void TExceptionStat::SetErrorReportHandler(TErrorReportHandler handler)
{
    std::lock_guard lock(State().Lock);
    State().ReportHandler = handler;
}

void TExceptionStat::Install()
{
    TExceptionState &state = State();
    std::lock_guard lock(state.Lock);
    // A second Install keeps the log and its text and does not attach it twice.
    if (state.ErrorLog) return;
    state.ErrorLog = std::make_unique<TMemoryLogAppender>();
    state.ErrorLog->SetErrorLevel();
    state.ErrorLog->MaxChars = ErrorLogMaxChars;
    TLog::GetGlobalLogger()->AddAppender(state.ErrorLog.get());
}

void TExceptionStat::Uninstall()
{
    TExceptionState &state = State();
    std::lock_guard lock(state.Lock);
    if (!state.ErrorLog) return;
    // Detached before it is freed, because the logger was given a raw pointer to it.
    TLog::GetGlobalLogger()->RemoveAppender(state.ErrorLog.get());
    state.ErrorLog.reset();
}

bool TExceptionStat::HasError()
{
    TExceptionState &state = State();
    std::lock_guard lock(state.Lock);
    return state.ErrorLog && !state.ErrorLog->GetText().isEmpty();
}

void TExceptionStat::Clear()
{
    TExceptionState &state = State();
    std::lock_guard lock(state.Lock);
    if (state.ErrorLog) state.ErrorLog->Clear();
}

void TExceptionStat::ReportIfError(const QString &text)
{
    if (!HasError()) return;
    TErrorReportHandler handler;
    {
        // The handler is copied under the lock and called after its release: the mutex is not
        // recursive, so a handler that calls HasError or GetErrorLog would otherwise block itself.
        std::lock_guard lock(State().Lock);
        handler = State().ReportHandler;
    }
    if (handler) handler(text);
    Clear();
}

TMemoryLogAppender *TExceptionStat::GetErrorLog()
{
    std::lock_guard lock(State().Lock);
    return State().ErrorLog.get();
}

bool TExceptionStat::IsFault(const std::exception &error)
{
    // A std::bad_alloc gives true and an EInOutError false; EInvalidCast is tested by itself so
    // that it counts whatever its base.
    return !dynamic_cast<const Exception *>(&error) || dynamic_cast<const EInvalidCast *>(&error);
}
