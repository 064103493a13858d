#pragma once
// Inflates a big zip entry on a worker thread while the caller parses what came before: a large
// worksheet spends about as long in decompression as in parsing, and the two overlap well.
// Only the worker touches the entry (and so the archive) until this object is destroyed, which
// stops and joins the worker; errors of the entry are raised from ReadBytes in the caller's thread.
//
// Measuring, the worker also scans each chunk for the extent of the worksheet it holds
// (TXLSExtentScan); once the extent is asked for, it inflates up to MeasureChunksAhead chunks ahead
// so the scan reaches the end of the part well before the parse does.
#include "spreadsheet/xlsx/XLSExtentScan.h"
#include "spreadsheet/xlsx/XLSHandOff.h"
#include "spreadsheet/xlsx/XLSZip.h"

#include <condition_variable>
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
    // The extent measured (None when not measuring); the first call lets the worker run ahead. Waits
    // for the scan to end, unless the worker waits for the parse to take chunks: Measuring then, and
    // the caller reads on before it asks again.
    TXLSMeasuredExtent MeasureExtent();

    static constexpr std::size_t ChunksAhead = 3;
    // What a measured part may hold inflated ahead of its parse: a part bigger than this is measured
    // only once its parse is within this many chunks of the end.
    static constexpr std::size_t MeasureChunksAhead = 192;

private:
    void Produce();
    void Measure(const char *data, std::size_t size);
    void EndMeasure(bool sound);
    void Publish(bool stalled);

    TXLSZipEntryReader &FEntry;
    TXLSHandOff FHandOff{ChunksAhead};
    std::vector<char> FCurrent;  // the chunk being read; the caller's thread only
    std::size_t FCurrentPos = 0;
    bool FEnd = false;
    std::unique_ptr<TXLSExtentScan> FScan;  // the worker's only
    std::mutex FExtentMutex;
    std::condition_variable FExtentChanged;
    TXLSMeasuredExtent FExtent;  // under FExtentMutex
    bool FStalled = false;       // under FExtentMutex: the worker waits for room
    bool FAsked = false;         // the caller's thread only
    std::thread FWorker;
};
