#include "spreadsheet/xlsx/XLSHandOff.h"

#include <algorithm>

namespace {
// Whether a consumed chunk's memory is worth keeping for the producer: a vector's is; a shared
// chunk goes back to its pool instead, once every reader of it is done.
bool Reusable(const std::vector<char> &chunk) { return chunk.capacity() > 0; }
bool Reusable(const TXLSSharedChunk &) { return false; }
void Empty(std::vector<char> &chunk) { chunk.clear(); }
void Empty(TXLSSharedChunk &chunk) { chunk.reset(); }
}  // namespace

template <class TChunk>
TChunk TXLSHandOffOf<TChunk>::Spare()
{
    std::lock_guard lock(FMutex);
    if (FSpare.empty()) return {};
    TChunk chunk = std::move(FSpare.back());
    FSpare.pop_back();
    Empty(chunk);
    return chunk;
}

template <class TChunk>
bool TXLSHandOffOf<TChunk>::Push(TChunk &&chunk)
{
    {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [this] { return FStop || FFull.size() < FChunksAhead; });
        if (FStop) return false;
        FFull.push_back(std::move(chunk));
    }
    FChanged.notify_all();
    return true;
}

template <class TChunk>
void TXLSHandOffOf<TChunk>::Finish(std::exception_ptr error)
{
    {
        std::lock_guard lock(FMutex);
        FEnd = true;
        FError = std::move(error);
    }
    FChanged.notify_all();
}

template <class TChunk>
bool TXLSHandOffOf<TChunk>::Pop(TChunk &chunk)
{
    // a chunk not kept is let go outside the lock: the last reader of a shared one gives its block back
    TChunk done = std::move(chunk);
    chunk = TChunk();
    std::unique_lock lock(FMutex);
    if (Reusable(done) && FSpare.size() < MaxSpare) FSpare.push_back(std::move(done));
    FChanged.wait(lock, [this] { return !FFull.empty() || FEnd; });
    if (FFull.empty()) {
        if (FError) std::rethrow_exception(FError);
        return false;
    }
    chunk = std::move(FFull.front());
    FFull.pop_front();
    lock.unlock();
    FChanged.notify_all();
    return true;
}

template <class TChunk>
void TXLSHandOffOf<TChunk>::Stop()
{
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    FChanged.notify_all();
}

template class TXLSHandOffOf<std::vector<char>>;
template class TXLSHandOffOf<TXLSSharedChunk>;
