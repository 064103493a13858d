#include "spreadsheet/xlsx/XLSReadAhead.h"

#include <algorithm>
#include <cstring>

TXLSReadAhead::TXLSReadAhead(TXLSZipEntryReader &entry) : FEntry(entry)
{
    FWorker = std::thread([this] { Produce(); });
}

TXLSReadAhead::~TXLSReadAhead()
{
    FHandOff.Stop();
    FWorker.join();
}

void TXLSReadAhead::Produce()
{
    try {
        for (;;) {
            std::vector<char> chunk = FHandOff.Spare();
            chunk.resize(ChunkBytes);
            const std::int64_t got = FEntry.Read(chunk.data(), static_cast<std::int64_t>(chunk.size()));
            if (got <= 0) break;
            chunk.resize(static_cast<std::size_t>(got));
            if (!FHandOff.Push(std::move(chunk))) return;
        }
        FHandOff.Finish();
    } catch (...) {
        FHandOff.Finish(std::current_exception());
    }
}

std::int64_t TXLSReadAhead::ReadBytes(char *buffer, std::int64_t maxBytes)
{
    if (maxBytes <= 0) return 0;
    if (FCurrentPos >= FCurrent.size()) {
        if (FEnd) return 0;
        FCurrentPos = 0;
        if (!FHandOff.Pop(FCurrent)) {
            FEnd = true;
            return 0;
        }
    }
    const std::size_t count = std::min(static_cast<std::size_t>(maxBytes), FCurrent.size() - FCurrentPos);
    std::memcpy(buffer, FCurrent.data() + FCurrentPos, count);
    FCurrentPos += count;
    return static_cast<std::int64_t>(count);
}
