#include "spreadsheet/xlsx/XLSReadAhead.h"

#include <algorithm>
#include <cstring>

TXLSReadAhead::TXLSReadAhead(TXLSZipEntryReader &entry) : FEntry(entry)
{
    FWorker = std::thread([this] { Produce(); });
}

TXLSReadAhead::~TXLSReadAhead()
{
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    FChanged.notify_all();
    FWorker.join();
}

void TXLSReadAhead::Produce()
{
    for (;;) {
        std::vector<char> chunk;
        {
            std::unique_lock lock(FMutex);
            FChanged.wait(lock, [this] { return FStop || FFull.size() < ChunksAhead; });
            if (FStop) return;
            if (!FSpare.empty()) {
                chunk = std::move(FSpare.back());
                FSpare.pop_back();
            }
        }
        chunk.resize(ChunkBytes);
        std::int64_t got = 0;
        std::exception_ptr error;
        try {
            got = FEntry.Read(chunk.data(), static_cast<std::int64_t>(chunk.size()));
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(FMutex);
            if (error || got <= 0) {
                FError = error;
                FEnd = true;
            } else {
                chunk.resize(static_cast<std::size_t>(got));
                FFull.push_back(std::move(chunk));
            }
        }
        FChanged.notify_all();
        if (error || got <= 0) return;
    }
}

bool TXLSReadAhead::TakeNextChunk()
{
    std::unique_lock lock(FMutex);
    if (FCurrent.capacity() > 0) FSpare.push_back(std::move(FCurrent));  // its memory is filled again
    FCurrent.clear();
    FCurrentPos = 0;
    FChanged.notify_all();
    FChanged.wait(lock, [this] { return !FFull.empty() || FEnd; });
    if (FFull.empty()) {
        if (FError) std::rethrow_exception(FError);
        return false;
    }
    FCurrent = std::move(FFull.front());
    FFull.pop_front();
    FChanged.notify_all();
    return true;
}

std::int64_t TXLSReadAhead::ReadBytes(char *buffer, std::int64_t maxBytes)
{
    if (maxBytes <= 0) return 0;
    if (FCurrentPos >= FCurrent.size() && !TakeNextChunk()) return 0;
    const std::size_t count = std::min(static_cast<std::size_t>(maxBytes), FCurrent.size() - FCurrentPos);
    std::memcpy(buffer, FCurrent.data() + FCurrentPos, count);
    FCurrentPos += count;
    return static_cast<std::int64_t>(count);
}
