#include "spreadsheet/xlsx/XLSReadAhead.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

TXLSReadAhead::TXLSReadAhead(TXLSZipEntryReader &entry, bool measure) : FEntry(entry)
{
    if (measure) {
        FScan = std::make_unique<TXLSExtentScan>();
        FExtent = FScan->Result();
        FSharing = true;
        FScanWorker = std::thread([this] { Scan(); });
    }
    try {
        FWorker = std::thread([this] { Produce(); });
    } catch (...) {
        FScanHandOff.Finish();
        if (FScanWorker.joinable()) FScanWorker.join();
        throw;
    }
}

TXLSReadAhead::~TXLSReadAhead()
{
    FHandOff.Stop();
    FWorker.join();
    // the inflating worker has ended the scan's chunks: the scan ends with them
    if (FScanWorker.joinable()) FScanWorker.join();
}

std::size_t TXLSReadAhead::NextChunkBytes() const
{
    // The entry never holds more than its declared size (its reader fails first), so the last chunk
    // of a part needs no more room than what is left of it; at least a little, to see the data end.
    const std::uint64_t left = FEntry.Size() - std::min(FEntry.Size(), FEntry.Position());
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(left, MinChunkBytes, ChunkBytes));
}

void TXLSReadAhead::Produce()
{
    std::exception_ptr error;
    try {
        for (;;) {
            std::shared_ptr<TXLSChunk> chunk = FPool->Take(NextChunkBytes());
            const std::int64_t got = FEntry.Read(chunk->Data(), static_cast<std::int64_t>(chunk->Capacity()));
            if (got <= 0) break;
            chunk->SetSize(static_cast<std::size_t>(got));
            TXLSSharedChunk filled = std::move(chunk);
            ShareWithScan(filled);
            if (!FHandOff.Push(std::move(filled))) {
                // the caller gave up: the part was not read to its end
                EndScan(std::make_exception_ptr(std::runtime_error("stopped")));
                return;
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    EndScan(error);
    FHandOff.Finish(error);
}

void TXLSReadAhead::EndScan(std::exception_ptr error)
{
    if (!FSharing) return;
    FSharing = false;
    FScanHandOff.Finish(error);
}

void TXLSReadAhead::ShareWithScan(const TXLSSharedChunk &chunk)
{
    if (!FSharing) return;
    if (!FMeasureWanted.load(std::memory_order_relaxed)) return EndScan(std::make_exception_ptr(std::runtime_error("not wanted")));
    FSharing = FScanHandOff.Push(TXLSSharedChunk(chunk));
}

void TXLSReadAhead::Scan()
{
    bool sound = true;
    try {
        TXLSSharedChunk chunk;
        // once unsure, the chunks are still taken, so the inflating never waits for them
        while (FScanHandOff.Pop(chunk)) FScan->Feed(chunk->Data(), chunk->Size());
    } catch (...) {
        sound = false;
    }
    if (sound) FScan->End();
    else FScan->Fail();
    {
        std::lock_guard lock(FExtentMutex);
        FExtent = FScan->Result();
    }
    FExtentEnded.notify_all();
}

void TXLSReadAhead::WaitForScan()
{
    if (!FScan) return;
    std::unique_lock lock(FExtentMutex);
    FExtentEnded.wait(lock, [this] { return FExtent.State != TXLSMeasuredExtent::Measuring; });
}

TXLSMeasuredExtent TXLSReadAhead::MeasureExtent()
{
    if (!FScan) return {};
    if (!FAsked) {
        FAsked = true;
        FHandOff.Widen(MeasureChunksAhead);
    }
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
            // the whole part was inflated and handed to the scan, which ends soon after
            WaitForScan();
            return 0;
        }
    }
    const std::size_t count = std::min(static_cast<std::size_t>(maxBytes), FCurrent->Size() - FCurrentPos);
    std::memcpy(buffer, FCurrent->Data() + FCurrentPos, count);
    FCurrentPos += count;
    return static_cast<std::int64_t>(count);
}
