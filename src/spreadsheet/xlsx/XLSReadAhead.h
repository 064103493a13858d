#pragma once
// Inflates a big zip entry on a worker thread while the caller parses what came before: a large
// worksheet spends about as long in decompression as in parsing, and the two overlap well.
// Only the worker touches the entry (and so the archive) until this object is destroyed, which
// stops and joins the worker; errors of the entry are raised from ReadBytes in the caller's thread.
//
// Measuring, a second worker scans a copy of each chunk for the extent of the worksheet it holds
// (TXLSExtentScan), beside the inflating; once the extent is asked for, the entry is inflated up to
// MeasureChunksAhead chunks ahead so the scan can reach the end of the part before the parse does.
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
#include <vector>

class TXLSReadAhead {
public:
    explicit TXLSReadAhead(TXLSZipEntryReader &entry, bool measure = false);
    ~TXLSReadAhead();
    TXLSReadAhead(const TXLSReadAhead &) = delete;
    TXLSReadAhead &operator=(const TXLSReadAhead &) = delete;

    // Up to maxBytes bytes in entry order; 0 at the end of the entry.
    std::int64_t ReadBytes(char *buffer, std::int64_t maxBytes);

    static constexpr std::size_t ChunkBytes = std::size_t(1) << 20;
    // The extent measured so far (None when not measuring); the first call lets the worker run ahead.
    // The scan has ended (Known or Unsure) once ReadBytes has reported the end of the entry: the
    // end waits for it.
    TXLSMeasuredExtent MeasureExtent();
    // The extent is not wanted after all (the sheet declares an area that holds): the copies stop.
    void StopMeasuring() { FMeasureWanted.store(false, std::memory_order_relaxed); }

    static constexpr std::size_t ChunksAhead = 3;
    // What a measured part may hold inflated ahead of its parse: a part bigger than this is measured
    // only once its parse is within this many chunks of the end.
    static constexpr std::size_t MeasureChunksAhead = 192;
    // Copies waiting for the scan, which is faster than the inflating.
    static constexpr std::size_t ScanChunksAhead = 8;

private:
    void Produce();
    // Hands a copy of the chunk to the scan, while it takes them.
    void CopyForScan(const std::vector<char> &chunk);
    // No more copies; with an error the scan ends unsure.
    void EndCopies(std::exception_ptr error);
    void ScanCopies();
    void WaitForScan();

    TXLSZipEntryReader &FEntry;
    TXLSHandOff FHandOff{ChunksAhead};
    std::vector<char> FCurrent;  // the chunk being read; the caller's thread only
    std::size_t FCurrentPos = 0;
    bool FEnd = false;
    std::unique_ptr<TXLSExtentScan> FScan;  // the scanning worker's only
    TXLSHandOff FScanHandOff{ScanChunksAhead};
    bool FCopying = false;  // the inflating worker's only
    std::atomic<bool> FMeasureWanted{true};
    std::mutex FExtentMutex;
    std::condition_variable FExtentEnded;
    TXLSMeasuredExtent FExtent;  // under FExtentMutex
    bool FAsked = false;         // the caller's thread only
    std::thread FScanWorker;
    std::thread FWorker;
};
