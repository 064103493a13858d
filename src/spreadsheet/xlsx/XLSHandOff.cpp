#include "spreadsheet/xlsx/XLSHandOff.h"

#include <algorithm>

std::vector<char> TXLSHandOff::Spare()
{
    std::lock_guard lock(FMutex);
    if (FSpare.empty()) return {};
    std::vector<char> chunk = std::move(FSpare.back());
    FSpare.pop_back();
    chunk.clear();
    return chunk;
}

bool TXLSHandOff::Push(std::vector<char> &&chunk)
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

void TXLSHandOff::Finish(std::exception_ptr error)
{
    {
        std::lock_guard lock(FMutex);
        FEnd = true;
        FError = std::move(error);
    }
    FChanged.notify_all();
}

bool TXLSHandOff::Pop(std::vector<char> &chunk)
{
    std::unique_lock lock(FMutex);
    if (chunk.capacity() > 0 && FSpare.size() < MaxSpare) FSpare.push_back(std::move(chunk));
    chunk = std::vector<char>();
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

void TXLSHandOff::Stop()
{
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    FChanged.notify_all();
}

void TXLSHandOff::Widen(std::size_t chunksAhead)
{
    {
        std::lock_guard lock(FMutex);
        FChunksAhead = std::max(FChunksAhead, chunksAhead);
    }
    FChanged.notify_all();
}
