#include "spreadsheet/xlsx/XLSReadAhead.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

TXLSReadAhead::TXLSReadAhead(TXLSZipEntryReader &entry, bool measure) : FEntry(entry)
{
    if (measure) {
        FScan = std::make_unique<TXLSExtentScan>();
        FExtent = FScan->Result();
        FCopying = true;
        FScanWorker = std::thread([this] { ScanCopies(); });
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
    // the inflating worker has ended the copies: the scan ends with them
    if (FScanWorker.joinable()) FScanWorker.join();
}

void TXLSReadAhead::Produce()
{
    std::exception_ptr error;
    try {
        for (;;) {
            std::vector<char> chunk = FHandOff.Spare();
            chunk.resize(ChunkBytes);
            const std::int64_t got = FEntry.Read(chunk.data(), static_cast<std::int64_t>(chunk.size()));
            if (got <= 0) break;
            chunk.resize(static_cast<std::size_t>(got));
            CopyForScan(chunk);
            if (!FHandOff.Push(std::move(chunk))) {
                // the caller gave up: the part was not read to its end
                EndCopies(std::make_exception_ptr(std::runtime_error("stopped")));
                return;
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    EndCopies(error);
    FHandOff.Finish(error);
}

void TXLSReadAhead::EndCopies(std::exception_ptr error)
{
    if (!FCopying) return;
    FCopying = false;
    FScanHandOff.Finish(error);
}

void TXLSReadAhead::CopyForScan(const std::vector<char> &chunk)
{
    if (!FCopying) return;
    if (!FMeasureWanted.load(std::memory_order_relaxed)) return EndCopies(std::make_exception_ptr(std::runtime_error("not wanted")));
    std::vector<char> copy = FScanHandOff.Spare();
    copy.assign(chunk.begin(), chunk.end());
    FCopying = FScanHandOff.Push(std::move(copy));
}

void TXLSReadAhead::ScanCopies()
{
    bool sound = true;
    try {
        std::vector<char> chunk;
        // once unsure, the copies are still taken, so the inflating never waits for them
        while (FScanHandOff.Pop(chunk)) FScan->Feed(chunk.data(), chunk.size());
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
    if (FCurrentPos >= FCurrent.size()) {
        if (FEnd) return 0;
        FCurrentPos = 0;
        if (!FHandOff.Pop(FCurrent)) {
            FEnd = true;
            // the whole part was inflated and handed to the scan, which ends soon after
            WaitForScan();
            return 0;
        }
    }
    const std::size_t count = std::min(static_cast<std::size_t>(maxBytes), FCurrent.size() - FCurrentPos);
    std::memcpy(buffer, FCurrent.data() + FCurrentPos, count);
    FCurrentPos += count;
    return static_cast<std::int64_t>(count);
}
