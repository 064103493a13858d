#pragma once
// Inflates a big zip entry on a worker thread while the caller parses what came before: a large
// worksheet spends about as long in decompression as in parsing, and the two overlap well.
// Only the worker touches the entry (and so the archive) until this object is destroyed, which
// stops and joins the worker; errors of the entry are raised from ReadBytes in the caller's thread.
#include "spreadsheet/xlsx/XLSHandOff.h"
#include "spreadsheet/xlsx/XLSZip.h"

#include <cstdint>
#include <thread>
#include <vector>

class TXLSReadAhead {
public:
    explicit TXLSReadAhead(TXLSZipEntryReader &entry);
    ~TXLSReadAhead();
    TXLSReadAhead(const TXLSReadAhead &) = delete;
    TXLSReadAhead &operator=(const TXLSReadAhead &) = delete;

    // Up to maxBytes bytes in entry order; 0 at the end of the entry.
    std::int64_t ReadBytes(char *buffer, std::int64_t maxBytes);

    static constexpr std::size_t ChunkBytes = std::size_t(1) << 20;
    static constexpr std::size_t ChunksAhead = 3;

private:
    void Produce();

    TXLSZipEntryReader &FEntry;
    TXLSHandOff FHandOff{ChunksAhead};
    std::vector<char> FCurrent;  // the chunk being read; the caller's thread only
    std::size_t FCurrentPos = 0;
    bool FEnd = false;
    std::thread FWorker;
};
