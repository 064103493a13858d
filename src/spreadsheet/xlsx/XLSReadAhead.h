#pragma once
// Inflates a big zip entry on a worker thread while the caller parses what came before: a large
// worksheet spends about as long in decompression as in parsing, and the two overlap well.
// Only the worker touches the entry (and so the archive) until this object is destroyed, which
// stops and joins the worker; errors of the entry are raised from ReadBytes in the caller's thread.
#include "spreadsheet/xlsx/XLSZip.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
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
    bool TakeNextChunk();

    TXLSZipEntryReader &FEntry;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<std::vector<char>> FFull;   // inflated, waiting to be read
    std::vector<std::vector<char>> FSpare; // read, ready to be filled again
    bool FEnd = false;                     // the worker read the last byte or failed
    bool FStop = false;                    // the reader is going away
    std::exception_ptr FError;
    std::vector<char> FCurrent;            // the chunk being read; the caller's thread only
    std::size_t FCurrentPos = 0;
    std::thread FWorker;
};
