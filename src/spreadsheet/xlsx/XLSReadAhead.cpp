#include "spreadsheet/xlsx/XLSReadAhead.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

TXLSReadAhead::TXLSReadAhead(TXLSZipEntryReader &entry, bool measure) : FEntry(entry)
{
    try {
        if (measure) {
            FTwin = entry.Twin();
            const int workers = TXLSSplitExtentScan::WorkersToUse();
            if (workers >= 2) FSplitScan = std::make_unique<TXLSSplitExtentScan>(workers);
            else FScan = std::make_unique<TXLSExtentScan>();
            FExtent.State = TXLSMeasuredExtent::Measuring;
            FScanWorker = std::thread([this] { Scan(); });
            FTwinWorker = std::thread([this] { Inflate(*FTwin, FScanHandOff, true); });
        }
        FWorker = std::thread([this] { Inflate(FEntry, FHandOff, false); });
    } catch (...) {
        // a twin that runs ends the scan's chunks when it sees the stop; else they end here
        FScanHandOff.Stop();
        if (FTwinWorker.joinable()) FTwinWorker.join();
        else FScanHandOff.Finish(std::make_exception_ptr(std::runtime_error("stopped")));
        if (FScanWorker.joinable()) FScanWorker.join();
        throw;
    }
}

TXLSReadAhead::~TXLSReadAhead()
{
    FHandOff.Stop();
    FScanHandOff.Stop();
    FWorker.join();
    // the twin ends the scan's chunks: the scan ends with them
    if (FTwinWorker.joinable()) FTwinWorker.join();
    if (FScanWorker.joinable()) FScanWorker.join();
}

std::size_t TXLSReadAhead::NextChunkBytes(const TXLSZipEntryReader &entry) const
{
    // The entry never holds more than its declared size (its reader fails first), so the last chunk
    // of a part needs no more room than what is left of it; at least a little, to see the data end.
    const std::uint64_t left = entry.Size() - std::min(entry.Size(), entry.Position());
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(left, MinChunkBytes, ChunkBytes));
}

void TXLSReadAhead::Inflate(TXLSZipEntryReader &entry, TXLSChunkHandOff &handOff, bool scanning)
{
    std::exception_ptr error;
    try {
        for (;;) {
            if (scanning && !FMeasureWanted.load(std::memory_order_relaxed)) throw std::runtime_error("not wanted");
            std::shared_ptr<TXLSChunk> chunk = FPool->Take(NextChunkBytes(entry));
            const std::int64_t got = entry.Read(chunk->Data(), static_cast<std::int64_t>(chunk->Capacity()));
            if (got <= 0) break;
            chunk->SetSize(static_cast<std::size_t>(got));
            // a consumer that stopped did not read the part to its end
            if (!handOff.Push(std::move(chunk))) throw std::runtime_error("stopped");
        }
    } catch (...) {
        error = std::current_exception();
    }
    handOff.Finish(error);
}

void TXLSReadAhead::Scan()
{
    bool sound = true;
    try {
        TXLSSharedChunk chunk;
        // once unsure, the chunks are still taken, so the twin never waits for them
        while (FScanHandOff.Pop(chunk)) {
            if (FSplitScan) FSplitScan->Feed(std::move(chunk));
            else FScan->Feed(chunk->Data(), chunk->Size());
        }
        if (FSplitScan) FSplitScan->End();
        else FScan->End();
    } catch (...) {
        sound = false;
    }
    if (!sound && FSplitScan) FSplitScan->Fail();
    else if (!sound) FScan->Fail();
    {
        std::lock_guard lock(FExtentMutex);
        FExtent = FSplitScan ? FSplitScan->Result() : FScan->Result();
    }
    FExtentEnded.notify_all();
}

void TXLSReadAhead::WaitForScan()
{
    if (!Measuring()) return;
    std::unique_lock lock(FExtentMutex);
    FExtentEnded.wait(lock, [this] { return FExtent.State != TXLSMeasuredExtent::Measuring; });
}

TXLSMeasuredExtent TXLSReadAhead::MeasureExtent()
{
    if (!Measuring()) return {};
    std::lock_guard lock(FExtentMutex);
    return FExtent;
}

std::int64_t TXLSReadAhead::ReadBytes(char *buffer, std::int64_t maxBytes)
{
    if (maxBytes <= 0) return 0;
    if (!FCurrent || FCurrentPos >= FCurrent->Size()) {
        if (FEnd) return 0;
        FCurrentPos = 0;
        if (!FHandOff.Pop(FCurrent)) {
            FEnd = true;
            // the whole part was inflated; its twin and the scan end soon after
            WaitForScan();
            return 0;
        }
    }
    const std::size_t count = std::min(static_cast<std::size_t>(maxBytes), FCurrent->Size() - FCurrentPos);
    std::memcpy(buffer, FCurrent->Data() + FCurrentPos, count);
    FCurrentPos += count;
    return static_cast<std::int64_t>(count);
}
