/*
 * Lends blocks of memory inside chunks: Take reuses a kept block or allocates one, and the chunk's
 * destructor passes it to GiveBack, which keeps or frees it; the mutex guards just the free list,
 * so big-page calls run outside it.
 */
#include "spreadsheet/xlsx/XLSChunkPool.h"

#include "frame/base/UBigPages.h"

TXLSChunk::~TXLSChunk() { FPool->GiveBack(FBlock, FCapacity); }

std::shared_ptr<TXLSChunkPool> TXLSChunkPool::Create(std::size_t blockBytes, std::size_t keep)
{
    std::shared_ptr<TXLSChunkPool> pool(new TXLSChunkPool(blockBytes, keep));
    pool->FFree.reserve(keep);
    return pool;
}

TXLSChunkPool::~TXLSChunkPool()
{
    // No lock is needed: each chunk holds the pool, so none is left by now.
    for (char *block : FFree) BigPages::Free(block, FBlockBytes);
}

std::shared_ptr<TXLSChunk> TXLSChunkPool::Take(std::size_t bytes)
{
    if (bytes == 0) bytes = 1;
    char *block = nullptr;
    // Only an exact match reuses a block: with 4096-byte blocks, a request for 4095 gets its own
    // allocation, freed afterwards.
    if (bytes == FBlockBytes) {
        std::lock_guard lock(FMutex);
        if (!FFree.empty()) {
            block = FFree.back();
            FFree.pop_back();
        }
    }
    if (!block) block = static_cast<char *>(BigPages::Allocate(bytes));
    try {
        return std::make_shared<TXLSChunk>(shared_from_this(), block, bytes);
    } catch (...) {
        // Without a chunk, no destructor would return the block.
        GiveBack(block, bytes);
        throw;
    }
}

std::size_t TXLSChunkPool::Kept() const
{
    std::lock_guard lock(FMutex);
    return FFree.size();
}

void TXLSChunkPool::GiveBack(char *block, std::size_t capacity) noexcept
{
    if (capacity == FBlockBytes) {
        std::lock_guard lock(FMutex);
        if (FFree.size() < FKeep) {
            FFree.push_back(block);
            return;
        }
    }
    BigPages::Free(block, capacity);
}
