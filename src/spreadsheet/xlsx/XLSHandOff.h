#pragma once
// A bounded hand-off of byte chunks from one producer thread to one consumer thread. The producer
// fills chunks and waits while the queue is full; the consumer takes them in order and waits while
// it is empty. The end of the data, or the error that ended it, reaches the consumer after the last
// chunk; a consumer that gives up stops the producer at its next Push.
//
// Chunks are byte vectors, whose memory the producer reuses once the consumer has finished with them
// (Spare), or chunks of a pool (TXLSChunk), which go back to their pool when the last of those
// holding them lets go.
#include "spreadsheet/xlsx/XLSChunkPool.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

template <class TChunk>
class TXLSHandOffOf {
public:
    explicit TXLSHandOffOf(std::size_t chunksAhead) : FChunksAhead(chunksAhead) {}
    TXLSHandOffOf(const TXLSHandOffOf &) = delete;
    TXLSHandOffOf &operator=(const TXLSHandOffOf &) = delete;

    // --- producer
    // An empty chunk, with the memory of one already consumed when there is one (vectors only).
    TChunk Spare();
    // Waits for room, then queues the chunk; false (the chunk dropped) once the consumer has stopped.
    bool Push(TChunk &&chunk);
    // No more chunks; error, when set, is raised to the consumer after the chunks queued before it.
    void Finish(std::exception_ptr error = nullptr);

    // --- consumer
    // The next chunk into chunk (whose memory goes back for reuse); false at the end. Raises the
    // producer's error once every chunk before it has been taken.
    bool Pop(TChunk &chunk);
    // The consumer gives up: the producer's next Push answers false.
    void Stop();

private:
    // Chunks kept for reuse: a hand-off widened for a while does not keep its peak's memory.
    static constexpr std::size_t MaxSpare = 4;
    const std::size_t FChunksAhead;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<TChunk> FFull;
    std::vector<TChunk> FSpare;
    bool FEnd = false;
    bool FStop = false;
    std::exception_ptr FError;
};

using TXLSHandOff = TXLSHandOffOf<std::vector<char>>;
using TXLSSharedChunk = std::shared_ptr<const TXLSChunk>;
using TXLSChunkHandOff = TXLSHandOffOf<TXLSSharedChunk>;
