#include "spreadsheet/xlsx/XLSReadAhead.h"

#include <algorithm>
#include <cstring>

TXLSReadAhead::TXLSReadAhead(TXLSZipEntryReader &entry, bool measure) : FEntry(entry)
{
    if (measure) {
        FScan = std::make_unique<TXLSExtentScan>();
        FExtent = FScan->Result();
    }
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
            Measure(chunk.data(), chunk.size());
            // a caller waiting for the extent must read on when the queue is full, or both wait
            const bool stall = FScan && FHandOff.Full();
            if (stall) Publish(true);
            const bool pushed = FHandOff.Push(std::move(chunk));
            if (stall) Publish(false);
            if (!pushed) return;
        }
        EndMeasure(true);
        FHandOff.Finish();
    } catch (...) {
        EndMeasure(false);
        FHandOff.Finish(std::current_exception());
    }
}

void TXLSReadAhead::Measure(const char *data, std::size_t size)
{
    if (!FScan || FScan->Result().State != TXLSMeasuredExtent::Measuring) return;
    FScan->Feed(data, size);
    if (FScan->Result().State != TXLSMeasuredExtent::Measuring) Publish(false);
}

void TXLSReadAhead::Publish(bool stalled)
{
    {
        std::lock_guard lock(FExtentMutex);
        FExtent = FScan->Result();
        FStalled = stalled;
    }
    FExtentChanged.notify_all();
}

void TXLSReadAhead::EndMeasure(bool sound)
{
    if (!FScan) return;
    if (sound) FScan->End();
    else FScan->Fail();
    Publish(false);
}

TXLSMeasuredExtent TXLSReadAhead::MeasureExtent()
{
    if (!FScan) return {};
    if (!FAsked) {
        FAsked = true;
        FHandOff.Widen(MeasureChunksAhead);
    }
    std::unique_lock lock(FExtentMutex);
    FExtentChanged.wait(lock, [this] { return FExtent.State != TXLSMeasuredExtent::Measuring || FStalled; });
    return FExtent;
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
