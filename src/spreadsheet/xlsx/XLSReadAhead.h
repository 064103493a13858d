#pragma once
// Inflates a big zip entry on a worker thread while the caller parses what came before: a large
// worksheet spends about as long in decompression as in parsing, and the two overlap well.
// Only the worker touches the entry (and so the archive) until this object is destroyed, which
// stops and joins the worker; errors of the entry are raised from ReadBytes in the caller's thread.
//
// Measuring, a second worker scans each chunk for the extent of the worksheet it holds
// (TXLSExtentScan), beside the inflating; once the extent is asked for, the entry is inflated up to
// MeasureChunksAhead chunks ahead so the scan can reach the end of the part before the parse does.
// The scan and the caller read the same chunks, which go back to a pool when both are done.
#include "frame/base/UBigPages.h"
#include "spreadsheet/xlsx/XLSChunkPool.h"
#include "spreadsheet/xlsx/XLSExtentScan.h"
#include "spreadsheet/xlsx/XLSHandOff.h"
#include "spreadsheet/xlsx/XLSZip.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <cstdint>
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
    // The extent measured so far (None when not measuring); the first call lets the worker run ahead.
    // The scan has ended (Known or Unsure) once ReadBytes has reported the end of the entry: the
    // end waits for it.
    TXLSMeasuredExtent MeasureExtent();
    // The extent is not wanted after all (the sheet declares an area that holds): the scan stops.
    void StopMeasuring() { FMeasureWanted.store(false, std::memory_order_relaxed); }

    static constexpr std::size_t ChunksAhead = 2;
    // What a measured part may hold inflated ahead of its parse (192 MB): a part bigger than this is
    // measured only once its parse is within this many chunks of the end.
    static constexpr std::size_t MeasureChunksAhead = 96;
    // Chunks waiting for the scan, which is faster than the inflating.
    static constexpr std::size_t ScanChunksAhead = 4;
    // Freed chunks kept for the next ones; what a run-ahead held beyond these goes back at once.
    static constexpr std::size_t KeptChunks = 4;
    // A chunk is sized to what the entry may still hold, so a small part takes no huge page.
    static constexpr std::size_t MinChunkBytes = 4096;

private:
    void Produce();
    std::size_t NextChunkBytes() const;
    // Hands the chunk to the scan too, while it takes them.
    void ShareWithScan(const TXLSSharedChunk &chunk);
    // No more chunks for the scan; with an error it ends unsure.
    void EndScan(std::exception_ptr error);
    void Scan();
    void WaitForScan();

    TXLSZipEntryReader &FEntry;
    std::shared_ptr<TXLSChunkPool> FPool = TXLSChunkPool::Create(ChunkBytes, KeptChunks);
    TXLSChunkHandOff FHandOff{ChunksAhead};
    TXLSSharedChunk FCurrent;  // the chunk being read; the caller's thread only
    std::size_t FCurrentPos = 0;
    bool FEnd = false;
    std::unique_ptr<TXLSExtentScan> FScan;  // the scanning worker's only
    TXLSChunkHandOff FScanHandOff{ScanChunksAhead};
    bool FSharing = false;  // the inflating worker's only
    std::atomic<bool> FMeasureWanted{true};
    std::mutex FExtentMutex;
    std::condition_variable FExtentEnded;
    TXLSMeasuredExtent FExtent;  // under FExtentMutex
    bool FAsked = false;         // the caller's thread only
    std::thread FScanWorker;
    std::thread FWorker;
};
