#pragma once
// Inflates a big zip entry on a worker thread while the caller parses what came before: a large
// worksheet spends about as long in decompression as in parsing, and the two overlap well.
// Only the workers touch the entry (and so the archive) until this object is destroyed, which
// stops and joins them; errors of the entry are raised from ReadBytes in the caller's thread.
//
// Measuring, a second reader of the entry (its twin) inflates it again on a worker of its own, as
// fast as it goes, for a third worker that scans it for the extent of the worksheet it holds
// (TXLSExtentScan), or that hands it in segments to a few more workers where the machine has the
// cores (TXLSSplitExtentScan): one scan alone is slower than the inflating. The parse is slower than inflating, so holding the inflated part until the
// parse reaches it would take as much memory as the part, and that memory is fresh: on a virtual
// machine its first writes cost about as much as inflating the part again, on a core of its own.
// Both inflate into the same few chunks of a pool, over and over.
#include "frame/base/UBigPages.h"
#include "spreadsheet/xlsx/XLSChunkPool.h"
#include "spreadsheet/xlsx/XLSExtentScan.h"
#include "spreadsheet/xlsx/XLSHandOff.h"
#include "spreadsheet/xlsx/XLSSplitExtentScan.h"
#include "spreadsheet/xlsx/XLSZip.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

class TXLSReadAhead {
public:
    explicit TXLSReadAhead(TXLSZipEntryReader &entry, bool measure = false);
    ~TXLSReadAhead();
    TXLSReadAhead(const TXLSReadAhead &) = delete;
    TXLSReadAhead &operator=(const TXLSReadAhead &) = delete;

    // Up to maxBytes bytes in entry order; 0 at the end of the entry.
    std::int64_t ReadBytes(char *buffer, std::int64_t maxBytes);

    // One huge page: a chunk's first write then faults once, not once per small page.
    static constexpr std::size_t ChunkBytes = BigPages::HugePageBytes;
    // The extent measured so far (None when not measuring). The scan has ended (Known or Unsure)
    // once ReadBytes has reported the end of the entry: the end waits for it.
    TXLSMeasuredExtent MeasureExtent();
    // The extent is not wanted after all (the sheet declares an area that holds): the scan stops.
    void StopMeasuring() { FMeasureWanted.store(false, std::memory_order_relaxed); }

    static constexpr std::size_t ChunksAhead = 2;
    // Chunks of the twin waiting for the scan, which is about as fast as the inflating.
    static constexpr std::size_t ScanChunksAhead = 4;
    // Freed chunks kept for the next ones: as many as both hand-offs and the split scan hold in flight.
    static constexpr std::size_t KeptChunks = ChunksAhead + ScanChunksAhead + TXLSSplitExtentScan::MaxChunksHeld + 4;
    // A chunk is sized to what the entry may still hold, so a small part takes no huge page.
    static constexpr std::size_t MinChunkBytes = 4096;

private:
    // Inflates entry into chunks of the pool and hands them on, until the end, an error or a
    // consumer that stops (raised as std::runtime_error: what was not read is not known).
    void Inflate(TXLSZipEntryReader &entry, TXLSChunkHandOff &handOff, bool scanning);
    std::size_t NextChunkBytes(const TXLSZipEntryReader &entry) const;
    void Scan();
    void WaitForScan();
    bool Measuring() const { return FScan || FSplitScan; }

    TXLSZipEntryReader &FEntry;
    std::unique_ptr<TXLSZipEntryReader> FTwin;  // the inflating twin's only
    std::shared_ptr<TXLSChunkPool> FPool = TXLSChunkPool::Create(ChunkBytes, KeptChunks);
    TXLSChunkHandOff FHandOff{ChunksAhead};
    TXLSSharedChunk FCurrent;  // the chunk being read; the caller's thread only
    std::size_t FCurrentPos = 0;
    bool FEnd = false;
    // The scanning worker's only: one of them while measuring.
    std::unique_ptr<TXLSExtentScan> FScan;
    std::unique_ptr<TXLSSplitExtentScan> FSplitScan;
    TXLSChunkHandOff FScanHandOff{ScanChunksAhead};
    std::atomic<bool> FMeasureWanted{true};
    std::mutex FExtentMutex;
    std::condition_variable FExtentEnded;
    TXLSMeasuredExtent FExtent;  // under FExtentMutex
    std::thread FScanWorker;
    std::thread FTwinWorker;
    std::thread FWorker;
};
