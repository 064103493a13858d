#pragma once
// Blocks of bytes for the chunks a big part is inflated into, handed out again once their readers
// are done with them. A part read ahead passes through a few chunks at a time, and fresh memory
// costs a fault per page on its first write: a block of the pool's size is taken in whole huge
// pages where the kernel gives them, and freed ones are kept for the next chunks, so a part of
// any size is inflated into the same few blocks. A block is not cleared: the inflating writes
// every byte that is read.
//
// A chunk is filled by one thread and then only read, by any number of threads sharing it
// (std::shared_ptr<const TXLSChunk>); its block goes back to the pool when the last one lets go.
// The pool lives as long as its chunks, whatever is destroyed first.
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

class TXLSChunkPool;

class TXLSChunk {
public:
    TXLSChunk(std::shared_ptr<TXLSChunkPool> pool, char *block, std::size_t capacity) noexcept
        : FPool(std::move(pool)), FBlock(block), FCapacity(capacity) {}
    ~TXLSChunk();
    TXLSChunk(const TXLSChunk &) = delete;
    TXLSChunk &operator=(const TXLSChunk &) = delete;

    char *Data() { return FBlock; }
    const char *Data() const { return FBlock; }
    std::size_t Capacity() const { return FCapacity; }
    // The bytes filled, from the start.
    std::size_t Size() const { return FSize; }
    void SetSize(std::size_t size) { FSize = size < FCapacity ? size : FCapacity; }

private:
    std::shared_ptr<TXLSChunkPool> FPool;
    char *FBlock;
    std::size_t FCapacity;
    std::size_t FSize = 0;
};

class TXLSChunkPool : public std::enable_shared_from_this<TXLSChunkPool> {
public:
    // Blocks of blockBytes; up to keep freed ones are kept for reuse, the rest go back to the system.
    static std::shared_ptr<TXLSChunkPool> Create(std::size_t blockBytes, std::size_t keep);
    ~TXLSChunkPool();
    TXLSChunkPool(const TXLSChunkPool &) = delete;
    TXLSChunkPool &operator=(const TXLSChunkPool &) = delete;

    // An empty chunk with room for bytes (at least 1): a kept block when bytes is the pool's block
    // size and one is free, else a new one (a smaller one from the heap). Throws std::bad_alloc.
    std::shared_ptr<TXLSChunk> Take(std::size_t bytes);
    std::size_t BlockBytes() const { return FBlockBytes; }
    // Blocks kept for reuse now.
    std::size_t Kept() const;

private:
    friend class TXLSChunk;
    TXLSChunkPool(std::size_t blockBytes, std::size_t keep) : FBlockBytes(blockBytes), FKeep(keep) {}
    void GiveBack(char *block, std::size_t capacity) noexcept;

    const std::size_t FBlockBytes;
    const std::size_t FKeep;
    mutable std::mutex FMutex;
    std::vector<char *> FFree;  // under FMutex; reserved for FKeep, so giving back never allocates
};
